#include "widgets/stacks/FolderStackWidget.h"

#include "model/WidgetRegistry.h"

namespace wharfside {

const WidgetMetadata& FolderStackWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.folderstack",
                                         "Folder Stack",
                                         "Keep a set of folders behind one dock icon",
                                         "folder.fill",
                                         "Files",
                                         "1.0.0"};
    return metadata;
}

void registerFolderStackWidget(WidgetRegistry& registry) {
    registry.registerWidget<FolderStackWidget>(
        [](const FolderStackConfiguration& c) { return !c.availableFolderPaths().empty(); });
}

std::string folderStackRowSubtitle(const FolderStackConfiguration& configuration) {
    if (configuration.customVisibleName && !configuration.customVisibleName->empty())
        return *configuration.customVisibleName;
    return {};
}

}  // namespace wharfside
