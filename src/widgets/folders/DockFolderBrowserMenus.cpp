// The browser's Actions menu, the context menu of its cells: which entries apply to the selection,
// and what each runs.
#include <QMenu>
#include <algorithm>

#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

// Works only from state already in memory; fillActionsMenu turns the list into a menu, and
// runAction looks at the same enabled flag before running anything.
std::vector<DockFolderMenuEntry> DockFolderBrowser::actionsMenuEntries() const {
    const auto selected = selectedURLs();
    // What is known of the selection, never a look at its disk: the menu opens at once.
    bool available = !selected.empty();
    // One unavailable item in the selection is enough to make the whole selection unavailable.
    for (const auto& item : items_)
        if (selection_.paths.contains(item.path)) available = available && entryAvailable(item);
    // Renaming, cutting and trashing change the folder that holds an item, so the parent is asked:
    // for /a/b.txt the question is whether /a may be written.
    const bool modifiable =
        available && std::all_of(selected.begin(), selected.end(),
                                 [this](const fs::path& p) { return mayWrite(p.parent_path()); });
    // Unselected items pass, so only selected ones can fail the test. With nothing selected it is
    // true, and "available" is what disables the entry then.
    const bool allFiles = std::all_of(items_.begin(), items_.end(), [&](const DockFolderItem& item) {
        return !selection_.paths.contains(item.path) || item.kind == DockFolderItemKind::file;
    });
    // Tags are written on the item itself, so here each item is asked and not its parent.
    const bool allWritable =
        std::all_of(selected.begin(), selected.end(), [this](const fs::path& p) { return mayWrite(p); });
    const bool topLevel = !currentFolder();
    // These are the actions perform() carries out itself, so they stay enabled without a
    // dispatcher. The two lists must agree.
    const auto own = [](const std::string& action) {
        return action == "open" || action == "selectAll" || action == "refresh";
    };
    std::vector<DockFolderMenuEntry> entries;
    // An entry is enabled only when its own rule holds, something serves its action and no file
    // operation is running.
    const auto add = [&](const char* title, const char* action, const char* shortcut, bool rule) {
        const bool served = own(action) || (services_.dispatcher && services_.dispatcher->handles(action));
        entries.push_back({title, action, shortcut, rule && served && !busy_});
    };
    // A separator is an entry with an empty title, which is how fillActionsMenu recognises it.
    const auto separator = [&] { entries.push_back({}); };
    add("Open", "open", "Ctrl+O", available);
    add("Open With…", "openWith", "", available && allFiles);
    add("Show in Files", "reveal", "", available);
    add("Properties", "info", "Ctrl+I", available);
    add("Preview", "preview", "Space", available);
    add("Share…", "share", "", available);
    separator();
    add("Copy", "copy", "Ctrl+C", available);
    add("Cut", "cut", "Ctrl+X", modifiable);
    add("Paste", "paste", "Ctrl+V", canPaste());
    // A path can still be copied when its item is unavailable, so a selection is all this needs.
    add("Copy Path", "path", "", !selected.empty());
    separator();
    add("Rename…", "rename", "", selected.size() == 1 && modifiable);
    add("Duplicate", "duplicate", "Ctrl+D", modifiable);
    add("Compress", "compress", "", modifiable);
    add("Tags…", "tags", "", available && allWritable);
    add("Move to Trash", "trash", "Ctrl+Delete", modifiable);
    if (topLevel) {
        separator();
        add("Remove from App Stack", "remove", "", !selected.empty());
    }
    separator();
    add("Select All", "selectAll", "Ctrl+A", !items_.empty());
    add("Refresh", "refresh", "", true);
    return entries;
}

QMenu* DockFolderBrowser::makeActionsMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("folderBrowser.actionsMenu");
    fillActionsMenu(*menu);
    return menu;
}

QMenu* DockFolderBrowser::makeShareMenu(QWidget* parent) {
    auto* menu = new QMenu("Share", parent);
    menu->setObjectName("folderBrowser.shareMenu");
    QAction* email = menu->addAction(QIcon::fromTheme("mail-message-new"), "Email");
    email->setObjectName("folderBrowser.action.shareEmail");
    email->setEnabled(!busy_ && services_.dispatcher && services_.dispatcher->handles("shareEmail"));
    connect(email, &QAction::triggered, this, [this] { perform("shareEmail"); });
    return menu;
}

void DockFolderBrowser::fillActionsMenu(QMenu& menu) {
    menu.clear();
    // QMenu::clear() does not delete submenus, which belong to their parent. Without this line
    // each refill would leave another Share menu behind.
    qDeleteAll(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    for (const auto& entry : actionsMenuEntries()) {
        if (entry.title.empty()) {
            menu.addSeparator();
            continue;
        }
        // A disabled "share" falls through to the code below and becomes a plain greyed entry
        // without a submenu.
        if (entry.action == "share" && entry.enabled) {
            // Sharing is a choice of ways, under the entry itself.
            QMenu* share = makeShareMenu(&menu);
            share->menuAction()->setObjectName("folderBrowser.action.share");
            menu.addMenu(share);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(entry.title));
        action->setObjectName(QString::fromStdString("folderBrowser.action." + entry.action));
        action->setEnabled(entry.enabled);
        action->setData(QString::fromStdString(entry.action));
        // The key is shown only: the browser's own key handling runs it.
        if (!entry.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        // The entry is captured by value because the list it comes from is gone by the time the
        // user clicks.
        connect(action, &QAction::triggered, this, [this, entry] { runAction(entry); });
    }
}

void DockFolderBrowser::runAction(const DockFolderMenuEntry& entry) {
    if (entry.enabled && !entry.action.empty()) perform(entry.action);
}

// The browser's own actions are tried first, then the dispatcher. An action that neither knows
// does nothing.
void DockFolderBrowser::perform(const std::string& action) {
    if (action == "selectAll") {
        DockFolderSelection all;
        for (const auto& item : items_) all.paths.insert(item.path);
        // Anchor and focus span the whole list: for a, b, c the anchor is a and the focus c. An
        // empty list gives an empty selection with neither set.
        if (!items_.empty()) {
            all.anchor = items_.front().path;
            all.focus = items_.back().path;
        }
        setSelection(std::move(all));
    } else if (action == "refresh") {
        reload();
    } else if (action == "open") {
        openSelection();
    } else if (services_.dispatcher && services_.dispatcher->handles(action)) {
        services_.dispatcher->perform(*this, action);
    }
}

bool DockFolderBrowser::canPaste() const {
    if (!services_.clipboard || services_.clipboard->readURLs().urls.empty()) return false;
    const auto folder = currentFolder();
    // Without a current folder the paste goes to the app stack itself, so there is no folder whose
    // write permission could matter.
    return !folder || mayWrite(*folder);
}

}  // namespace wharfside
