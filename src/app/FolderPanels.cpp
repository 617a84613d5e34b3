/*
 * Builds the folder panels and joins them to one clipboard, one set of browser actions and one
 * preview, all held as members. The helper functions gather the pointers each panel borrows from
 * the desktop, the dock context and those members. The constructor then publishes the finished
 * panels through static shared pointers and the dock context's services, and later calls go to the
 * panel concerned by widget id.
 */
#include "app/FolderPanels.h"

#include <QDBusConnection>

#include "dock/context/DockContext.h"
#include "platform/Platform.h"
#include "ui/items/FolderBrowserOptions.h"

namespace wharfside {

namespace {

PinnedFolderBrowserServices pinnedFolderServices(platform::Platform& desktop, DockContext& dock,
                                                 DockFolderBrowserServices browser) {
    PinnedFolderBrowserServices services;
    services.dock = &dock;
    services.browser = browser;
    services.windows = desktop.windowActions.get();
    // The getter and setter move into the new widget, which gets no parent here.
    services.makeOptions = [](auto get, auto set) -> QWidget* {
        return new FolderBrowserOptions({std::move(get), std::move(set)});
    };
    return services;
}

DockFolderPanelServices stackPanelServices(platform::Platform& desktop, DockContext& dock,
                                           DockFolderBrowserServices browser) {
    DockFolderPanelServices services;
    services.dock = &dock;
    services.browser = browser;
    services.windows = desktop.windowActions.get();
    return services;
}

FolderStackPanelServices folderStackServices(platform::Platform& desktop, DockContext& dock,
                                             FileManagerWindows& fileManager) {
    FolderStackPanelServices services;
    services.dock = &dock;
    services.pointer = desktop.pointer.get();
    services.applications = desktop.applications.get();
    services.fileManager = &fileManager;
    services.windows = desktop.windowActions.get();
    return services;
}

}  // namespace

// Members are built in the order the class declares them, whatever the order written here.
// `actions_` takes the addresses of the clipboard, file manager and preview, and the panels take
// that of `actions_`, so a member must stay declared after those it points to. `desktop.clipboard`
// is dereferenced and must not be null.
FolderPanels::FolderPanels(platform::Platform& desktop, DockContext& dock)
    : clipboard_(*desktop.clipboard),
      fileManager_(QDBusConnection::sessionBus()),
      actions_(
          {desktop.applications.get(), &clipboard_, desktop.clipboard.get(), &fileManager_, &preview_, {}}),
      pinnedFolders_(
          pinnedFolderServices(desktop, dock, {desktop.applications.get(), &clipboard_, &actions_})),
      stackPanel_(stackPanelServices(desktop, dock, {desktop.applications.get(), &clipboard_, &actions_})),
      fileManagerWindows_(QDBusConnection::sessionBus(), desktop.applications.get()),
      folderStackPanel_(folderStackServices(desktop, dock, fileManagerWindows_)) {
    dock.services.folderBrowser = &pinnedFolders_;
    DockFolderPanelController::setShared(&stackPanel_);
    FileManagerWindows::setShared(&fileManagerWindows_);
    FolderStackPanelController::setShared(&folderStackPanel_);
}

FolderPanels::~FolderPanels() {
    // The body of a destructor runs before the members are destroyed, so the shared pointers are
    // cleared while the panels still exist.
    FolderStackPanelController::setShared(nullptr);
    FileManagerWindows::setShared(nullptr);
    DockFolderPanelController::setShared(nullptr);
}

void FolderPanels::dismissFolderStackPanel(const Uuid& widget) {
    folderStackPanel_.dismiss(widget);
}

void FolderPanels::refreshDockFolderPanel(const Uuid& widget, const std::any& configuration) {
    // The pointer form of `any_cast` gives null for another type instead of throwing, so other
    // configurations are ignored.
    if (const auto* stack = std::any_cast<DockFolderConfiguration>(&configuration))
        stackPanel_.refresh(widget, *stack);
}

}  // namespace wharfside
