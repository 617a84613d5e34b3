#include "BuiltInWidgets.h"

#include "SpacerWidget.h"
#include "model/WidgetRegistry.h"

namespace wharfside {

void registerBuiltInWidgets(WidgetRegistry& registry) {
    registry.registerWidget<SpacerWidget>();
}

}  // namespace wharfside
