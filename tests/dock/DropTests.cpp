/*
 * Tests what happens to dropped files: moved into a folder, opened with an application, or added
 * to a dock as items. The DockItemDropService tests use real temporary folders and scripted alert
 * answers, then check the disk, the log and the alerts. The DragAndDropHandler tests pass local
 * URLs or panel choices to a handler and inspect the model it fills. Some results arrive on a
 * later turn, so tests call settle before reading them. Holding the path service imitates a disk
 * that does not answer.
 */
#include <gtest/gtest.h>

#include "DockViewTestSupport.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/DragAndDropHandler.h"
#include "model/DockLayoutBounds.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::Folder;
using testing::read;
using testing::write;
namespace fs = std::filesystem;

// The number goes before the last extension only, so Archive.tar.gz becomes Archive.tar (1).gz,
// and a name without an extension gets it at the end. With (1) and (2) taken, a.txt goes on to
// (3). Photos and Report.pdf are free in the folder and still get (1): the plain name is not
// considered, as the function serves a clash that is already known.
TEST(DockItemDropService, KeepBothNamesCountUpBeforeTheExtension) {
    Folder folder;
    for (const char* name : {"a.txt", "a (1).txt", "a (2).txt"}) write(folder / name, "x");
    const std::string dest = folder.path().string();
    EXPECT_EQ(DockItemDropService::uniqueDestination("/elsewhere/a.txt", dest),
              (folder / "a (3).txt").string());
    EXPECT_EQ(DockItemDropService::uniqueDestination("/elsewhere/Archive.tar.gz", dest),
              (folder / "Archive.tar (1).gz").string());
    EXPECT_EQ(DockItemDropService::uniqueDestination("/elsewhere/Photos", dest),
              (folder / "Photos (1)").string());
    EXPECT_EQ(DockItemDropService::uniqueDestination("/elsewhere/Report.pdf", dest),
              (folder / "Report (1).pdf").string());
}

// Two separate folders, so looking at both sides tells a move from a copy or a refusal.
struct DropFixture {
    testing::ServicesFixture f;
    Folder source, target;
};

TEST(DockItemDropService, MovesFilesAndAsksOnEveryClash) {
    DropFixture d;
    for (const char* name : {"one.txt", "two.txt", "three.txt", "new.txt"}) write(d.source / name, name);
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) write(d.target / name, "old");
    // Answers are used up in order, one for each clash. new.txt and gone.txt raise no question,
    // which is why five paths lead to three alerts.
    d.f.alerts.answers = {1, 2, 0};  // Keep Both, Cancel, Replace
    platform::LogCapture log;
    // No settle is needed: while the paths are not held, the questions are answered and the files
    // moved before this call returns.
    d.f.itemDrops.transferFiles(
        {(d.source / "one.txt").string(), (d.source / "two.txt").string(), (d.source / "three.txt").string(),
         (d.source / "new.txt").string(), (d.source / "gone.txt").string()},
        d.target.path().string());
    ASSERT_EQ(d.f.alerts.shown.size(), 3u);
    // Replace and Keep Both are answers 0 and 1. Cancel, answer 2, is not part of the list given
    // here.
    EXPECT_EQ(d.f.alerts.shown[0],
              DockAlert::destructive(
                  "File Already Exists",
                  "A file named \"one.txt\" already exists at this location. What would you like to do?",
                  {"Replace", "Keep Both"}));
    EXPECT_EQ(read(d.target / "one (1).txt"), "one.txt");
    EXPECT_EQ(read(d.target / "one.txt"), "old");
    EXPECT_EQ(read(d.target / "two.txt"), "old") << "cancelled";
    EXPECT_TRUE(fs::exists(d.source / "two.txt"));
    EXPECT_EQ(read(d.target / "three.txt"), "three.txt") << "replaced, after Cancel for the one before";
    EXPECT_EQ(read(d.target / "new.txt"), "new.txt");
    EXPECT_FALSE(fs::exists(d.source / "new.txt")) << "moved, not copied";
    // The three moved files are one, three and new. The cancelled two.txt counts neither as moved
    // nor as failed, so the one failure is the missing gone.txt.
    EXPECT_TRUE(log.mentions("Moved 3 file(s) to " + d.target.path().string(), "DockItemDrop"));
    EXPECT_TRUE(log.mentions("Failed to move 1 file(s)", "DockItemDrop"));
    for (const auto& entry : fs::directory_iterator(d.target.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no private names are left: " << entry.path();
}

TEST(DockItemDropService, AFailedReplaceKeepsTheExistingFile) {
    // A folder cannot be moved into itself: the move fails after the user chose Replace.
    DropFixture d;
    // inner already holds a Box, so the clash question comes up first and the move is refused only
    // after the answer.
    write(d.source / "Box" / "inner" / "Box" / "precious.txt", "precious");
    d.f.alerts.answers = {0};
    d.f.itemDrops.transferFiles({(d.source / "Box").string()}, (d.source / "Box" / "inner").string());
    ASSERT_EQ(d.f.alerts.shown.size(), 1u);
    EXPECT_EQ(read(d.source / "Box" / "inner" / "Box" / "precious.txt"), "precious");
    // Counting every entry catches a leftover whatever its name: the untouched Box alone gives 1.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(d.source / "Box" / "inner")) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing is left under a private name";
}

TEST(DockItemDropService, ReplaceWorksForNamesAsLongAsTheFileSystemAllows) {
    DropFixture d;
    // Common file systems on Linux allow 255 bytes for a name. At 250 only 5 are left, so a
    // temporary name made by adding a longer suffix to the original could not be created.
    const std::string name(250, 'n');
    write(d.source / name, "new");
    write(d.target / name, "old");
    d.f.alerts.answers = {0};
    d.f.itemDrops.transferFiles({(d.source / name).string()}, d.target.path().string());
    EXPECT_EQ(read(d.target / name), "new");
}

TEST(DockItemDropService, ReplacingAFolderWithAFileLeavesOnlyTheFile) {
    DropFixture d;
    write(d.source / "data", "file");
    // The clash is between a folder with content and a file, so replacing has to take away a whole
    // tree, not a single entry.
    write(d.target / "data" / "inside.txt", "old");
    d.f.alerts.answers = {0};
    d.f.itemDrops.transferFiles({(d.source / "data").string()}, d.target.path().string());
    EXPECT_EQ(read(d.target / "data"), "file");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(d.target.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(DockItemDropService, FailuresAreShownAsDropFailed) {
    DropFixture d;
    // The four failing calls are, in order: a missing destination folder, a missing application
    // entry, a missing dropped file, and an existing target that is no application. The alerts are
    // expected in the same order.
    d.f.itemDrops.transferFiles({(d.source / "x").string()}, (d.target / "missing").string());
    // Three files but one alert: a missing application is reported once for the drop, not once per
    // file.
    d.f.itemDrops.openFiles({"/a", "/b", "/c"}, "/opt/gone/editor.desktop");
    write(d.source / "x.txt", "x");
    write(d.target / "plain.txt", "not an application");
    d.f.itemDrops.openFiles({"/nonexistent/wharfside-missing"}, (d.target / "plain.txt").string());
    d.f.itemDrops.openFiles({(d.source / "x.txt").string()}, (d.target / "plain.txt").string());
    EXPECT_TRUE(d.f.alerts.shown.empty()) << "shown on a later turn";
    d.f.settle();
    std::vector<std::string> texts;
    for (const auto& alert : d.f.alerts.shown) {
        EXPECT_EQ(alert.message, "Drop Failed");
        texts.push_back(alert.informativeText);
    }
    // The texts also pin down which check comes first. A missing application is reported ahead of
    // the dropped files, while a missing dropped file is reported ahead of a target that exists
    // but is no application.
    EXPECT_EQ(texts, (std::vector<std::string>{"Failed to move file: Destination folder does not exist.",
                                               "Failed to open file with editor.desktop.",
                                               "The dropped file could not be found.",
                                               "Failed to open file with plain.txt is no application."}));
    // Tested on the error value itself, since none of the calls above produces this kind.
    const DockItemDropError denied{DockItemDropError::Kind::permissionDenied, {}};
    EXPECT_EQ(denied.errorDescription(), "Permission denied. You may not have access to the destination.");
}

// Files dropped onto a folder item whose folder does not answer: nothing is moved on the main thread,
// and once the deadline passes the drop says why without holding the other docks; the files stay
// where they were.
TEST(DockItemDropService, ADropOntoAFolderThatDoesNotAnswerSaysSoAndMovesNothing) {
    DropFixture d;
    write(d.source / "a.txt", "a");
    // Has to come before the calls, or their path questions would be answered at once. Each call
    // then leaves one question open, which gives the count of 2.
    d.f.paths.setHeld(true);
    d.f.itemDrops.transferFiles({(d.source / "a.txt").string()}, d.target.path().string());
    d.f.itemDrops.openFiles({(d.source / "a.txt").string()}, (d.target / "editor.desktop").string());
    EXPECT_EQ(d.f.paths.heldCount(), 2u);
    // Lets the open questions lapse instead of answering them; settle then runs the work that
    // shows the alerts.
    d.f.paths.passDeadline();
    d.f.settle();
    ASSERT_EQ(d.f.alerts.shown.size(), 2u);
    // shown collects blocking questions as well as presented alerts, presented only the latter.
    // Equal counts therefore mean that neither alert blocked.
    EXPECT_EQ(d.f.alerts.presented.size(), 2u) << "said without holding the other docks";
    const std::string notAnswering =
        DockItemDropError{DockItemDropError::Kind::notResponding, {}}.errorDescription();
    for (const auto& alert : d.f.alerts.shown) {
        EXPECT_EQ(alert.message, "Drop Failed");
        EXPECT_EQ(alert.informativeText, notAnswering);
    }
    EXPECT_TRUE(fs::exists(d.source / "a.txt"));
    EXPECT_FALSE(fs::exists(d.target / "a.txt"));
}

// "Keep Both" looks for a free name on the folder's disk away from the main thread too: a disk that
// stopped answering while the question was up gives the drop up with a word, the file unmoved.
TEST(DockItemDropService, KeepBothOnADiskThatStoppedAnsweringMeanwhileMovesNothing) {
    DropFixture d;
    write(d.source / "a.txt", "new");
    write(d.target / "a.txt", "old");
    d.f.alerts.answers = {1};  // Keep Both
    d.f.paths.setHeld(true);
    d.f.itemDrops.transferFiles({(d.source / "a.txt").string()}, d.target.path().string());
    // The folder and the clash answer; then the disk stops.
    for (int question = 0; question < 2; ++question) {
        // Each round answers what is open now, and settle lets the transfer go on to its next
        // question. After two rounds the clash has been answered with Keep Both, and the question
        // for a free name is the one left open.
        d.f.paths.answerHeld();
        d.f.settle();
    }
    ASSERT_EQ(d.f.alerts.shown.size(), 1u) << "the clash was asked";
    EXPECT_EQ(d.f.paths.heldCount(), 1u) << "the free name is asked, not looked for";
    d.f.paths.passDeadline();
    d.f.settle();
    // The clash question is in shown but not here, so the first presented alert is the one about
    // the disk.
    ASSERT_EQ(d.f.alerts.presented.size(), 1u);
    const DockItemDropError notAnswering{DockItemDropError::Kind::notResponding, {}};
    EXPECT_EQ(d.f.alerts.presented[0].informativeText, notAnswering.errorDescription());
    EXPECT_EQ(read(d.source / "a.txt"), "new");
    EXPECT_FALSE(fs::exists(d.target / "a (1).txt"));
}

struct HandlerFixture {
    HandlerFixture() : state(testing::makeViewDockState()), model(std::vector<DockElement>{}) {
        handler = std::make_unique<DragAndDropHandler>(model, state.get(), f.context);
    }
    // A drop may finish on a later turn, so this settles before returning and callers can read the
    // model and the alerts straight away.
    void drop(const fs::path& path) {
        handler->loadURL({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        f.settle();
    }
    // The handler is built from this context, the model and a plain pointer to the state. It is
    // declared last, and so destroyed before all of them.
    testing::ServicesFixture f;
    Folder files;
    std::unique_ptr<DockState> state;
    DockItemsModel model;
    std::unique_ptr<DragAndDropHandler> handler;
};

// A dock takes dropped and chosen files up to the layout's bound: a drop past it says so once, the
// add panel adds what fits and says how many were left out.
TEST(DragAndDropHandler, AFullDockTakesNoDropAndThePanelAddsWhatFits) {
    HandlerFixture h;
    std::vector<DockElement> elements;
    // The condition i + 1 < bound makes one element fewer than the bound: 255 for the 256 named in
    // the message below. That leaves a single place for three chosen files.
    for (std::size_t i = 0; i + 1 < kMaximumElementsPerDock; ++i)
        elements.emplace_back(DockItem("Kept", "/kept/" + std::to_string(i), DockItemType::application));
    h.model.setElements(std::move(elements));
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back((h.files / ("file" + std::to_string(i) + ".txt")).string());
        write(paths.back(), "x");
    }
    h.f.alerts.chosenItems = paths;
    // The panel adds its choices before it returns, so unlike loadURL it needs no settle.
    h.handler->showAddItemsPanel();
    ASSERT_EQ(h.model.elements().size(), kMaximumElementsPerDock);
    // The order of choice decides who gets in: the first file takes the last place, and 3 - 1 = 2
    // are left out.
    EXPECT_EQ(h.model.items().back().path, paths[0]);
    ASSERT_EQ(h.f.alerts.shown.size(), 1u);
    EXPECT_EQ(h.f.alerts.shown[0].informativeText,
              "Added 1 of 3 items to \"" + h.state->customName() +
                  "\": a dock holds at most 256 items and widgets, so 2 were left out.");

    h.f.alerts.shown.clear();
    // Relies on the panel part above having filled the last place; with one place free the first
    // URL would still fit.
    h.handler->loadURL({QUrl::fromLocalFile(QString::fromStdString(paths[1])),
                        QUrl::fromLocalFile(QString::fromStdString(paths[2]))});
    h.f.settle();
    EXPECT_EQ(h.model.elements().size(), kMaximumElementsPerDock);
    ASSERT_EQ(h.f.alerts.shown.size(), 1u) << "one drop, one sentence";
    EXPECT_EQ(h.f.alerts.shown[0].informativeText, elementBoundSentence(h.state->customName()));
}

TEST(DragAndDropHandler, DroppedFilesBecomeItemsOfTheirKind) {
    HandlerFixture h;
    testing::writeApplicationEntry(h.files / "tools.desktop", "Tools");
    write(h.files / "notes.txt", "x");
    fs::create_directories(h.files / "Projects");
    // Dropped last on purpose of the check below: a link counts as a duplicate only once its
    // target is an item. The alert then names the target, not shortcut.desktop.
    fs::create_symlink(h.files / "tools.desktop", h.files / "shortcut.desktop");
    h.drop(h.files / "tools.desktop");
    h.drop(h.files / "notes.txt");
    h.drop(h.files / "Projects");

    const auto items = h.model.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Tools");
    // The id is the entry's file name without .desktop, while the name comes from inside the
    // entry, hence tools beside Tools.
    EXPECT_EQ(items[0].bundleID, "tools");
    EXPECT_EQ(items[0].type, DockItemType::application);
    EXPECT_EQ(items[1].name, "notes.txt");
    // A plain file is stored with the application type too. In these items the missing bundleID is
    // what tells it from a real application.
    EXPECT_EQ(items[1].type, DockItemType::application);
    EXPECT_FALSE(items[1].bundleID);
    EXPECT_EQ(items[2].type, DockItemType::folder);
    EXPECT_EQ(items[2].folderBrowser, FolderBrowserSettings{});
    EXPECT_FALSE(items[2].networkURL);
    for (const auto& item : items) EXPECT_TRUE(item.icon && !item.icon->isNull());

    h.drop(h.files / "shortcut.desktop");
    ASSERT_EQ(h.f.alerts.shown.size(), 1u) << "the link leads to the application already in the dock";
    EXPECT_EQ(h.f.alerts.shown[0], (DockAlert{"Drop Failed",
                                              "tools.desktop is already in this dock.",
                                              {"OK"},
                                              DockAlert::Style::informational}));
    EXPECT_EQ(h.model.items().size(), 3u);

    // The duplicate's alert is still in the list, so the new one is read with back().
    h.drop(h.files / "vanished.txt");
    EXPECT_EQ(h.f.alerts.shown.back().informativeText, "File does not exist: vanished.txt");
}

TEST(DragAndDropHandler, ABrokenLinkFindsTheInstalledApplicationOfItsName) {
    HandlerFixture h;
    Folder data;
    // The old value is put back before the expectation, so the environment is restored whether or
    // not the check holds. A variable that was unset comes back empty, which the XDG rules treat
    // like unset.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    testing::writeApplicationEntry(data / "applications" / "Tools.desktop", "Tools");
    // The link's target does not exist, so following it leads nowhere. What remains is the link's
    // own file name, which is looked up under applications in the data folder.
    fs::create_symlink(h.files / "nowhere", h.files / "Tools.desktop");
    const auto resolved = h.handler->resolveDroppedURL((h.files / "Tools.desktop").string());
    qputenv("XDG_DATA_HOME", before);
    EXPECT_EQ(resolved, (data / "applications" / "Tools.desktop").string());
}

TEST(DragAndDropHandler, TheAddPanelSkipsMissingFilesAndDuplicatesQuietly) {
    HandlerFixture h;
    write(h.files / "a.txt", "a");
    write(h.files / "b.txt", "b");
    h.drop(h.files / "a.txt");
    fs::create_symlink(h.files / "b.txt", h.files / "b-link.txt");
    // One file already in the dock, one missing, and two paths that lead to b.txt: 1 item before
    // plus 2 added gives 3.
    h.f.alerts.chosenItems = {(h.files / "a.txt").string(), (h.files / "gone.txt").string(),
                              (h.files / "b-link.txt").string(), (h.files / "b.txt").string()};
    platform::LogCapture log;
    h.handler->showAddItemsPanel();
    EXPECT_EQ(h.f.alerts.itemRequests,
              std::vector<std::string>{"Select applications, folders, or files to add to the dock"});
    const auto items = h.model.items();
    ASSERT_EQ(items.size(), 3u) << "both names of b are added: duplicates count only against the dock before";
    EXPECT_EQ(items[1].path, (h.files / "b.txt").string());
    EXPECT_EQ(items[2].path, (h.files / "b.txt").string());
    // A drop of a duplicate or a missing file raises an alert; the panel only writes to the log.
    EXPECT_TRUE(h.f.alerts.shown.empty());
    EXPECT_TRUE(log.mentions("Skipping duplicate: a.txt", "ADD-DIALOG"));
    EXPECT_TRUE(log.mentions("Skipping missing file: gone.txt", "ADD-DIALOG"));
    EXPECT_TRUE(log.mentions("Final item count: 3", "ADD-DIALOG"));

    // An empty choice is how a cancelled panel looks to the handler.
    h.f.alerts.chosenItems.clear();
    h.handler->showAddItemsPanel();
    EXPECT_EQ(h.model.items().size(), 3u) << "cancelling changes nothing";
}

TEST(DragAndDropHandler, ADropSyncsWithTheDelegateWhileTheDockHasAWindow) {
    HandlerFixture h;
    testing::FakeAppDelegate delegate{h.f.context};
    auto shared = std::make_shared<DockItemsModel>(std::vector<DockElement>{});
    // The delegate gets a model of its own for the same id, and it stays empty. That is why the
    // log reports 0 items for dockData although the handler's model has just gained one.
    delegate.models[h.state->id()] = shared;
    auto window = std::make_shared<testing::FakeDockStateWindow>();
    // The local variable keeps the window alive through the drop, whatever the state itself holds
    // on to.
    h.state->window = window;
    write(h.files / "a.txt", "a");
    platform::LogCapture log;
    h.drop(h.files / "a.txt");
    const std::string id = h.state->id().toString();
    EXPECT_TRUE(log.mentions("Dock ID: " + id, "DROP"));
    EXPECT_TRUE(log.mentions("Dock Color: #333333FF", "DROP"));
    EXPECT_TRUE(log.mentions("Item Added: a.txt at " + (h.files / "a.txt").string(), "DROP"));
    EXPECT_TRUE(log.mentions("Starting sync for dock " + id, "DROP-SYNC"));
    EXPECT_TRUE(log.mentions("dockData[" + id + "] now has 0 items", "DROP-VERIFY"));
    ASSERT_EQ(delegate.updatedData.size(), 1u);
    // The update carries the handler's model, the one with the new item, not the delegate's empty
    // one.
    EXPECT_EQ(delegate.updatedData[0].second, &h.model);
}

}  // namespace
}  // namespace wharfside
