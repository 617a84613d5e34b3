/*
 * Enters the spacer widget's type in the registry passed by the caller.
 */
#include "BuiltInWidgets.h"

#include "SpacerWidget.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"

namespace wharfside {

void registerBuiltInWidgets(WidgetRegistry& registry) {
    registry.registerWidget<SpacerWidget>();
}

}  // namespace wharfside
