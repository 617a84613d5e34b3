#include "widgets/trash/TrashWidget.h"

namespace wharfside {

const WidgetMetadata& TrashWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.trash",
                                         "Trash",
                                         "Drag files to trash, monitor count, and empty trash",
                                         "trash",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

}  // namespace wharfside
