#pragma once

#include <any>

#include "ui/management/ManagementContext.h"
#include "widgets/folders/DockFolderBrowserActions.h"
#include "widgets/folders/DockFolderFileManager.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderPreview.h"
#include "widgets/folders/PinnedFolderBrowserController.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/FileManagerWindows.h"
#include "widgets/stacks/FolderStackPanelController.h"

namespace wharfside {

namespace platform {
struct Platform;
}
struct DockContext;

// The panels that show folders beside the docks, and what they share: a browse-mode folder
// item's panel beside its icon, the app stacks' panel around the same browser, the folder stacks'
// floating panel, the file manager's new windows, the browser's clipboard, actions and preview.
// Made once for the run; each panel is the shared one of its kind while this lives.
class FolderPanels final : public WidgetPanels {
  public:
    FolderPanels(platform::Platform& desktop, DockContext& dock);
    ~FolderPanels() override;
    FolderPanels(const FolderPanels&) = delete;
    FolderPanels& operator=(const FolderPanels&) = delete;

    // The items tab shows a changed app stack in its open panel and closes a changed folder
    // stack's.
    void dismissFolderStackPanel(const Uuid& widget) override;
    void refreshDockFolderPanel(const Uuid& widget, const std::any& configuration) override;

  private:
    DockFolderClipboard clipboard_;
    const DockFolderFileManager fileManager_;
    DockFolderPreview preview_;
    DockFolderBrowserActions actions_;
    PinnedFolderBrowserController pinnedFolders_;
    DockFolderPanelController stackPanel_;
    FileManagerWindows fileManagerWindows_;
    FolderStackPanelController folderStackPanel_;
};

}  // namespace wharfside
