/*
 * Turns the action identifiers of the browser's menu into work on the current selection. `perform`
 * copies the selected paths first, then calls a service directly, edits the app stack's
 * configuration, opens a sheet, or hands a closure to the browser's `runFileOperation`. Sheets and
 * file operations finish after `perform` has returned, so their closures own copies of the paths,
 * and those that reach back into the browser from a sheet or the file manager hold a guarded
 * pointer. An action whose service pointer is null does nothing.
 */
#include "widgets/folders/DockFolderBrowserActions.h"

#include <sys/xattr.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "platform/Applications.h"
#include "platform/Bytes.h"
#include "platform/Clipboard.h"
#include "platform/DesktopEntries.h"
#include "platform/FileCallPath.h"
#include "platform/VisibleName.h"
#include "widgets/folders/DockFolderFileManager.h"
#include "widgets/folders/DockFolderPreview.h"
#include "widgets/stacks/DockFolderArchive.h"
#include "widgets/stacks/DockFolderClipboard.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// The path an operation on these items works on first, whose volume it waits on.
fs::path firstOf(const std::vector<fs::path>& items) {
    // An empty list gives an empty path, since `front()` on an empty vector is undefined;
    // `perform` can therefore call this without checking the selection.
    return items.empty() ? fs::path() : items.front();
}

// A window-modal sheet asking for one line of text; `onSave` gets it as typed.
void askForLine(QWidget* window, const QString& message, const QString& informative, const QString& initial,
                std::function<void(const std::string&)> onSave) {
    // Returns while the sheet is still open: `onSave` runs later, and only when the sheet is
    // accepted. Cancelling or closing it drops the text. The text is not checked here, so an empty
    // line reaches `onSave` too.
    auto* sheet = new QDialog(window);
    sheet->setObjectName("folderBrowser.textSheet");
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(message);
    auto* column = new QVBoxLayout(sheet);
    auto* title = new QLabel(message);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    if (!informative.isEmpty()) {
        auto* note = new QLabel(informative);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    auto* field = new QLineEdit(initial);
    field->setObjectName("folderBrowser.textSheet.field");
    field->setFixedSize(320, 24);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton("Save", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    // Makes Enter in the field save.
    save->setDefault(true);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // The raw `field` pointer holds because the layout makes the field a child of the sheet, and
    // the sheet, deleted through a deferred deletion on close, still exists when `accepted` is
    // emitted.
    QObject::connect(sheet, &QDialog::accepted, sheet,
                     [field, onSave = std::move(onSave)] { onSave(field->text().toStdString()); });
    sheet->open();
    field->setFocus();
}

}  // namespace

// A missing attribute, a file system without attributes and a value longer than the 4096-byte
// buffer all make `getxattr` return -1, and give an empty list just as an empty value does. The
// value has no terminating zero, so the string is built from the returned size.
std::vector<std::string> readFileTags(const fs::path& item) {
    char buffer[4096];
    const ssize_t size = ::getxattr(platform::fileCallPath(item), "user.xdg.tags", buffer, sizeof buffer);
    if (size <= 0) return {};
    return parseTagText(std::string(buffer, static_cast<std::size_t>(size)));
}

DockFolderBrowserActions::DockFolderBrowserActions(DockFolderBrowserActionServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Guarantees a callable `startProgram`, which `shareByEmail` calls without a check; a host may
    // pass its own.
    if (!services_.startProgram)
        services_.startProgram = [](const std::vector<std::string>& arguments) {
            // `launchDetached` returns something that tests true on failure, so it is negated:
            // `startProgram` answers true when the program started.
            return !platform::launchDetached(arguments);
        };
}

// The set must name the same identifiers as the branches of `perform`. One missing here leaves its
// menu entry disabled; one missing there would be enabled and do nothing.
bool DockFolderBrowserActions::handles(const std::string& action) const {
    static const std::set<std::string> actions = {
        "reveal", "copy",      "cut",      "path",     "paste", "remove",  "rename", "tags",
        "trash",  "duplicate", "compress", "openWith", "info",  "preview", "share",  "shareEmail"};
    return actions.contains(action);
}

void DockFolderBrowserActions::perform(DockFolderBrowser& browser, const std::string& action) {
    const auto selected = browser.selectedURLs();
    if (action == "reveal") {
        if (selected.empty() || !services_.applications) return;
        for (const auto& url : selected) services_.applications->reveal(url);
        browser.onOpen();
    } else if (action == "copy" || action == "cut") {
        // Both actions write the same paths; only the flag marks them as cut, which a later paste
        // turns into a move.
        if (!selected.empty() && services_.files) services_.files->write(selected, action == "cut");
    } else if (action == "path") {
        if (selected.empty() || !services_.clipboard) return;
        std::string text;
        // The newline goes before every path but the first, so `/a` and `/b` give two lines with
        // no trailing newline.
        for (const auto& url : selected) text += (text.empty() ? "" : "\n") + url.string();
        services_.clipboard->write({{platform::Clipboard::kTextType, bytesFromString(text)}});
    } else if (action == "paste") {
        paste(browser);
    } else if (action == "remove") {
        // Inside a folder the entries come from the disk, not from the configuration, so there is
        // nothing to remove. At the top level of a stack only the entries go; their files are
        // untouched.
        if (browser.currentFolder()) return;
        auto configuration = browser.configuration();
        std::erase_if(configuration.items, [&](const DockFolderItem& item) {
            return browser.selection().paths.contains(item.path);
        });
        // The browser takes the new configuration before the host hears of it and before `reload`,
        // so both work from the shortened list.
        browser.setConfiguration(configuration);
        browser.onConfigurationChange(configuration);
        browser.reload();
    } else if (action == "rename") {
        rename(browser);
    } else if (action == "tags") {
        editTags(browser);
    } else if (action == "trash") {
        // The list is captured by value because the work runs on a worker after `perform` has
        // returned, when the selection may already differ.
        browser.runFileOperation(firstOf(selected), [selected] { return trashFileItems(selected); });
    } else if (action == "duplicate") {
        browser.runFileOperation(firstOf(selected), [selected] { return duplicateFileItems(selected); });
    } else if (action == "compress") {
        browser.runFileOperation(firstOf(selected), [selected] { return compressFileItems(selected); });
    } else if (action == "openWith") {
        chooseApplication(browser);
    } else if (action == "info") {
        showInfo(browser);
    } else if (action == "preview") {
        if (!selected.empty() && services_.preview) services_.preview->preview(selected, &browser);
    } else if (action == "share") {
        if (selected.empty()) return;
        // `popup` returns at once, so the menu cannot be a local object; it deletes itself on
        // closing. It opens at the button's lower left corner.
        QMenu* menu = browser.makeShareMenu(browser.actionsButton());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(browser.actionsButton()->mapToGlobal(QPoint(0, browser.actionsButton()->height())));
    } else if (action == "shareEmail") {
        shareByEmail(browser);
    }
}

// The destination decides the kind of paste: inside a folder the files are copied or moved there,
// at a stack's top level they only become entries.
void DockFolderBrowserActions::paste(DockFolderBrowser& browser) {
    if (!services_.files) return;
    const DockFolderClipboardContents contents = services_.files->readURLs();
    if (contents.urls.empty()) return;
    const auto folder = browser.currentFolder();
    if (!folder) {
        // Into the app stack: entries only; the files and the clipboard stay as they are.
        learnItems(
            &browser, contents.urls,
            [&browser](std::vector<DockFolderItem> items) {
                // The configuration is read when the learnt items arrive, not when the paste
                // began, so edits made in between are kept.
                auto configuration = browser.configuration().addingLearntItems(std::move(items));
                browser.setConfiguration(configuration);
                browser.onConfigurationChange(configuration);
                browser.reload();
            },
            [&browser] { browser.showFailure(kAddedItemsDoNotAnswer); }, browser.pathQuestions());
        return;
    }
    // A cut token on the clipboard means the files were cut, so they are moved; without one they
    // are copied.
    const bool move = contents.cutToken.has_value();
    browser.runFileOperation(
        *folder,
        [urls = contents.urls, destination = *folder, move] {
            return transferFileItems(urls, destination, move);
        },
        [files = services_.files, contents](const DockFolderFileResult& result) {
            // `contents` is the clipboard as read before the transfer. Its change count and token
            // go back with the result, so the completion refers to that reading and not to what
            // was copied meanwhile.
            files->completePaste(contents.urls, contents.changeCount, contents.cutToken, result.replacements);
        });
}

void DockFolderBrowserActions::rename(DockFolderBrowser& browser) {
    const auto selected = browser.selectedURLs();
    // A single name can only be given to a single entry, and the sheet needs a visible window to
    // attach to.
    if (selected.size() != 1 || !browser.window()->isVisible()) return;
    const fs::path item = selected.front();
    const QString name = QString::fromStdString(item.filename().string());
    askForLine(browser.window(), "Rename " + visibleName(name), {}, name,
               [guard = QPointer<DockFolderBrowser>(&browser), item](const std::string& typed) {
                   // The browser may be destroyed while the sheet is open. The path was fixed when
                   // the sheet opened, so a later change of selection does not rename another
                   // entry.
                   if (guard)
                       guard->runFileOperation(item, [item, typed] { return renameFileItem(item, typed); });
               });
}

// The field starts with the tags of the first selected item only, while saving writes to all of
// them. With `red` on the first and `blue` on the second, the sheet shows `red`, and saving it
// unchanged leaves both with `red`.
void DockFolderBrowserActions::editTags(DockFolderBrowser& browser) {
    if (!browser.window()->isVisible()) return;
    const auto selected = browser.selectedURLs();
    std::string initial;
    if (!selected.empty())
        for (const auto& tag : readFileTags(selected.front())) initial += (initial.empty() ? "" : ", ") + tag;
    askForLine(browser.window(), "Tags", "Comma-separated tags. This replaces tags on every selected item.",
               QString::fromStdString(initial),
               [this, guard = QPointer<DockFolderBrowser>(&browser), selected](const std::string& typed) {
                   if (guard) applyTags(*guard, typed, selected);
               });
}

void DockFolderBrowserActions::applyTags(DockFolderBrowser& browser, const std::string& text,
                                         std::vector<fs::path> items) {
    // Taken before `items` is moved into the closure below, after which the list can no longer be
    // relied on.
    const fs::path about = firstOf(items);
    browser.runFileOperation(about, [tags = parseTagText(text), items = std::move(items)] {
        // The qualifier is needed: inside this member the plain name finds the member `applyTags`,
        // which hides the free function.
        return wharfside::applyTags(tags, items);
    });
}

void DockFolderBrowserActions::chooseApplication(DockFolderBrowser& browser) {
    const auto selected = browser.selectedURLs();
    if (selected.empty() || !browser.window()->isVisible() || !services_.applications) return;
    ItemChooserOptions options;
    options.kind = ItemChooserOptions::Kind::oneApplication;
    options.message = "Choose an application to open the selected items.";
    options.prompt = "Open";
    auto* chooser = new ItemChooserDialog("Open With", installedApplications(), browser.window(), options);
    chooser->setObjectName("folderBrowser.openWith");
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    connect(chooser, &QDialog::accepted, this,
            [this, chooser, guard = QPointer<DockFolderBrowser>(&browser), selected] {
                const auto chosen = chooser->chosenPaths();
                if (!guard || chosen.empty()) return;
                std::vector<std::string> targets;
                // All selected paths go to the chosen application in one launch.
                for (const auto& url : selected) targets.push_back(url.string());
                try {
                    services_.applications->launchFile(chosen.front(), targets);
                } catch (const platform::LaunchError& error) {
                    // A failed launch returns here, so `onOpen` is called only after a successful
                    // one.
                    guard->showFailure(error.what());
                    return;
                }
                guard->onOpen();
            });
    chooser->open();
}

void DockFolderBrowserActions::showInfo(DockFolderBrowser& browser) {
    const auto selected = browser.selectedURLs();
    if (selected.empty() || !services_.fileManager) return;
    services_.fileManager->showItemProperties(
        selected, &browser,
        [guard = QPointer<DockFolderBrowser>(&browser)](std::optional<std::string> failure) {
            // The answer may come after the browser has gone. An empty `failure` means success,
            // which counts as opening the entries.
            if (!guard) return;
            if (failure)
                guard->showFailure("The file manager could not show information. " + *failure);
            else
                guard->onOpen();
        });
}

void DockFolderBrowserActions::shareByEmail(DockFolderBrowser& browser) {
    const auto selected = browser.selectedURLs();
    if (selected.empty()) return;
    std::vector<std::string> arguments{"xdg-email"};
    // Each file adds its own pair of arguments: `/a` and `/b` give `xdg-email --attach /a --attach
    // /b`.
    for (const auto& url : selected) arguments.insert(arguments.end(), {"--attach", url.string()});
    if (!services_.startProgram(arguments))
        browser.showFailure("The e-mail program could not be started (xdg-email).");
}

}  // namespace wharfside
