#include "widgets/core/WidgetViews.h"

#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {

void registerBuiltInWidgetViews() {
    registerWidgetView<SpacerWidget>();
}

}  // namespace wharfside
