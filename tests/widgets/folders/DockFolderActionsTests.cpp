/*
 * Drives the folder browser through its actions, drops and previews on real files, with simulated
 * applications and clipboard, and checks both the disk and the stack's configuration. The browser
 * shows either the top level, whose entries are the configuration's items, or a folder read from
 * disk, and many actions behave differently in the two. Browser, actions and services are wired
 * together once in a fixture class. File work and folder reading finish later, so tests start an
 * action and spin the event loop until the browser is idle before looking at the outcome.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "../../support/NoPlugins.h"
#include "FoldersTestSupport.h"
#include "platform/Bytes.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimClipboard.h"
#include "widgets/folders/DockFolderBrowserActions.h"
#include "widgets/folders/DockFolderFileChanges.h"
#include "widgets/folders/DockFolderFileManager.h"
#include "widgets/folders/DockFolderPreview.h"
#include "widgets/stacks/DockFolderClipboard.h"

namespace wharfside {
namespace {

using testing::FolderFixture;
using testing::spinUntil;
namespace fs = std::filesystem;

// Sets only name and path; the id stays what DockFolderItem gives itself.
DockFolderItem stackEntry(const std::string& name, const fs::path& path) {
    DockFolderItem item;
    item.name = name;
    item.path = path.string();
    return item;
}

std::vector<std::string> entryNames(const std::vector<DockFolderItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.name);
    return names;
}

TEST(DockFolderFileChanges, ReorderingMovesTheDraggedEntriesTogether) {
    const std::vector<DockFolderItem> items = {stackEntry("A", "/s/A"), stackEntry("B", "/s/B"),
                                               stackEntry("C", "/s/C"), stackEntry("D", "/s/D")};
    struct Case {
        std::size_t index;
        std::vector<std::string> expected;
    };
    // The index is a gap in the list as it stood before the move, and the dragged entries keep
    // their list order although D is named before B. For index 3 the gap lies before D: taking out
    // B and D leaves A, C, and one of the two removed stood above the gap, so they go in at 2,
    // giving A, C, B, D. An index past the end, such as 99, means the end.
    const Case cases[] = {{0, {"B", "D", "A", "C"}},
                          {1, {"A", "B", "D", "C"}},
                          {3, {"A", "C", "B", "D"}},
                          {4, {"A", "C", "B", "D"}},
                          {99, {"A", "C", "B", "D"}}};
    for (const auto& c : cases)
        EXPECT_EQ(entryNames(reorderedStackItems(items, {"/s/D", "/s/B"}, c.index)), c.expected) << c.index;
}

TEST(DockFolderFileChanges, ResultsFollowFilesInTheStackSelectionAndPlaces) {
    FolderFixture fixture;
    const auto kept = fixture.file("kept.txt");
    const auto renamed = fixture.file("new name.txt");
    const auto made = fixture.file("made.txt");
    DockFolderConfiguration stack;
    stack.items = {stackEntry("gone.txt", fixture.root() / "gone.txt"),
                   stackEntry("old.txt", fixture.root() / "old.txt"), stackEntry("kept.txt", kept)};
    // Taken before the change, to show that a replaced path keeps its entry's identity and does
    // not become a new entry.
    const Uuid renamedId = stack.items[1].id;
    DockFolderFileResult changes;
    changes.removed = {(fixture.root() / "gone.txt").string()};
    // Each replacement pairs the old path with the new one.
    changes.replacements = {{(fixture.root() / "old.txt").string(), renamed}};
    changes.created = {made};
    // As the operation's worker makes them.
    changes.createdEntries = DockFolderConfiguration::itemsFor(changes.created, Date{});

    // With true the stack is the level being shown, so the created file is appended after the
    // entries that were removed or renamed in place.
    const auto top = applyFileChanges(changes, stack, true);
    EXPECT_EQ(entryNames(top.items), (std::vector<std::string>{"new name.txt", "kept.txt", "made.txt"}));
    EXPECT_EQ(top.items[0].id, renamedId);
    EXPECT_EQ(top.items[0].path, renamed.string());
    // Inside a folder only existing entries change.
    EXPECT_EQ(entryNames(applyFileChanges(changes, stack, false).items),
              (std::vector<std::string>{"new name.txt", "kept.txt"}));

    DockFolderSelection selection{
        {(fixture.root() / "gone.txt").string(), (fixture.root() / "old.txt").string(), kept.string()},
        (fixture.root() / "old.txt").string(),
        (fixture.root() / "gone.txt").string()};
    // The removed file leaves the selected paths and the renamed one is swapped for its new path,
    // in the set and in the anchor alike. The focus keeps the removed file's path.
    const auto adopted = adoptedSelection(selection, changes);
    EXPECT_EQ(adopted.paths, (std::set<std::string>{renamed.string(), kept.string()}));
    EXPECT_EQ(adopted.anchor, renamed.string());
    EXPECT_EQ(adopted.focus, (fixture.root() / "gone.txt").string());

    // Places are matched by their whole path: the one equal to old.txt is replaced, while
    // old.txt/in below it stays as it was, and the removed place drops out.
    EXPECT_EQ(adoptedLocations(
                  {fixture.root() / "gone.txt", fixture.root() / "old.txt", fixture.root() / "old.txt/in"},
                  changes),
              (std::vector<fs::path>{renamed, fixture.root() / "old.txt/in"}));
}

// Records every program it is asked to start.
struct StartedPrograms {
    std::vector<std::vector<std::string>> calls;
    // The answer given back for each start, so a test can play a program that fails to start.
    bool succeeds = true;
};

// The actions and the browser hold plain pointers to the other members. Both are declared after
// the services they use, so they are destroyed before them, the browser first because it points at
// the actions. The clipboard has to stay above files, which is built from it.
class DockFolderActionsTest : public ::testing::Test {
  protected:
    DockFolderActionsTest() : files(clipboard) {
        DockFolderBrowserActionServices services;
        services.applications = &applications;
        services.files = &files;
        services.clipboard = &clipboard;
        services.preview = &preview;
        // Records the command line in place of running it, so sharing starts no mail program.
        services.startProgram = [this](const std::vector<std::string>& arguments) {
            started.calls.push_back(arguments);
            return started.succeeds;
        };
        actions = std::make_unique<DockFolderBrowserActions>(std::move(services));
        browser = std::make_unique<DockFolderBrowser>(
            DockFolderBrowserServices{&applications, &files, actions.get()});
        browser->resize(400, 500);
        // Collects the changes the browser makes itself. Calling update() adds nothing here, so
        // showStack followed by one removal leaves exactly one report.
        browser->onConfigurationChange = [this](const DockFolderConfiguration& changed) {
            reported.push_back(changed);
        };
        browser->onOpen = [this] { ++opened; };
    }

    // Passing no folder puts the browser at its top level, where the entries come from the
    // configuration.
    void showStack(std::vector<fs::path> paths) {
        stack = DockFolderConfiguration{}.addingItems(paths, Date{});
        browser->update(stack, std::nullopt, {});
    }
    // Waits for items as well as for the end of loading, so the folder must hold at least one
    // entry or the wait runs out. The helpers that use ASSERT return void because those macros
    // leave the function with a bare return.
    void showFolder(const fs::path& folder) {
        browser->update(stack, folder, {});
        ASSERT_TRUE(spinUntil([&] { return !browser->isLoading() && !browser->items().empty(); }));
    }
    void select(std::vector<fs::path> paths) {
        DockFolderSelection selection;
        for (const auto& path : paths) selection.paths.insert(path.string());
        // The first path becomes both anchor and focus; an empty list clears the selection
        // entirely.
        if (!paths.empty()) selection.anchor = selection.focus = paths.front().string();
        browser->setSelection(selection);
    }
    void waitUntilIdle() {
        // Both conditions are needed: a file operation makes the browser busy, and reading a
        // folder is tracked separately as loading.
        ASSERT_TRUE(spinUntil([&] { return !browser->isBusy() && !browser->isLoading(); }));
    }
    // For actions that run straight through. Those that open a sheet are started on the browser
    // directly, and answerSheet does the waiting once the sheet is accepted.
    void perform(const std::string& action) {
        browser->perform(action);
        waitUntilIdle();
    }
    // The sheet open now; one answered before may not be deleted yet.
    QDialog* textSheet() const {
        for (auto* sheet : browser->findChildren<QDialog*>("folderBrowser.textSheet"))
            if (sheet->isVisible()) return sheet;
        return nullptr;
    }
    void answerSheet(const QString& text) {
        QDialog* sheet = textSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QLineEdit*>("folderBrowser.textSheet.field")->setText(text);
        // Accepting the sheet starts the file work, hence the wait before the caller looks at the
        // disk.
        sheet->accept();
        waitUntilIdle();
    }

    FolderFixture fixture;
    platform::SimApplications applications;
    platform::SimClipboard clipboard;
    DockFolderClipboard files;
    DockFolderPreview preview;
    StartedPrograms started;
    std::unique_ptr<DockFolderBrowserActions> actions;
    std::unique_ptr<DockFolderBrowser> browser;
    // What showStack last passed in. The browser's own changes do not come back into it, so a
    // later showFolder hands over the earlier entries again.
    DockFolderConfiguration stack;
    std::vector<DockFolderConfiguration> reported;
    int opened = 0;
};

TEST_F(DockFolderActionsTest, RemoveOnlyAtTheTopLevelAndExactlyTheSelection) {
    const auto a = fixture.file("a.txt");
    const auto b = fixture.file("b.txt");
    const auto c = fixture.file("c.txt");
    const auto folder = fixture.folder("Folder");
    fixture.file("Folder/inner.txt");
    showStack({a, b, c, folder});
    // The two chosen entries are not neighbours, so taking a range from a to c would wrongly
    // remove b as well.
    select({a, c});
    perform("remove");
    EXPECT_EQ(entryNames(browser->configuration().items), (std::vector<std::string>{"b.txt", "Folder"}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], browser->configuration());
    // Removing takes the entry off the stack and leaves the file on disk.
    EXPECT_TRUE(fs::exists(a));

    // Inside a folder the same action does nothing: no second report arrives and the file stays.
    select({folder});
    browser->openSelection();
    waitUntilIdle();
    select({folder / "inner.txt"});
    perform("remove");
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "inner.txt"));
}

TEST_F(DockFolderActionsTest, PasteAfterCutAddsAtTheTopAndMovesInAFolder) {
    const auto source = fixture.folder("from");
    const auto one = fixture.file("from/one.txt");
    const auto two = fixture.file("from/two.txt");
    const auto target = fixture.folder("to");
    fixture.file("to/existing.txt");

    showStack({target});
    // The true marks the files as cut, so a paste into a folder should move them.
    files.write({one, two}, true);
    const auto marked = clipboard.changeCount();
    // At the top level a paste only adds entries. The files stay where they are and the clipboard
    // is not touched, so the cut is still pending for the folder paste that follows.
    perform("paste");
    EXPECT_EQ(entryNames(browser->configuration().items),
              (std::vector<std::string>{"to", "one.txt", "two.txt"}));
    EXPECT_TRUE(fs::exists(one) && fs::exists(two));
    EXPECT_EQ(clipboard.changeCount(), marked);
    EXPECT_TRUE(files.readURLs().cutToken);

    showFolder(target);
    perform("paste");
    EXPECT_TRUE(fs::exists(target / "one.txt") && fs::exists(target / "two.txt"));
    EXPECT_FALSE(fs::exists(one));
    // A finished move empties the clipboard and drops the cut mark, since the paths it named no
    // longer exist.
    EXPECT_TRUE(files.readURLs().urls.empty());
    EXPECT_FALSE(files.readURLs().cutToken);
}

TEST_F(DockFolderActionsTest, DuplicateAddsAnEntryOnlyAtTheTopLevel) {
    const auto a = fixture.file("a.txt");
    const auto folder = fixture.folder("Folder");
    const auto inner = fixture.file("Folder/b.txt");
    showStack({a, folder});
    select({a});
    perform("duplicate");
    // The copy's name puts " copy" before the extension, and at the top level the copy also gets
    // an entry at the end of the stack.
    EXPECT_TRUE(fs::exists(fixture.root() / "a copy.txt"));
    EXPECT_EQ(entryNames(browser->configuration().items),
              (std::vector<std::string>{"a.txt", "Folder", "a copy.txt"}));

    select({folder});
    browser->openSelection();
    waitUntilIdle();
    select({inner});
    // Within a folder the copy shows up only because the folder is listed again: two items are
    // shown, b.txt and its copy, while the stack's configuration stays equal to this one.
    const auto before = browser->configuration();
    perform("duplicate");
    EXPECT_TRUE(fs::exists(folder / "b copy.txt"));
    EXPECT_EQ(browser->configuration(), before);
    EXPECT_EQ(browser->items().size(), 2u);
}

TEST_F(DockFolderActionsTest, RenameKeepsTheEntryAndItsSelection) {
    const auto a = fixture.file("a.txt");
    showStack({a});
    browser->show();
    // The id must outlive the rename: the entry changes its name and path but is not replaced by
    // another.
    const Uuid id = browser->configuration().items[0].id;
    select({a});
    browser->perform("rename");
    ASSERT_NE(textSheet(), nullptr);
    EXPECT_EQ(textSheet()->windowTitle().toStdString(), "Rename a.txt");
    answerSheet("report.txt");
    ASSERT_EQ(browser->configuration().items.size(), 1u);
    const auto& entry = browser->configuration().items[0];
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.name, "report.txt");
    EXPECT_EQ(entry.path, (fixture.root() / "report.txt").string());
    // The selection follows the file to its new path; the old path would select nothing.
    EXPECT_EQ(browser->selection().paths, (std::set<std::string>{entry.path}));
    EXPECT_FALSE(fs::exists(a));

    // A refused name: the failure sheet says why, nothing moves.
    browser->perform("rename");
    // The slash would make this a path into another folder, so it is refused before any file is
    // moved.
    answerSheet("a/b");
    auto* failure = browser->findChild<QMessageBox*>("folderBrowser.failure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text().toStdString(), "App Stack could not complete the action");
    EXPECT_EQ(failure->informativeText().toStdString(), "Enter a file name without slashes or colons.");
    failure->close();
    // Several selected: no sheet.
    const auto b = fixture.file("b.txt");
    showStack({fixture.root() / "report.txt", b});
    select({fixture.root() / "report.txt", b});
    browser->perform("rename");
    EXPECT_EQ(textSheet(), nullptr);
}

TEST_F(DockFolderActionsTest, TagsAreExactlyTheTypedOnes) {
    const auto a = fixture.file("a.txt");
    const auto b = fixture.file("b.txt");
    // Tags are kept in extended attributes, which some file systems refuse for users. Trying to
    // write one tells this in advance, and the test is skipped there.
    if (::setxattr(a.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
    showFolder(fixture.root());
    browser->show();
    select({a, b});
    browser->perform("tags");
    ASSERT_NE(textSheet(), nullptr);
    // The text is split at commas, each part is trimmed and blank parts are dropped, so " a , ,b,"
    // gives a and b. Both selected files get the same tags.
    answerSheet(" a , ,b,");
    EXPECT_EQ(readFileTags(a), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(readFileTags(b), (std::vector<std::string>{"a", "b"}));
    // Opened again, the sheet starts with the present tags joined as "a, b". Accepting it with an
    // empty field removes them all.
    browser->perform("tags");
    EXPECT_EQ(textSheet()->findChild<QLineEdit*>()->text().toStdString(), "a, b");
    answerSheet("");
    EXPECT_TRUE(readFileTags(a).empty());
    EXPECT_TRUE(readFileTags(b).empty());
}

TEST_F(DockFolderActionsTest, OneOperationAtATime) {
    fixture.file("a.txt");
    showFolder(fixture.root());
    // Atomic because the operation runs away from the test's thread: it loops until release is
    // set, and the test goes on meanwhile.
    std::atomic<bool> release = false;
    std::atomic<int> runs = 0;
    browser->runFileOperation(fixture.root(), [&] {
        ++runs;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return DockFolderFileResult{};
    });
    EXPECT_TRUE(browser->isBusy());
    // Asked for while the first still runs, this one is dropped and not queued: runs is still 1
    // once the browser is idle.
    browser->runFileOperation(fixture.root(), [&] {
        ++runs;
        return DockFolderFileResult{};
    });
    for (const auto& entry : browser->actionsMenuEntries()) EXPECT_FALSE(entry.enabled) << entry.action;
    // The operation refers to this test's local variables, so it has to be let go and waited for
    // before the test returns.
    release = true;
    waitUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST_F(DockFolderActionsTest, ClipboardTextTrashAndSharing) {
    const auto a = fixture.file("a.txt");
    const auto b = fixture.file("b.txt");
    showFolder(fixture.root());
    select({a, b});
    // The paths are joined by a newline, with none after the last.
    perform("path");
    EXPECT_EQ(clipboard.text(), a.string() + "\n" + b.string());

    // One program start carries all the files, with an --attach before each path.
    perform("shareEmail");
    ASSERT_EQ(started.calls.size(), 1u);
    EXPECT_EQ(started.calls[0],
              (std::vector<std::string>{"xdg-email", "--attach", a.string(), "--attach", b.string()}));

    select({a});
    perform("trash");
    EXPECT_FALSE(fs::exists(a));
    // The folder's list loses the file and so does the selection, so no later action can aim at a
    // path that is gone.
    EXPECT_EQ(browser->items().size(), 1u);
    EXPECT_TRUE(browser->selection().paths.empty());
}

TEST_F(DockFolderActionsTest, DropsCopyIntoTheFolderAndRefuseWhatIsThere) {
    const auto shown = fixture.folder("shown");
    const auto here = fixture.file("shown/here.txt");
    fixture.folder("shown/Inner");
    const auto outside = fixture.file("outside.txt");
    showFolder(shown);
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction;
    // The number is the gap between entries; the flag says whether the drop lands on the entry at
    // that index instead.
    const DockFolderDropPosition between{0, false};

    // Back onto its own folder: refused, with the reason in the status line.
    EXPECT_EQ(browser->validateDrop({here}, between, true, any, {}), Qt::IgnoreAction);
    const std::string refusal =
        "here.txt already exists at the destination. Rename it or choose another folder; nothing was "
        "replaced.";
    EXPECT_EQ(browser->statusText().toStdString(), refusal);
    // The folder read again while the drag still hovers: the reason stays until the drag leaves.
    browser->reload();
    waitUntilIdle();
    EXPECT_EQ(browser->statusText().toStdString(), refusal);
    // The usual status line comes back; the two items are here.txt and Inner.
    browser->endDragStatus();
    EXPECT_EQ(browser->statusText().toStdString(), "2 items · 0 selected");
    // A pinned folder copies, even from the same volume.
    EXPECT_EQ(browser->validateDrop({outside}, between, false, any, {}), Qt::CopyAction);
    EXPECT_TRUE(browser->acceptDrop({outside}, between, false, any, {}));
    waitUntilIdle();
    EXPECT_TRUE(fs::exists(shown / "outside.txt"));
    EXPECT_TRUE(fs::exists(outside));
    // On a folder entry: into that folder.
    const auto inner = std::find_if(browser->items().begin(), browser->items().end(),
                                    [](const DockFolderItem& item) { return item.name == "Inner"; });
    const DockFolderDropPosition onInner{static_cast<std::size_t>(inner - browser->items().begin()), true};
    // The same file can be dropped again because the check for an existing name applies to Inner,
    // which does not have it yet.
    EXPECT_TRUE(browser->acceptDrop({outside}, onInner, false, Qt::CopyAction, {}));
    waitUntilIdle();
    EXPECT_TRUE(fs::exists(shown / "Inner" / "outside.txt"));
    // A source that only moves cannot drop into a pinned folder.
    EXPECT_EQ(browser->validateDrop({outside}, between, false, Qt::MoveAction, {}), Qt::IgnoreAction);
}

TEST_F(DockFolderActionsTest, StackDropsMoveOnOneVolumeReorderAndAdd) {
    const auto a = fixture.file("a.txt");
    const auto b = fixture.file("b.txt");
    const auto folder = fixture.folder("Folder");
    const auto other = fixture.file("other.txt");
    showStack({a, b, folder});
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction;
    // Between entries from this browser: reordered, no file touched.
    EXPECT_EQ(browser->validateDrop({b}, {0, false}, true, any, {}), Qt::MoveAction);
    // Reordering changes only the configuration, so the new order can be checked at once without
    // waiting.
    EXPECT_TRUE(browser->acceptDrop({b}, {0, false}, true, any, {}));
    EXPECT_EQ(entryNames(browser->configuration().items),
              (std::vector<std::string>{"b.txt", "a.txt", "Folder"}));
    // From elsewhere: added.
    EXPECT_TRUE(browser->acceptDrop({other}, {1, false}, false, any, {}));
    // The gap asked for was 1, yet a file from elsewhere is added at the end.
    EXPECT_EQ(entryNames(browser->configuration().items),
              (std::vector<std::string>{"b.txt", "a.txt", "Folder", "other.txt"}));
    // Onto the folder entry, same volume: moved, and the entry follows its file; Alt copies.
    EXPECT_TRUE(browser->prefersMove({a}, folder, any, {}));
    EXPECT_FALSE(browser->prefersMove({a}, folder, any, Qt::AltModifier));
    EXPECT_FALSE(browser->prefersMove({a}, folder, Qt::CopyAction, {}));
    // The order is now b, a, Folder, other, so index 2 with the flag set means onto Folder. The
    // entry for a stays at index 1 and takes the new path.
    EXPECT_TRUE(browser->acceptDrop({a}, {2, true}, true, any, {}));
    waitUntilIdle();
    EXPECT_TRUE(fs::exists(folder / "a.txt"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(browser->configuration().items[1].path, (folder / "a.txt").string());
}

// What the preview shows once its worker has read the file.
DockFolderPreview::Shown shownOnceRead(DockFolderPreview& preview) {
    // An EXPECT because the function returns a value, which ASSERT does not allow. If the wait
    // runs out, loading is returned and the caller's comparison fails too.
    EXPECT_TRUE(spinUntil([&] { return preview.shown() != DockFolderPreview::Shown::loading; }));
    return preview.shown();
}

TEST_F(DockFolderActionsTest, PreviewShowsAndLendsTheLevel) {
    const auto photo = fixture.root() / "photo.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(photo.string())));
    const auto notes = fixture.file("notes.txt", "first line\n");
    // The length is given because the bytes include a zero, at which a plain string literal would
    // be cut off. Such content is shown as an icon, with no note.
    const auto blob = fixture.file("blob.bin", std::string("\x01\x02\x00\x03", 4));
    showFolder(fixture.root());
    QWidget above(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    above.show();
    // The browser now lives in a stay-on-top window, so a preview opened from it must be raised to
    // that level or it would be hidden beneath.
    browser->setParent(&above);
    select({photo});
    browser->perform("preview");
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.windowTitle().toStdString(), "photo.png");
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::picture);
    EXPECT_EQ(preview.picture().size(), QSize(40, 30));
    EXPECT_TRUE(preview.keptAbove());

    preview.preview({notes, blob}, nullptr);
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::text);
    EXPECT_EQ(preview.text().toStdString(), "first line\n");
    // Steps on to the second of the two files handed over.
    preview.step(1);
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::icon);
    EXPECT_TRUE(preview.note().isEmpty());
    const auto document = fixture.root() / "page.pdf";
    {
        // The inner block matters: painter and writer are destroyed at its end, painter first,
        // which completes the PDF before the preview reads it.
        QPdfWriter writer(QString::fromStdString(document.string()));
        QPainter painter(&writer);
        painter.drawText(100, 100, "page");
    }
    preview.preview({document}, nullptr);
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::pdf);
    // A PDF the library cannot read shows as its icon, with the reason.
    const auto broken = fixture.file("broken.pdf", "not a document");
    preview.preview({broken}, nullptr);
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::icon);
    EXPECT_EQ(preview.note().toStdString(), "No preview: the document cannot be read");
    preview.close();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.keptAbove());  // the level it had first
    // Taken back before the window goes out of scope. A Qt parent deletes its children, and the
    // fixture's unique_ptr would then delete the browser a second time.
    browser->setParent(nullptr);
    // Nothing selected: nothing shown.
    select({});
    browser->perform("preview");
    EXPECT_FALSE(preview.isVisible());
}

// Without the PDF plugin the rest of the preview works and a PDF shows as its icon, saying why.
TEST_F(DockFolderActionsTest, PreviewWithoutThePdfPluginShowsThePdfsIcon) {
    // In force for the whole test. A new preview is built under it, as the fixture's own was made
    // before the plugins were taken away.
    const testing::NoPlugins noPlugins;
    const auto document = fixture.root() / "page.pdf";
    {
        QPdfWriter writer(QString::fromStdString(document.string()));
        QPainter painter(&writer);
        painter.drawText(100, 100, "page");
    }
    const auto notes = fixture.file("notes.txt", "first line\n");
    DockFolderPreview bare;
    bare.preview({document, notes}, nullptr);
    EXPECT_EQ(shownOnceRead(bare), DockFolderPreview::Shown::icon);
    EXPECT_EQ(bare.note().toStdString(), "No preview: the plugin libwharfside-pdf.so is missing");
    // The missing plugin affects only the PDF: the text file next in line is still read and shown.
    bare.step(1);
    EXPECT_EQ(shownOnceRead(bare), DockFolderPreview::Shown::text);
    bare.close();
}

TEST_F(DockFolderActionsTest, APipeIsNeverOpenedAndThePreviewSaysWhy) {
    // Opening a pipe for reading waits for a writer: on the main thread it would stop every dock.
    const auto pipe = fixture.root() / "pipe";
    // No one ever opens this pipe for writing, so a reader that opened it would wait for good.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto notes = fixture.file("notes.txt", "after the pipe\n");
    showFolder(fixture.root());
    select({pipe});
    // The clock starts before the request, so the one-second limit covers the call itself as well
    // as the wait for the result.
    const auto asked = std::chrono::steady_clock::now();
    browser->perform("preview");
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::icon);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(preview.note().toStdString(), "Preview cannot show this kind of file: it is a named pipe.");
    // The browser painted the pipe's entry meanwhile, its icon read on a worker too.
    browser->repaint();
    // The readers are free for the next file.
    preview.preview({notes}, nullptr);
    EXPECT_EQ(shownOnceRead(preview), DockFolderPreview::Shown::text);
    preview.close();
}

TEST_F(DockFolderActionsTest, OpenWithLaunchesTheChosenApplicationWithTheFiles) {
    const auto entry = fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "applications" /
                       "wharfside-test-viewer.desktop";
    fs::create_directories(entry.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the entry is complete
    // on disk before the chooser looks for applications.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Test Viewer Of Folders\nExec=true %F\n";
    const auto a = fixture.file("a.txt");
    showFolder(fixture.root());
    browser->show();
    select({a});
    browser->perform("openWith");
    auto* chooser = browser->findChild<QDialog*>("folderBrowser.openWith");
    ASSERT_NE(chooser, nullptr);
    auto* list = chooser->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems("Test Viewer Of Folders", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    // Must come before accept(), which launches straight away: the launch is checked on the next
    // line without waiting.
    applications.setLaunchableFiles({entry});
    chooser->accept();
    ASSERT_EQ(applications.fileLaunches().size(), 1u);
    EXPECT_EQ(applications.fileLaunches()[0].id, entry.string());
    EXPECT_EQ(applications.fileLaunches()[0].targets, (std::vector<std::string>{a.string()}));
    // A launch also reports through onOpen, once for the whole selection.
    EXPECT_EQ(opened, 1);
    // The entry was written under XDG_DATA_HOME, so the test takes it away itself to keep it out
    // of later choosers.
    fs::remove(entry);
}

// The file manager's properties call, recorded.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    QStringList uris;
    int calls = 0;

  public slots:
    // The object is registered with ExportScriptableSlots, so without Q_SCRIPTABLE this slot would
    // not be reachable over the bus. The second argument is ignored.
    Q_SCRIPTABLE void ShowItemProperties(const QStringList& items, const QString&) {
        uris = items;
        ++calls;
    }
};

TEST_F(DockFolderActionsTest, GetInfoAsksTheFileManagerOverDBus) {
    // A bus of its own keeps the call away from any file manager in the user's session. Service
    // and client use separate connections, so the request really travels over it.
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection service = bus.connect("folders-service");
    RecordingFileManager recorder;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &recorder,
                                       QDBusConnection::ExportScriptableSlots));
    const DockFolderFileManager fileManager(bus.connect("folders-client"), 2000);
    // The fixture's actions have no file manager, so this test builds its own actions and browser
    // around one. Preview and program starter are left empty, as info needs neither.
    DockFolderBrowserActions withInfo({&applications, &files, &clipboard, &fileManager, nullptr, {}});
    DockFolderBrowser shown({&applications, &files, &withInfo});
    int openedHere = 0;
    shown.onOpen = [&] { ++openedHere; };
    // Quotes, a backslash and spaces show whether the path survives being turned into a URI.
    const auto odd = fixture.file("say \"hi\" \\ there.txt");
    shown.update({}, fixture.root(), {});
    ASSERT_TRUE(spinUntil([&] { return !shown.items().empty(); }));
    shown.show();
    shown.setSelection({{odd.string()}, {}, {}});

    // Nobody has the name yet: the failure sheet says so.
    shown.perform("info");
    ASSERT_TRUE(spinUntil([&] { return shown.findChild<QMessageBox*>("folderBrowser.failure") != nullptr; }));
    auto* failure = shown.findChild<QMessageBox*>("folderBrowser.failure");
    EXPECT_TRUE(failure->informativeText().startsWith("The file manager could not show information. "));
    failure->close();

    // The object was registered earlier but the well-known name is taken only now, which is why
    // the first request failed and the same one now succeeds.
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    shown.perform("info");
    // Waits for both sides: the recorder has the call, and the browser has heard of the success
    // and reported it through onOpen. The failed request did not count as an opening.
    ASSERT_TRUE(spinUntil([&] { return recorder.calls == 1 && openedHere == 1; }));
    // The file manager gets one fully encoded file URI: a space becomes %20, a quote %22 and the
    // backslash %5C.
    EXPECT_EQ(
        recorder.uris,
        QStringList{QUrl::fromLocalFile(QString::fromStdString(odd.string())).toString(QUrl::FullyEncoded)});
}

}  // namespace
}  // namespace wharfside

#include "DockFolderActionsTests.moc"
