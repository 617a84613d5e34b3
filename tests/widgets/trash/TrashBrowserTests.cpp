/*
 * Tests the trash browser on real files in a temporary trash, from its model through the view up
 * to the window. An action starts with a call on the model or a click on a widget, runs while
 * isLoading is set, and ends in the model's list and error message, which the view turns into
 * rows, an empty state or an alert. BrowserFixture's settle starts an action and waits for that
 * end. Most results are checked in more than one place, among the model's list, the stored records
 * and the folder, because an action has to keep these in step.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <filesystem>
#include <set>
#include <string>

#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "platform/UserDefaults.h"
#include "widgets/trash/TrashBrowserView.h"
#include "widgets/trash/TrashBrowserViewModel.h"
#include "widgets/trash/TrashBrowserWindowController.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kBrowserWait = 20000;

struct BrowserFixture {
    // files and records are built from f and the model points to both, so f comes first and the
    // model last. Destruction runs the other way round, and the model goes before what it points
    // to.
    TrashFolders f;
    StubbornTrash files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    TrashBrowserViewModel model{&files, &records};

    // Moves a file of the files folder into the trash, with its record.
    TrashedFileMetadata trash(const std::string& name) {
        // The move alone stores nothing; the record it returns has to be added to the document in
        // a second step.
        const TrashedFileMetadata record = files.moveToTrash(f.write(name));
        records.update([&](TrashMetadata& document) { document.files.push_back(record); });
        return record;
    }
    // Works for actions that set isLoading before they return; with a later start the wait would
    // end at once on the old state. A failed ASSERT_TRUE leaves just this method, so the calling
    // test still goes on to its own checks.
    void settle(const std::function<void()>& action) {
        action();
        ASSERT_TRUE(spinUntil([&] { return !model.isLoading(); }, kBrowserWait));
    }
    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        for (const auto& record : model.files()) names.push_back(record.fileName);
        return names;
    }
    std::vector<TrashedFileMetadata> storedRecords() const {
        const auto document = records.loadMetadata();
        return document ? document->files : std::vector<TrashedFileMetadata>{};
    }
};

// isVisibleTo asks whether the label would be seen if the widget itself were shown. Labels on a
// hidden page do not count, and a view that was never shown can still be checked. The text has to
// match as a whole.
bool showsText(const QWidget& widget, const QString& text) {
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(&widget)) return true;
    return false;
}

TEST(TrashBrowser, ListsTheEntriesNewestFirstAndShowsTheEmptyStateWithoutARecordsFile) {
    BrowserFixture b;
    TrashBrowserView view(b.model);
    view.resize(800, 600);
    view.show();  // showing loads
    ASSERT_TRUE(spinUntil([&] { return !b.model.isLoading(); }, kBrowserWait));
    // Loading an empty trash must not create a records file as a side effect.
    EXPECT_FALSE(fs::exists(b.records.fileURL()));
    EXPECT_EQ(view.content(), TrashBrowserView::Content::empty);
    EXPECT_TRUE(showsText(view, "Trash is Empty"));
    EXPECT_TRUE(showsText(view, "Files you delete will appear here"));
    EXPECT_FALSE(view.emptyButton()->isEnabled());
    EXPECT_TRUE(view.refreshButton()->isEnabled());
    EXPECT_FALSE(b.model.errorMessage());

    // Out of date order in the file; "b" and "c" share a date and keep the file's order.
    const Date base = b.f.clock.now();
    b.records.update([&](TrashMetadata& document) {
        for (const auto& [name, offset] : std::vector<std::pair<std::string, double>>{
                 {"a", 0}, {"b", 60}, {"d", -60}, {"c", 60}, {"e", 120}}) {
            // The record's trashedFileName is the plain name of this file, so record and folder
            // entry belong together without an id in the name.
            platform::writeFileAtomically(b.files.trashFolderURL() / name, "x", 0644);
            TrashedFileMetadata record;
            record.id = Uuid::generate();
            record.fileName = name;
            record.trashedFileName = name;
            record.originalPath = "/tmp/" + name;
            record.trashedDate = base.addingSeconds(offset);
            record.fileSize = 2048;
            document.files.push_back(record);
        }
    });
    b.settle([&] { view.refreshButton()->click(); });
    // By offset: e at 120 seconds, then b and c at 60, a at 0 and d at -60. b stays before c
    // because equal dates keep the order of the file, which takes a stable sort.
    EXPECT_EQ(b.listedNames(), (std::vector<std::string>{"e", "b", "c", "a", "d"}));
    ASSERT_EQ(view.content(), TrashBrowserView::Content::list);
    ASSERT_EQ(view.rows().size(), 5u);
    EXPECT_EQ(view.rows()[1]->file().fileName, "b");
    // The expected text comes from the same locale call, since the separators and units of a size
    // differ between locales.
    EXPECT_EQ(view.rows()[0]->sizeText(), QLocale().formattedDataSize(2048));
    EXPECT_TRUE(view.emptyButton()->isEnabled());
}

TEST(TrashBrowser, RestoringPutsTheFileBackAndAFailedRestoreKeepsItListedAndRecorded) {
    BrowserFixture b;
    const TrashedFileMetadata kept = b.trash("kept.txt");
    const fs::path folder = b.f.files / "gone";
    fs::create_directories(folder);
    const TrashedFileMetadata stranded = b.files.moveToTrash(b.f.write("gone/stranded.txt"));
    b.records.update([&](TrashMetadata& document) { document.files.push_back(stranded); });
    // The only file in the folder has moved to the trash, so it is empty and can be removed. The
    // restore then has no directory to return the file to, and it must fail instead of making one.
    fs::remove(folder);
    TrashBrowserView view(b.model);
    b.settle([&] { b.model.loadFiles(); });

    b.settle([&] { b.model.restoreFile(stranded.id); });
    ASSERT_TRUE(b.model.errorMessage());
    EXPECT_EQ(*b.model.errorMessage(),
              "Failed to restore file: Original directory no longer exists: " + folder.string());
    // The failed restore changes nothing: both entries stay in the list, in the records and, for
    // the stranded one, in the folder.
    EXPECT_EQ(b.listedNames().size(), 2u);
    EXPECT_EQ(b.storedRecords().size(), 2u);
    EXPECT_TRUE(fs::exists(b.files.trashFolderURL() / stranded.trashedFileName));
    // The alert says it; dismissing it clears the message.
    ASSERT_TRUE(view.errorAlert());
    EXPECT_EQ(view.errorAlert()->windowTitle(), "Error");
    EXPECT_EQ(view.errorAlert()->text().toStdString(), *b.model.errorMessage());
    view.errorAlert()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(b.model.errorMessage());

    // The row's "Restore" puts the file back and its record goes.
    TrashFileRow* row = nullptr;
    // The row is looked up by id, so the test does not depend on the order of two files trashed
    // one right after the other.
    for (TrashFileRow* candidate : view.rows())
        if (candidate->file().id == kept.id) row = candidate;
    ASSERT_TRUE(row);
    // Made without a parent, so the menu belongs to the test and the unique_ptr deletes it. Action
    // 0 restores and action 1 deletes for good.
    std::unique_ptr<QMenu> menu(row->makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Delete Permanently");
    b.settle([&] { menu->actions()[0]->trigger(); });
    // "contents" is what write puts into a file when it is given no text.
    EXPECT_EQ(TrashFolders::read(b.f.files / "kept.txt"), "contents");
    EXPECT_EQ(b.listedNames(), std::vector<std::string>{"stranded.txt"});
    EXPECT_EQ(b.storedRecords().size(), 1u);
    EXPECT_FALSE(b.model.errorMessage());

    // An id no longer listed touches nothing.
    b.model.restoreFile(kept.id);
    EXPECT_EQ(b.model.errorMessage(), std::optional<std::string>("File not found"));
    // This refusal starts no work: the message is there as soon as the call returns, which is why
    // no settle is needed.
    EXPECT_FALSE(b.model.isLoading());
}

TEST(TrashBrowser, DeletingRemovesOnlyTheRecordActedOnAndAsksNothing) {
    BrowserFixture b;
    const TrashedFileMetadata first = b.trash("first.txt");
    TrashedFileMetadata second = b.files.moveToTrash(b.f.write("second.txt"));
    // With a shared id, a deletion that looked records up by id alone could hit both or the wrong
    // one. The name in the trash folder still tells them apart.
    second.id = first.id;  // two records of one id
    b.records.update([&](TrashMetadata& document) { document.files.push_back(second); });
    TrashBrowserView view(b.model);
    b.settle([&] { b.model.loadFiles(); });
    ASSERT_EQ(view.rows().size(), 2u);
    // Both records are copied before the deletion, since the rows may be replaced when the list
    // changes.
    const TrashedFileMetadata actedOn = view.rows()[0]->file();
    const TrashedFileMetadata other = view.rows()[1]->file();

    std::unique_ptr<QMenu> menu(view.rows()[0]->makeContextMenu(nullptr));
    b.settle([&] { menu->actions()[1]->trigger(); });
    // Deleting a single entry from its menu opens no question, unlike emptying the whole trash.
    EXPECT_FALSE(view.emptyConfirmation());
    EXPECT_FALSE(fs::exists(b.files.trashFolderURL() / actedOn.trashedFileName));
    EXPECT_TRUE(fs::exists(b.files.trashFolderURL() / other.trashedFileName));
    ASSERT_EQ(b.storedRecords().size(), 1u);
    EXPECT_EQ(b.storedRecords()[0].trashedFileName, other.trashedFileName);
    EXPECT_EQ(b.listedNames(), std::vector<std::string>{other.fileName});
}

TEST(TrashBrowser, AnUnreadableRecordsFileIsReportedAndLeftAlone) {
    BrowserFixture b;
    platform::writeFileAtomically(b.records.fileURL(), "{ not json", 0644);
    b.settle([&] { b.model.loadFiles(); });
    ASSERT_TRUE(b.model.errorMessage());
    // rfind with position 0 tests whether the message starts with this text. The size check after
    // it makes sure that a reason follows.
    EXPECT_EQ(b.model.errorMessage()->rfind("Failed to load trash contents: ", 0), 0u)
        << *b.model.errorMessage();
    EXPECT_GT(b.model.errorMessage()->size(), std::string("Failed to load trash contents: ").size());
    EXPECT_TRUE(b.model.files().empty());
    // The text has to stay byte for byte. A load that wrote an empty document in its place would
    // lose whatever records could still be rescued from it.
    EXPECT_EQ(TrashFolders::read(b.records.fileURL()), "{ not json");
}

TEST(TrashBrowser, EmptyingAsksWithTheCountAndKeepsTheRecordsOfWhatStayed) {
    BrowserFixture b;
    b.trash("one.txt");
    const TrashedFileMetadata stays = b.trash("two.txt");
    b.trash("three.txt");
    TrashBrowserView view(b.model);
    b.settle([&] { b.model.loadFiles(); });

    // Cancel deletes nothing.
    view.emptyButton()->click();
    ASSERT_TRUE(view.emptyConfirmation());
    EXPECT_EQ(view.emptyConfirmation()->windowTitle(), "Empty Trash?");
    EXPECT_EQ(view.emptyConfirmation()->text(),
              "This will permanently delete 3 item(s). This action cannot be undone.");
    view.emptyConfirmation()->button(QMessageBox::Cancel)->click();
    // emptyConfirmation is null again once the question is answered, so the next click has to open
    // a new one.
    EXPECT_FALSE(view.emptyConfirmation());
    EXPECT_EQ(b.storedRecords().size(), 3u);

    // An entry that cannot be removed stays listed and recorded, and the failure says so.
    b.files.kept = {stays.trashedFileName};
    // This click just opens the question and starts no disk work, so it does not go through
    // settle. The click on "Empty Trash" below does.
    view.emptyButton()->click();
    QAbstractButton* empty = nullptr;
    // "Empty Trash" is searched for by its text among the buttons of the question, whereas
    // "Cancel" could be fetched as a standard button.
    for (QAbstractButton* button : view.emptyConfirmation()->buttons())
        if (button->text() == "Empty Trash") empty = button;
    ASSERT_TRUE(empty);
    b.settle([&] { empty->click(); });
    ASSERT_TRUE(b.model.errorMessage());
    EXPECT_EQ(b.model.errorMessage()->rfind(
                  "Failed to empty trash: 'two.txt' could not be removed from Wharfside Trash.", 0),
              0u)
        << *b.model.errorMessage();
    EXPECT_EQ(b.listedNames(), std::vector<std::string>{"two.txt"});
    ASSERT_EQ(b.storedRecords().size(), 1u);
    EXPECT_EQ(b.storedRecords()[0].id, stays.id);
    // Cleared so that a message found after the next emptying can only have come from that one.
    b.model.clearErrorMessage();

    // Then everything goes.
    b.files.kept.clear();
    ::testing::internal::CaptureStdout();
    // Calling the model directly passes over the question, which the view asks. Just two.txt is
    // left by now, so the console line speaks of 1 file.
    b.settle([&] { b.model.emptyTrash(); });
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("[TrashBrowserViewModel] Emptied trash: deleted 1 files"), std::string::npos)
        << output;
    EXPECT_TRUE(b.model.files().empty());
    EXPECT_FALSE(b.model.errorMessage());
    EXPECT_TRUE(b.storedRecords().empty());
    EXPECT_TRUE(fs::is_empty(b.files.trashFolderURL()));
}

TEST(TrashBrowser, TheWindowIsMadeOnceAndShowingItAgainReloads) {
    BrowserFixture b;
    platform::UserDefaults defaults(b.f.root / "defaults.json");
    b.trash("shown.txt");
    {
        // The inner block ends this controller before the second one is made, so the second has
        // nothing but the stored defaults to take its frame from.
        TrashBrowserWindowController controller(&b.files, &b.records, defaults);
        QWidget* window = controller.window();
        EXPECT_EQ(window->windowTitle(), "Wharfside Trash");
        EXPECT_EQ(window->size(), QSize(800, 600));
        EXPECT_EQ(window->minimumSize(), QSize(600, 400));
        controller.showWindow();
        // Waits for the row as well as for the end of loading, since isLoading alone could be
        // false before the first load has begun.
        ASSERT_TRUE(spinUntil(
            [&] { return !controller.viewModel().isLoading() && controller.view().rows().size() == 1; },
            kBrowserWait));
        // This file enters the trash while the window is already open. The second showWindow has
        // to load again for its row to appear.
        b.trash("later.txt");
        controller.showWindow();
        ASSERT_TRUE(spinUntil([&] { return controller.view().rows().size() == 2; }, kBrowserWait));
        EXPECT_TRUE(window->isVisible());
        // Moving the window changes its frame. The frame is stored some time later, hence the wait
        // for the key to appear in the defaults.
        window->move(window->pos() + QPoint(15, 10));
        ASSERT_TRUE(spinUntil([&] { return defaults.contains("TrashBrowserWindow"); }, kBrowserWait));
    }
    // A new window takes the kept frame.
    TrashBrowserWindowController again(&b.files, &b.records, defaults);
    EXPECT_EQ(again.window()->size(), QSize(800, 600));
}

TEST(TrashBrowser, ANameWithALineBreakShowsAsOneLineAndDotNamedFilesAreListed) {
    BrowserFixture b;
    // The folder's name has a line break too, so the line with the original path is put to the
    // test as well as the file name.
    fs::create_directories(b.f.files / "sub\nfolder");
    // A second line that would pass for the row's original place.
    const TrashedFileMetadata crafted = b.trash("sub\nfolder/invoice.pdf\n\u2215home\u2215you\u2215bank.pdf");
    b.trash(".hidden-notes");
    TrashBrowserView view(b.model);
    b.settle([&] { b.model.loadFiles(); });
    const std::vector<std::string> listed = b.listedNames();
    // Compared as sets, because the order of the two entries is not the matter here.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{".hidden-notes", crafted.fileName}));
    TrashFileRow* row = nullptr;
    for (TrashFileRow* candidate : view.rows())
        if (candidate->file().id == crafted.id) row = candidate;
    ASSERT_TRUE(row);
    // The break shows as the two characters backslash and n. U+2215 only looks like a slash; it is
    // an ordinary character in a file name and stays as it is.
    EXPECT_TRUE(showsText(*row, "invoice.pdf\\n\u2215home\u2215you\u2215bank.pdf"));
    EXPECT_TRUE(showsText(*row, QString::fromStdString((b.f.files / "sub\\nfolder").string()) +
                                    "/invoice.pdf\\n\u2215home\u2215you\u2215bank.pdf"));
    // Goes through all the labels of the row, so one added later is held to the same rule.
    for (const QLabel* label : row->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains('\n')) << label->text().toStdString();
}

TEST(TrashBrowser, RowIconsFollowTheMimeType) {
    // A known type has its slash turned into a dash, as in text/plain to text-plain. Doing the
    // same to no/such-type would give a name with no icon behind it, so unknown and absent types
    // share the generic one.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::string("text/plain"), "text-plain"},
        {std::string("image/png"), "image-png"},
        {std::string("no/such-type"), "application-octet-stream"},
        {std::nullopt, "application-octet-stream"}};
    for (const auto& [type, icon] : cases)
        EXPECT_EQ(trashFileTypeIconName(type), icon) << type.value_or("none");
}

}  // namespace
}  // namespace wharfside::testing
