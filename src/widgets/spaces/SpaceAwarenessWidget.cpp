#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {

const WidgetMetadata& SpaceAwarenessWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.spaceawareness",
                                         "Space Awareness",
                                         "Show apps with windows in the current Space",
                                         "rectangle.on.rectangle",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

}  // namespace wharfside
