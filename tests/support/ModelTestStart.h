#pragma once

#include "model/WidgetRegistry.h"
#include "widgets/core/BuiltInWidgets.h"

namespace wharfside::testing {

// The start of a program whose tests read dock configurations: the widget types are known before
// any configuration is read, as in the application.
inline void prepareModel() {
    registerBuiltInWidgets(WidgetRegistry::shared());
}

}  // namespace wharfside::testing
