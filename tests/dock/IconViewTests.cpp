#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

#include "../support/FixturePaths.h"
#include "../support/Spin.h"
#include "DockViewTestSupport.h"
#include "MagnificationTestSupport.h"
#include "dock/context/ItemIcons.h"
#include "dock/items/AppWindowToggleService.h"
#include "dock/items/DockItemsModel.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/IconMetrics.h"
#include "dock/views/IconPicker.h"
#include "dock/views/IconView.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::Folder;
using testing::pumpEvents;

// One item view on stand-in services, with the dock's model registered at a recording delegate.
struct IconFixture {
    // The model is registered under the state's id, because changes to the item look the dock up
    // by that id. The removal callback captures this, so a fixture has to stay where it was built.
    explicit IconFixture(DockItem shown) : state(testing::makeViewDockState()) {
        state->setIconSize(64);
        model = std::make_shared<DockItemsModel>(std::vector<DockElement>{shown});
        delegate.models[state->id()] = model;
        view = std::make_unique<IconView>(
            shown, *state, [this] { ++removals; }, f.context);
    }

    // An installed application whose entry lives in the test's folder.
    DockItem installedApplication(const std::string& id) {
        const auto file = folder / (id + ".desktop");
        testing::writeApplicationEntry(file, id);
        platform::InstalledApplication installed;
        installed.id = id + ".desktop";
        installed.name = id;
        installed.file = file;
        f.applications.setInstalled({installed});
        f.applications.setLaunchableFiles({file});
        return DockItem(id, file.string(), DockItemType::application, id);
    }

    // Shows an installed editor's item instead.
    DockItem showEditor() {
        // Replaces only the view: the model keeps the item the fixture was built with, and the new
        // removal callback is empty, so removals no longer counts.
        const DockItem app = installedApplication("org.example.Editor");
        view = std::make_unique<IconView>(
            app, *state, [] {}, f.context);
        return app;
    }
    void runEditor(int pid) {
        platform::RunningApplication running;
        running.pid = pid;
        // Has to equal the installed id, ending included, for the item to be recognised as
        // running.
        running.desktopId = "org.example.Editor.desktop";
        f.applications.startRunning(running);
    }

    // The order of these members matters. The delegate is built from the services' context, and
    // the view, declared after the state and services it refers to, is destroyed before them.
    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    Folder folder;
    std::unique_ptr<DockState> state;
    std::shared_ptr<DockItemsModel> model;
    std::unique_ptr<IconView> view;
    // How often the first view asked for its item to be removed.
    int removals = 0;
};

TEST(IconView, ClickingAStoppedApplicationLaunchesAndBouncesUntilItRuns) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    // The fixture's own item points at a missing file and only fills the constructor; the editor
    // is what gets clicked.
    const DockItem app = c.showEditor();

    c.view->openItem();
    ASSERT_EQ(c.f.applications.fileLaunches().size(), 1u);
    EXPECT_EQ(c.f.applications.fileLaunches()[0].id, app.path);
    EXPECT_TRUE(c.view->isLaunching());
    EXPECT_TRUE(c.view->isBouncing());
    // The first bounce of a 64-point icon is 64 x 0.35 = 22.4 points high.
    EXPECT_DOUBLE_EQ(c.view->bounceOffset(), 22.4);

    c.view->openItem();
    EXPECT_EQ(c.f.applications.fileLaunches().size(), 1u) << "a second click while launching does nothing";

    // Up 0.18 s, down 0.153 s, a pause of 0.05 s: the next bounce is lower.
    c.f.scheduler.advance(0.18);
    EXPECT_DOUBLE_EQ(c.view->bounceOffset(), 0);
    // Fall and pause bring the clock to 0.383 s, where the second bounce starts at 22.4 - 2.688 =
    // 19.712.
    c.f.scheduler.advance(0.153 + 0.05);
    EXPECT_NEAR(c.view->bounceOffset(), 19.712, 1e-9);

    c.runEditor(4242);
    c.f.scheduler.advance(0.117);  // to 0.5 s: the check that finds it
    // Finding the process does not end the launch at once; the state is cleared within the next
    // 0.1 s.
    EXPECT_TRUE(c.view->isLaunching());
    c.f.scheduler.advance(0.1);
    EXPECT_FALSE(c.view->isLaunching());
    EXPECT_FALSE(c.view->isBouncing());
    c.f.scheduler.advance(1.0);
    EXPECT_DOUBLE_EQ(c.view->bounceOffset(), 0) << "the bounce chain ended";
}

TEST(IconView, ClickingARunningApplicationActivatesItWithoutBouncing) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    const DockItem app = c.showEditor();
    // The process exists before the click, so the click takes the activation route: no file
    // launch, no bounce, and a launching state that lasts only briefly.
    c.runEditor(77);

    c.view->openItem();
    EXPECT_EQ(c.f.applications.activated(), std::vector<int>{77});
    EXPECT_TRUE(c.f.applications.fileLaunches().empty());
    EXPECT_FALSE(c.view->isBouncing());
    c.f.scheduler.advance(0.1);
    EXPECT_FALSE(c.view->isLaunching());
}

TEST(IconView, AFileThatIsNoApplicationFailsToLaunchAndBouncesToTheLimit) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    // The file exists, which keeps this off the missing-item route; it just is no application
    // entry.
    testing::write(c.folder / "notes.txt", "x");
    c.view = std::make_unique<IconView>(
        DockItem("notes.txt", (c.folder / "notes.txt").string(), DockItemType::application), *c.state, [] {},
        c.f.context);
    c.view->openItem();
    c.f.settle();
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(c.f.alerts.shown[0],
              (DockAlert{"Failed to Launch",
                         "Could not open 'notes.txt'. The file may be corrupted or incompatible.",
                         {"OK"},
                         DockAlert::Style::warning}));
    // The alert does not stop the bounce, since no process ever appears to end it. It is still
    // running after 19 s and has given up 1.5 s later.
    EXPECT_TRUE(c.view->isBouncing());
    c.f.scheduler.advance(19.0);
    EXPECT_TRUE(c.view->isBouncing());
    c.f.scheduler.advance(1.5);
    EXPECT_FALSE(c.view->isBouncing());
    EXPECT_FALSE(c.view->isLaunching());
}

// The launcher's reason, which the log has, is the alert's too.
TEST(IconView, AnApplicationThatCannotStartSaysWhy) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    c.showEditor();
    c.f.applications.setFileLauncher([](const std::filesystem::path&,
                                        const std::vector<std::string>&) -> std::vector<int> {
        throw platform::LaunchError(platform::LaunchError::Code::invalidCommand,
                                    "The Exec line of org.example.Editor.desktop cannot be used: its program "
                                    "comes from a field code\u202e");
    });
    c.view->openItem();
    c.f.settle();
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(
        c.f.alerts.shown[0].informativeText,
        "Could not open 'org.example.Editor'. The Exec line of org.example.Editor.desktop cannot be used: "
        "its program comes from a field code\\u202e.");
}

TEST(IconView, AMissingItemOffersRemovalOrANewLocation) {
    const DockItem gone("Gone Editor", "/nonexistent/gone.desktop", DockItemType::application, "gone");
    IconFixture c(gone);
    // Answers are button indexes: 0 presses "Remove from Dock", 1 in the second half presses
    // "Choose Location".
    c.f.alerts.answers = {0};
    c.view->openItem();
    EXPECT_FALSE(c.view->isLaunching()) << "cleared at once on the missing-item route";
    c.f.settle();
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(c.f.alerts.shown[0],
              DockAlert::destructive("Application Not Found",
                                     "'Gone Editor' could not be found. It may have been moved or deleted.",
                                     {"Remove from Dock", "Choose Location"}));
    EXPECT_EQ(c.removals, 1);

    // The folder carries a custom name and a tint, to show that a new location replaces name and
    // path but leaves the user's own choices and the id alone.
    DockItem folder("Old Projects", "/nonexistent/projects", DockItemType::folder);
    folder.customVisibleName = "Mine";
    folder.iconTintColor = "#FF0000";
    IconFixture d(folder);
    // Writing a file inside creates the folder that the location prompt will return.
    testing::write(d.folder / "New Projects" / "a.txt", "x");
    d.f.alerts.answers = {1};
    d.f.alerts.location = (d.folder / "New Projects").string();
    platform::LogCapture log;
    d.view->openItem();
    d.f.settle();
    EXPECT_EQ(d.f.alerts.shown.at(0).message, "Folder Not Found");
    ASSERT_EQ(d.f.alerts.locationRequests.size(), 1u);
    EXPECT_EQ(d.f.alerts.locationRequests[0],
              std::make_pair(std::string("Locate Old Projects"), std::string("Choose")));
    ASSERT_EQ(d.delegate.updatedElements.size(), 1u);
    // The delegate receives the dock's whole element list; the moved folder is its only entry.
    const DockItem* moved = d.delegate.updatedElements[0].second.at(0).item();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, folder.id);
    EXPECT_EQ(moved->name, "New Projects");
    EXPECT_EQ(moved->path, (d.folder / "New Projects").string());
    EXPECT_EQ(moved->type, DockItemType::folder);
    EXPECT_EQ(moved->customVisibleName, "Mine");
    EXPECT_EQ(moved->iconTintColor, "#FF0000");
    EXPECT_TRUE(
        log.mentions("Updated item 'Old Projects' path to: " + moved->path + " (type: folder)", "Relocate"));
}

TEST(IconView, RelocatingAnApplicationToAFolderMakesAFolderItem) {
    DockItem app("Editor", "/gone/editor.desktop", DockItemType::application, "editor");
    // The application gets a chosen icon, a count and a running mark. The icon choice has to
    // survive the change of kind, while identifier, count and running mark belong to the old
    // application and have to go.
    app.customIconId = Uuid::generate();
    app.notificationCount = 5;
    app.isRunning = true;
    Folder place;
    // What lies at the new place is looked at first and handed in, so building the item is a
    // separate step from asking the disk.
    const DockItem folder = IconView::relocatedItem(app, place.path().string(), QImage(),
                                                    IconView::lookAtRelocation(place.path().string()));
    EXPECT_EQ(folder.type, DockItemType::folder);
    EXPECT_FALSE(folder.bundleID);
    EXPECT_EQ(folder.customIconId, app.customIconId);
    EXPECT_EQ(folder.notificationCount, 0);
    EXPECT_FALSE(folder.isRunning);

    testing::writeApplicationEntry(place / "viewer.desktop", "Viewer");
    const std::string entry = (place / "viewer.desktop").string();
    const DockItem viewer = IconView::relocatedItem(app, entry, QImage(), IconView::lookAtRelocation(entry));
    EXPECT_EQ(viewer.type, DockItemType::application);
    // The identifier is the entry's file name without its ending, "viewer", and not the name
    // "Viewer" written inside the entry.
    EXPECT_EQ(viewer.bundleID, "viewer");
}

TEST(IconView, RelocationWithoutTheDocksModelChangesNothing) {
    IconFixture c(DockItem("a", "/gone", DockItemType::application));
    // With no model under the dock's id there is no list to change, so the relocation is logged
    // and dropped.
    c.delegate.models.clear();
    platform::LogCapture log;
    c.view->relocateItem("/tmp");
    EXPECT_TRUE(log.mentions("Failed to get dock data for item relocation", "Relocate"));
    EXPECT_TRUE(c.delegate.updatedElements.empty());
}

TEST(IconView, FoldersOpenInTheBrowserOrWithTheOpener) {
    Folder place;
    DockItem folder("Projects", place.path().string(), DockItemType::folder);
    IconFixture c(folder);
    // Default settings show the folder in the dock's own browser, which is told which dock asked.
    c.view->openItem();
    ASSERT_EQ(c.f.browser.shown.size(), 1u);
    EXPECT_EQ(c.f.browser.shown[0].second, c.state->id());
    EXPECT_FALSE(c.view->isLaunching());

    // The other open mode hands the folder to an opener outside the dock. Here the launching state
    // lasts for a moment after the click, and 0.4 s later it is over.
    folder.folderBrowser.openMode = FolderBrowserSettings::OpenMode::finder;
    folder.folderOpenWithAppBundleID = "   ";
    IconFixture d(folder);
    EXPECT_EQ(d.view->effectiveFolderOpener(), d.f.services.appSettings->folderOpenerPreference())
        << "an opener of only spaces falls back to the application's";
    d.view->openItem();
    EXPECT_EQ(d.f.openedInFileManager.size(), 1u);
    EXPECT_TRUE(d.view->isLaunching());
    d.f.scheduler.advance(0.4);
    EXPECT_FALSE(d.view->isLaunching());
    EXPECT_TRUE(d.f.alerts.shown.empty());
}

// A click on an item whose path does not answer (a hung network share) waits on nothing: the path is
// asked away from the main thread, and once its deadline passes the click says so and the item can
// be clicked again, the other docks answering while it says so; a late answer then acts on nothing.
TEST(IconView, AClickOnAPathThatDoesNotAnswerSaysSoAndHoldsNothing) {
    Folder place;
    IconFixture c(DockItem("Share", place.path().string(), DockItemType::folder));
    // Gives the second fixture an application, so the loop covers both the folder's and the
    // application's click.
    const DockItem app = c.showEditor();
    IconFixture folder(DockItem("Share", place.path().string(), DockItemType::folder));
    for (IconFixture* fixture : {&folder, &c}) {
        IconFixture& f = *fixture;
        // Holds back every answer about a path. This has to be set before the click, or the path
        // would be answered at once.
        f.f.paths.setHeld(true);
        f.view->openItem();
        EXPECT_EQ(f.f.paths.heldCount(), 1u) << "the path is asked, not looked at";
        EXPECT_TRUE(f.f.alerts.shown.empty());
        EXPECT_TRUE(f.f.browser.shown.empty());
        EXPECT_TRUE(f.f.applications.fileLaunches().empty());
        f.view->openItem();
        // The count is that of questions asked, so a second click that queued another question
        // would show here.
        EXPECT_EQ(f.f.paths.askedCount(), 1) << "a second click while the first waits does nothing";

        // Stands for the deadline passing without an answer; settle then lets the view react to
        // it.
        f.f.paths.passDeadline();
        f.f.settle();
        ASSERT_EQ(f.f.alerts.shown.size(), 1u);
        EXPECT_EQ(f.f.alerts.shown[0].message,
                  &f == &folder ? "Folder Not Responding" : "Item Not Responding");
        EXPECT_EQ(f.f.alerts.presented.size(), 1u) << "said without holding the other docks";
        EXPECT_FALSE(f.view->isLaunching()) << "clickable again";
        EXPECT_FALSE(f.view->isBouncing());
        EXPECT_TRUE(f.f.browser.shown.empty());
        EXPECT_TRUE(f.f.applications.fileLaunches().empty());
    }
    (void)app;
}

TEST(IconView, AFolderThatNothingOpensSaysWhy) {
    Folder place;
    DockItem folder("Projects", place.path().string(), DockItemType::folder);
    folder.folderBrowser.openMode = FolderBrowserSettings::OpenMode::finder;
    // The item's own opener is not installed, and the file manager step finds nothing either.
    folder.folderOpenWithAppBundleID = "org.example.Gone";
    IconFixture c(folder);
    // Makes the last step fail with the "no opener" reason, whose text the alert has to repeat in
    // full.
    c.f.fileManagerFailure = FolderOpeningRouter::kNoFolderOpener;
    platform::LogCapture log;
    c.view->openItem();
    c.f.settle();
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(c.f.alerts.shown[0],
              (DockAlert{"Could Not Open Folder",
                         "'Projects' could not be opened. No application on this computer is "
                         "set up to open folders. Install a file manager, then try again.",
                         {"OK"},
                         DockAlert::Style::warning}));
    EXPECT_TRUE(log.mentions("Failed to open folder: " + place.path().string(), "IconView"));
    // A failed opening clears the launching state as a successful one does; otherwise the icon
    // would ignore later clicks.
    c.f.scheduler.advance(0.4);
    EXPECT_FALSE(c.view->isLaunching()) << "the icon takes the next click";
}

TEST(IconView, AMissingNetworkFolderIsMountedAgainOrOffersTheBrowser) {
    IconFixture c(DockItem("x", "/x", DockItemType::folder));
    const std::string share = (c.f.volumes.path() / "Share").string();
    DockItem remote("Reports", share + "/Reports", DockItemType::folder);
    remote.networkURL = "smb://server/Share";
    c.view = std::make_unique<IconView>(
        remote, *c.state, [] {}, c.f.context);
    // The path is missing and the item has a network address, so the click opens that address to
    // mount the share instead of offering removal.
    c.view->openItem();
    EXPECT_EQ(c.f.applications.opened(), std::vector<std::string>{"smb://server/Share"});
    // Creating the folder plays the part of the finished mount. The view notices it after half a
    // second of simulated time and then opens the stored subfolder, not the root of the share.
    testing::write(share + "/Reports/r.txt", "x");
    c.f.scheduler.advance(0.5);
    c.f.settle();
    ASSERT_EQ(c.f.browser.shown.size(), 1u) << "mounted again, the folder opens";
    EXPECT_EQ(c.f.browser.shown[0].first.path, share + "/Reports");
    c.f.settle();
    EXPECT_FALSE(c.view->isLaunching());
    EXPECT_TRUE(c.f.alerts.shown.empty());

    // A stored address of another scheme is never opened.
    DockItem hostile("Evil", (c.f.volumes.path() / "Gone" / "x").string(), DockItemType::folder);
    hostile.networkURL = "file:///usr/bin/xterm";
    c.view = std::make_unique<IconView>(
        hostile, *c.state, [] {}, c.f.context);
    c.view->openItem();
    c.f.settle();
    c.f.settle();
    // The count is still 1 from the first share, so the file address was not handed on. The user
    // gets the connection alert instead.
    EXPECT_EQ(c.f.applications.opened().size(), 1u);
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(c.f.alerts.shown[0].message, "Connection Failed");
    EXPECT_EQ(c.f.alerts.shown[0].informativeText,
              "Could not reconnect to the network share for 'Evil'.\n\nPlease check your network connection "
              "and try "
              "again.");

    DockItem legacy("Old", (c.f.volumes.path() / "Away" / "Old").string(), DockItemType::folder);
    c.view = std::make_unique<IconView>(
        legacy, *c.state, [] {}, c.f.context);
    c.f.alerts.answers = {0};
    c.view->openItem();
    EXPECT_EQ(c.f.alerts.shown.back().message, "Network Folder Unavailable");
    EXPECT_EQ(c.f.alerts.shown.back().buttons, (std::vector<std::string>{"Open Network Browser", "Cancel"}));
    EXPECT_EQ(c.f.applications.opened().back(), "smb://");
    EXPECT_FALSE(c.view->isLaunching());
}

TEST(IconView, AShareFolderWhoseShareIsAwayIsMountedAgainEvenWhenItsMountFolderIsLeft) {
    IconFixture c(DockItem("x", "/x", DockItemType::folder));
    const std::string share = (c.f.volumes.path() / "Share").string();
    std::filesystem::create_directories(share);  // left behind, empty, when the share went away
    // A mount table without the share. The folder exists, so only this table can tell the view
    // that the share is away.
    c.f.mountTable = "/dev/sda1 / ext4 rw 0 0\n";
    DockItem root("Share", share, DockItemType::folder);
    root.networkURL = "smb://server/Share";
    c.view = std::make_unique<IconView>(
        root, *c.state, [] {}, c.f.context);
    c.view->openItem();
    EXPECT_TRUE(c.f.browser.shown.empty()) << "the empty folder is not the share";
    EXPECT_EQ(c.f.applications.opened(), std::vector<std::string>{"smb://server/Share"});
    // Adds the mounted share's row. From here on the folder counts as the share itself, and the
    // next check opens it.
    c.f.mountTable += "//server/Share " + testing::mountTableField(share) + " cifs rw 0 0\n";
    c.f.scheduler.advance(0.5);
    c.f.settle();
    ASSERT_EQ(c.f.browser.shown.size(), 1u);
    EXPECT_EQ(c.f.browser.shown[0].first.path, share);

    c.f.settle();
    ASSERT_FALSE(c.view->isLaunching());
    c.f.browser.shown.clear();
    c.view->openItem();
    EXPECT_EQ(c.f.browser.shown.size(), 1u) << "a mounted share opens at once";
    // Still the one request from the first click: a share that is listed as mounted is not mounted
    // again.
    EXPECT_EQ(c.f.applications.opened().size(), 1u);
}

TEST(IconView, QuitAsksAndOnlyForceQuitForces) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    const DockItem app = c.showEditor();
    c.runEditor(31);

    const auto menu = c.view->contextMenuItems();
    std::vector<std::string> titles;
    // An empty title is a divider. Dividers take an index too, so the positions used below count
    // them.
    for (const auto& entry : menu) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Open", "Show in Files", "Hide", "Quit", "Force Quit", "",
                                                "Change Icon...", "", "Remove from Dock"}));
    menu[3].action();  // Quit
    EXPECT_EQ(c.f.applications.quitRequests(), std::vector<int>{31});
    EXPECT_TRUE(c.f.applications.terminations().empty()) << "a running application is asked, never killed";
    // Five seconds pass to show that an ignored quit request does not turn into a kill by itself.
    c.f.scheduler.advance(5);
    EXPECT_TRUE(c.f.applications.terminations().empty());
    menu[4].action();  // Force Quit
    EXPECT_EQ(c.f.applications.terminations(), (std::vector<std::pair<int, bool>>{{31, true}}));
    // The action belongs to the menu built while the editor ran, so its request still names
    // process 31.
    menu[2].action();  // Hide: it has ended by now
    EXPECT_EQ(c.f.applications.hidden(), std::vector<int>{31});

    // A menu built now leaves out Hide, Quit and Force Quit, since there is no process they could
    // act on.
    const auto stopped = c.view->contextMenuItems();
    titles.clear();
    for (const auto& entry : stopped) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Open", "Show in Files", "", "Change Icon...", "",
                                                "Remove from Dock"}));
    stopped[1].action();
    EXPECT_EQ(c.f.applications.revealed().back(), app.path);
    // The view from showEditor has an empty removal callback, so this only runs the action.
    stopped[5].action();
}

// The window service's cache, as a test sets it.
class CachedWindows final : public AppWindowToggleService {
  public:
    using AppWindowToggleService::AppWindowToggleService;
    std::vector<PreviewWindowDescriptor> windows;
    // Returns the same list for whichever application is asked about.
    std::vector<PreviewWindowDescriptor> cachedPreviewWindows(const platform::RunningApplication&) override {
        return windows;
    }
};

TEST(IconView, TheMenuDependsOnTheItemsKindItsWindowsAndItsIcon) {
    using Titles = std::vector<std::string>;
    // A folder has no process entries but gets one for opening in a new window.
    IconFixture c(DockItem("Projects", "/home/u/Projects", DockItemType::folder));
    EXPECT_EQ(menuTitles(c.view->contextMenuItems()), (Titles{"Open", "Open in New Window", "Show in Files",
                                                              "", "Change Icon...", "", "Remove from Dock"}));

    c.view = std::make_unique<IconView>(
        DockItem("notes.txt", "/home/u/notes.txt", DockItemType::application), *c.state, [] {}, c.f.context);
    EXPECT_EQ(menuTitles(c.view->contextMenuItems()),
              (Titles{"Open", "Show in Files", "", "Change Icon...", "", "Remove from Dock"}))
        << "a plain file reads like an application that is not running";

    DockItem custom("notes.txt", "/home/u/notes.txt", DockItemType::application);
    // A chosen icon adds the revert entry; its id alone decides that, without any picture behind
    // it.
    custom.customIconId = Uuid::generate();
    c.view = std::make_unique<IconView>(
        custom, *c.state, [] {}, c.f.context);
    EXPECT_EQ(menuTitles(c.view->contextMenuItems()),
              (Titles{"Open", "Show in Files", "", "Change Icon...", "Revert to Original Icon", "",
                      "Remove from Dock"}));

    CachedWindows windows(c.f.applications);
    // The service is put in place before the editor's view is built. With an empty list the menu
    // must look as if there were no window service.
    c.f.services.windowToggle = &windows;
    c.showEditor();
    c.runEditor(12);
    EXPECT_EQ(menuTitles(c.view->contextMenuItems()),
              (Titles{"Open", "Show in Files", "Hide", "Quit", "Force Quit", "", "Change Icon...", "",
                      "Remove from Dock"}))
        << "nothing cached: no window entries and no divider before Open";
    // One window has focus and a title, the other is minimised and untitled. The entries follow
    // the cache's order; focus shows as a check mark, and the missing title is replaced by a
    // description.
    PreviewWindowDescriptor focused, minimised;
    focused.windowID = 1;
    focused.title = "Doc";
    focused.state.isFocused = true;
    minimised.windowID = 2;
    minimised.state.isMinimized = true;
    windows.windows = {focused, minimised};
    const auto menu = c.view->contextMenuItems();
    EXPECT_EQ(menuTitles(menu), (Titles{"Doc", "Minimized Window", "", "Open", "Show in Files", "Hide",
                                        "Quit", "Force Quit", "", "Change Icon...", "", "Remove from Dock"}));
    EXPECT_EQ(menu[0].symbol, "checkmark");
    EXPECT_EQ(menu[1].symbol, "macwindow");
}

// The icon library and the desktop's icons: one colour each, to tell which one an item shows.
class ColourIcons final : public ItemIcons {
  public:
    // Ids that are not in here have no icon, which lets a test choose an icon that cannot be read.
    std::map<Uuid, QColor> library;
    std::optional<QImage> customIcon(const Uuid& id) override {
        const auto found = library.find(id);
        if (found == library.end()) return std::nullopt;
        return filled(found->second);
    }
    // The same grey for every path, so a grey pixel means the desktop's icon was used.
    std::optional<QImage> workspaceIcon(const std::string&) override { return filled(Qt::gray); }
    static QImage filled(const QColor& colour) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
};

// Records the pickers asked for.
class RecordingPicker final : public IconPickerPresenting {
  public:
    std::vector<IconPickerRequest> requests;
    // Keeps the request with its callback and opens no window; the test calls onSelect itself when
    // it wants to play the user's choice.
    void present(IconPickerRequest request) override { requests.push_back(std::move(request)); }
};

TEST(IconView, ALibraryIconDropsTheTintAndNameAndRevertingKeepsThemDropped) {
    DockItem folder("Projects", "/home/u/Projects", DockItemType::folder);
    folder.iconTintColor = "#FF0000FF";
    folder.alwaysDisplayName = true;
    IconFixture c(folder);
    const DockElement before(testing::application("a")), after(testing::application("b"));
    // The folder sits between two other elements, to show that a change replaces it in place and
    // leaves both neighbours untouched.
    c.model->setElements({before, DockElement(folder), after});
    ColourIcons icons;
    const Uuid chosen = Uuid::generate();
    icons.library[chosen] = Qt::green;
    // Set after the view was built, which works because the view looks the service up when it
    // needs an icon.
    c.f.services.itemIcons = &icons;
    RecordingPicker picker;
    c.f.services.iconPicker = &picker;

    const auto menu = c.view->contextMenuItems();
    // In a folder's menu the divider is entry 3 and Change Icon entry 4.
    menu[4].action();  // Change Icon...
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_FALSE(c.view->showIconPicker()) << "the request is only a trigger";
    const auto& request = picker.requests[0];
    EXPECT_EQ(request.displayName, "Projects");
    EXPECT_EQ(request.associatedAppName, "Projects");
    EXPECT_EQ(request.currentCustomIconId, std::nullopt);
    EXPECT_EQ(request.dockId, c.state->id());
    // Plays the user's choice. It stores the id and the picture, and drops the tint and the shown
    // name, because a library icon is displayed as it is.
    request.onSelect(chosen);

    ASSERT_EQ(c.delegate.updatedElements.size(), 1u);
    EXPECT_FALSE(c.delegate.immediateElementSaves[0]) << "the usual delayed save";
    const auto& elements = c.model->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0], before);
    EXPECT_EQ(elements[2], after);
    const DockItem changed = *elements[1].item();
    EXPECT_EQ(changed.customIconId, chosen);
    EXPECT_EQ(changed.iconTintColor, std::nullopt);
    EXPECT_FALSE(changed.alwaysDisplayName);
    EXPECT_EQ(changed.icon->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(changed.name, "Projects");

    // A view of the changed item is built, as only an item with a chosen icon offers the revert
    // entry, here at index 5.
    c.view = std::make_unique<IconView>(
        changed, *c.state, [] {}, c.f.context);
    const auto reverted = c.view->contextMenuItems();
    ASSERT_EQ(reverted[5].title, "Revert to Original Icon");
    reverted[5].action();
    const DockItem back = *c.model->elements()[1].item();
    EXPECT_EQ(back.customIconId, std::nullopt);
    EXPECT_EQ(back.iconTintColor, std::nullopt) << "reverting does not bring the tint back";
    EXPECT_FALSE(back.alwaysDisplayName);
    // Grey is the desktop's icon: reverting fetches the original picture again instead of keeping
    // the green one.
    EXPECT_EQ(back.icon->pixelColor(0, 0), QColor(Qt::gray));
}

TEST(IconView, AnIconChoiceIsDroppedOrFallsBackWhereItCannotBeMade) {
    DockItem folder("Projects", "/home/u/Projects", DockItemType::folder);
    folder.iconTintColor = "#FF0000FF";
    IconFixture c(folder);
    ColourIcons icons;
    c.f.services.itemIcons = &icons;

    // This id is not in the library, so the choice has no picture to show.
    const Uuid unreadable = Uuid::generate();
    c.view->applyCustomIcon(unreadable);
    DockItem changed = *c.model->elements()[0].item();
    EXPECT_EQ(changed.customIconId, unreadable) << "the choice is recorded";
    EXPECT_EQ(changed.icon->pixelColor(0, 0), QColor(Qt::gray)) << "the folder's own icon shows";

    // The model now lacks the view's item, then it is empty, then there is no model at all. In
    // each case the update count stays at the 1 from above, and nothing is added to the list.
    c.model->setElements({DockElement(testing::application("other"))});
    c.view->applyCustomIcon(Uuid::generate());
    EXPECT_EQ(c.delegate.updatedElements.size(), 1u) << "an item no longer in the dock is left";
    c.model->setElements({});
    c.view->applyCustomIcon(Uuid::generate());
    c.delegate.models.clear();
    c.view->applyCustomIcon(Uuid::generate());
    EXPECT_EQ(c.delegate.updatedElements.size(), 1u);
}

TEST(IconView, ChangeIconTwiceOpensTwoPickerWindows) {
    IconFixture c(testing::application("a"));
    IconPickerWindows windows;
    c.f.services.iconPicker = &windows;
    const auto menu = c.view->contextMenuItems();
    const auto change = std::find_if(menu.begin(), menu.end(),
                                     [](const MenuEntry& e) { return e.title == "Change Icon..."; });
    ASSERT_NE(change, menu.end());
    // The same entry is used twice without closing the first window, and each use has to give a
    // window of its own.
    change->action();
    change->action();
    const auto open = windows.openWindows();
    ASSERT_EQ(open.size(), 2u);
    for (QWidget* window : open) {
        EXPECT_EQ(window->windowTitle(), "Change Icon");
        EXPECT_EQ(window->size(), QSize(600, 550));
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    EXPECT_NE(open[0], open[1]);
    for (QWidget* window : open) window->close();
    // Lets the queued work of closing run before the list of open windows is read again.
    pumpEvents();
    EXPECT_TRUE(windows.openWindows().empty());
}

TEST(IconView, APressThatMovesIsADragNotAClick) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    c.showEditor();
    c.view->resize(64, 64);
    std::vector<QPointF> finished;
    QObject::connect(c.view.get(), &IconView::dragFinished,
                     [&](QPointF, QPointF location) { finished.push_back(location); });
    // Delivers the event directly and at once. The last argument is the set of buttons still held,
    // which is why a release passes none.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, c.view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(c.view.get(), &event);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    // Ten points sideways make this a drag, so the release reports its end once and must not also
    // count as a click.
    send(QEvent::MouseMove, {30, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {30, 20}, Qt::NoButton);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_TRUE(c.f.applications.fileLaunches().empty()) << "a drag opens nothing";

    // The same press and release without a move between them. It also shows that the earlier drag
    // left nothing behind that would swallow a click.
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(c.f.applications.fileLaunches().size(), 1u) << "a click opens the item";
}

TEST(IconView, WindowEntriesAreLabelledFromTheirTitles) {
    PreviewWindowDescriptor window;
    // White space around a title is trimmed, and a title of only white space counts as missing.
    // The minimised mark is then added to a real title, or becomes the whole label when there is
    // none.
    window.title = "  Report.txt \n";
    EXPECT_EQ(windowEntryLabel(window), "Report.txt");
    window.state.isMinimized = true;
    EXPECT_EQ(windowEntryLabel(window), "Report.txt (Minimized)");
    window.title = " ";
    EXPECT_EQ(windowEntryLabel(window), "Minimized Window");
    window.state.isMinimized = false;
    EXPECT_EQ(windowEntryLabel(window), "Window");
}

TEST(IconView, FilesDroppedOnAnApplicationOpenWithIt) {
    IconFixture c(DockItem("x", "/nonexistent/wharfside-missing", DockItemType::application));
    const DockItem app = c.showEditor();
    testing::write(c.folder / "a.txt", "a");
    const QString existing = QString::fromStdString((c.folder / "a.txt").string());
    // A web link, an existing file and a missing file are dropped together. Only the existing file
    // may reach the application, and the drop is still accepted as a whole.
    EXPECT_TRUE(c.view->handleFileDrop({QUrl("https://example.com/"), QUrl::fromLocalFile(existing),
                                        QUrl::fromLocalFile("/nonexistent/b.txt")}));
    // Capturing from here is early enough, since the launch and its log line come with settle and
    // not with the drop.
    platform::LogCapture log;
    c.f.settle();
    ASSERT_EQ(c.f.applications.fileLaunches().size(), 1u);
    EXPECT_EQ(c.f.applications.fileLaunches()[0].targets, std::vector<std::string>{existing.toStdString()});
    EXPECT_TRUE(log.mentions("Opened 1 file(s) with org.example.Editor.desktop", "DockItemDrop"));

    // The drop is accepted although nothing in it can be opened, and no empty launch follows.
    EXPECT_TRUE(c.view->handleFileDrop({QUrl("https://example.com/")}));
    c.f.settle();
    EXPECT_EQ(c.f.applications.fileLaunches().size(), 1u) << "web links are ignored";
}

TEST(IconView, HoverGrowsTheIconOnlyWhereNoMagnificationLaysTheDockOut) {
    IconFixture c(testing::application("a"));
    c.view->handleHoverChange(true);
    EXPECT_DOUBLE_EQ(c.view->hoverScale(), 1.1);
    platform::SimPointer pointer;
    const auto window = std::make_shared<testing::FakeMagnificationWindow>();
    DockMagnification magnification(*c.state, window, pointer);
    c.view->setMagnification(&magnification);
    EXPECT_DOUBLE_EQ(c.view->hoverScale(), 1.0);
    // No new hover event is sent: the scale follows the dock's layout. In a notch layout the
    // magnification does not apply, so the hover growth returns.
    c.state->setLayoutMode(DockLayoutMode::notch);
    EXPECT_DOUBLE_EQ(c.view->hoverScale(), 1.1) << "a notch dock grows its hovered icon";
    // A drag over the icon takes the place of the hover growth: 1.15, not 1.1 x 1.15.
    c.view->setDropTargeted(true);
    EXPECT_DOUBLE_EQ(c.view->hoverScale(), 1.15);
    c.view->handleHoverChange(false);
    c.view->setDropTargeted(false);
    EXPECT_DOUBLE_EQ(c.view->hoverScale(), 1.0);
}

// Under a dock's magnification a hovered icon keeps its scale: an animation from 1 to 1 would tick
// at every frame for nothing. Where the scale changes, it animates.
TEST(IconView, HoverAnimatesOnlyAScaleThatChanges) {
    IconFixture c(testing::application("a"));
    // Looks through all animations below the view, so the check does not depend on which object
    // runs them.
    const auto animating = [&] {
        const auto animations = c.view->findChildren<QVariantAnimation*>();
        return std::any_of(animations.begin(), animations.end(), [](const QVariantAnimation* a) {
            return a->state() == QAbstractAnimation::Running;
        });
    };
    platform::SimPointer pointer;
    const auto window = std::make_shared<testing::FakeMagnificationWindow>();
    DockMagnification magnification(*c.state, window, pointer);
    c.view->setMagnification(&magnification);
    for (const bool hovering : {true, false, true}) {
        c.view->handleHoverChange(hovering);
        EXPECT_FALSE(animating()) << "hovering " << hovering << " under the magnification";
    }
    // The hover is taken back while the magnification still applies. Otherwise the next hover
    // would be no change, and nothing would animate for that reason.
    c.view->handleHoverChange(false);

    c.view->setMagnification(nullptr);
    c.view->handleHoverChange(true);
    EXPECT_TRUE(animating()) << "without a magnification the hovered icon grows";
    c.view->setDropTargeted(true);
    EXPECT_TRUE(animating()) << "and grows further under a drag";
}

// A magnified icon is drawn anew at nearly every frame of the pose, with the room around it: the room
// a bounce and a hover growth need is taken only while one shows, a little for the edges otherwise.
TEST(IconView, TheArtworkTakesRoomForABounceOrAGrowthOnlyWhileOneShows) {
    IconFixture c(testing::application("a"));
    platform::SimPointer pointer;
    const auto window = std::make_shared<testing::FakeMagnificationWindow>();
    DockMagnification magnification(*c.state, window, pointer);
    c.view->setMagnification(&magnification);
    const auto* artwork = c.view->findChild<MagnificationArtwork*>();
    ASSERT_TRUE(artwork);
    // The full room needed at size 64. The resting room is compared with a quarter of it, which
    // tells the two apart without fixing the small value.
    const double reach = IconMetrics::artworkReach(64);
    EXPECT_LT(artwork->bleed(), reach / 4) << "at rest";
    c.view->handleHoverChange(true);
    EXPECT_LT(artwork->bleed(), reach / 4) << "hovered under the magnification: nothing grows";

    c.view->setDropTargeted(true);
    EXPECT_DOUBLE_EQ(artwork->bleed(), reach) << "growing under a drag";
    const auto grown = [&] {
        for (const auto* a : c.view->findChildren<QVariantAnimation*>())
            if (a->currentValue().toDouble() > 1.0) return true;
        return false;
    };
    // Waits until the growth has really begun. If the drag ended before the first step, the scale
    // would still be 1 and there would be nothing to shrink back from.
    ASSERT_TRUE(testing::spinUntil(grown));
    c.view->setDropTargeted(false);
    EXPECT_DOUBLE_EQ(artwork->bleed(), reach) << "while it shrinks back";
    EXPECT_TRUE(testing::spinUntil([&] { return artwork->bleed() < reach / 4; }, 5000)) << "and back at rest";

    // This builds a new view and destroys the old one with its artwork, so the magnification has
    // to be set again and the artwork looked up anew.
    const DockItem app = c.showEditor();
    c.view->setMagnification(&magnification);
    const auto* bouncing = c.view->findChild<MagnificationArtwork*>();
    c.view->openItem();
    ASSERT_TRUE(c.view->isBouncing());
    EXPECT_DOUBLE_EQ(bouncing->bleed(), reach) << "bouncing";
    c.runEditor(4242);
    // The scheduler's time ends the bounce; the room is given back by an animation on real time,
    // hence the wait below.
    c.f.scheduler.advance(2.0);
    EXPECT_FALSE(c.view->isBouncing());
    EXPECT_TRUE(testing::spinUntil([&] { return bouncing->bleed() < reach / 4; }, 5000)) << "the bounce over";
}

TEST(IconView, TheIconBitmapHasPixelsForTheDocksLargestMagnification) {
    IconFixture c(testing::application("a"));
    // The pixel sizes below assume a backing scale of 1, so another scale stops the test here.
    ASSERT_DOUBLE_EQ(c.view->backingScale(), 1.0) << "the offscreen screen has a pixel per point";
    c.state->setMagnification({false, 2.0, 96, true});
    c.view->refreshDisplayIcon();
    EXPECT_EQ(c.view->cachedDisplayIcon().size(), QSize(74, 74)) << "64 x 1.15 = 73.6, rounded up";

    const int renders = c.view->iconRenderCount();
    c.state->setMagnification({true, 2.0, 96, true});
    // Changing the settings is enough, without a call to refreshDisplayIcon, and one change costs
    // one rendering. The new size is 64 x 2 = 128.
    EXPECT_EQ(c.view->iconRenderCount(), renders + 1) << "new magnification settings render it again";
    EXPECT_EQ(c.view->cachedDisplayIcon().size(), QSize(128, 128));

    DockItem folder("Applications", "/home/user/Applications", DockItemType::folder);
    folder.alwaysDisplayName = true;
    folder.icon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    IconFixture d(folder);
    d.view->refreshDisplayIcon();
    // Showing the name shrinks the icon to 64 x 0.7 = 44.8, rounded to 45. The bitmap follows the
    // smaller size: 45 x 1.15 = 51.75, so 52.
    EXPECT_DOUBLE_EQ(d.view->displayIconSize(), 45.0);
    EXPECT_EQ(d.view->cachedDisplayIcon().size(), QSize(52, 52)) << "a named folder's icon at 45 x 1.15";
}

TEST(IconView, TheBadgeSitsInTheTopTrailingCornerAndTheRunningDotJustOutsideTheIcon) {
    // The artwork of a 64-point icon drawn 8 pixels in from the corner of a transparent picture.
    constexpr int kInset = 8;
    // Paints the artwork shifted by the inset, so that what lies outside the icon's box lands in
    // the picture too. For the left dot the farthest point examined is x = -6, which becomes
    // column 2.
    const auto paint = [](IconView& view) {
        QImage image(64 + 2 * kInset, 64 + 2 * kInset, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(kInset, kInset);
        view.paintArtwork(painter);
        painter.end();
        return image;
    };
    // The limits leave room for blended edges and shades of red.
    const auto isRed = [](QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 120; };
    struct Case {
        DockOrientation orientation;
        DockMode mode;
        std::optional<DockEdge> edge;
        QPoint dotCentre;  // in the icon's own points
    };
    // The dot's centre lies 2 points outside the 64-point box: below it at y = 66 in a horizontal
    // dock, at x = 66 for a dock pinned right and at x = -2 for one pinned left.
    const Case cases[] = {
        {DockOrientation::horizontal, DockMode::floating, std::nullopt, {32, 66}},
        {DockOrientation::vertical, DockMode::fixed, DockEdge::right, {66, 32}},
        {DockOrientation::vertical, DockMode::fixed, DockEdge::left, {-2, 32}},
    };
    for (const auto& c : cases) {
        testing::ServicesFixture f;
        f.notificationSettings.setGlobalBadgesEnabled(true);
        f.notificationSettings.setBadgeEnabled(true, "org.example.Mail");
        DockState state(Uuid::generate(), c.orientation, Color{0.2, 0.2, 0.2, 1}, "Dock");
        state.setIconSize(64);
        state.setMode(c.mode);
        state.setPinnedEdge(c.edge);
        DockItem mail = testing::application("Mail", "org.example.Mail");
        mail.isRunning = true;
        mail.notificationCount = 3;
        IconView view(
            mail, state, [] {}, f.context);
        view.refreshDisplayIcon();
        const QImage image = paint(view);
        // Takes coordinates in the icon's own points, negative ones included, and adds the inset.
        const auto at = [&](int x, int y) { return image.pixelColor(x + kInset, y + kInset); };
        const std::string where =
            QString("dot at %1,%2").arg(c.dotCentre.x()).arg(c.dotCentre.y()).toStdString();

        // The gap for a 64-point icon is 2 points: the badge's right edge at 62, its top at 2.
        EXPECT_TRUE(isRed(at(60, 12))) << where;
        EXPECT_FALSE(isRed(at(63, 12))) << where << ": the badge is pulled in by the gap";
        EXPECT_FALSE(isRed(at(59, 1))) << where << ": the badge is pulled down by the gap";
        // Scans the lower leading part of the icon, which has to be free of red: the badge must
        // stay in its corner whichever side the dot is on.
        for (int y = 24; y < 64; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_FALSE(isRed(at(x, y))) << where << ": red at " << x << "," << y;

        // The 4-point dot lies wholly outside the 64-point box, its centre 2 points out.
        EXPECT_GT(at(c.dotCentre.x(), c.dotCentre.y()).alpha(), 100) << where;
        // Points from the icon's centre to the dot and so gives the outward direction; for the
        // bottom dot it is (0, 34).
        const QPoint outward = c.dotCentre - QPoint(32, 32);
        const QPoint beyond = c.dotCentre + QPoint(outward.x() > 0   ? 4
                                                   : outward.x() < 0 ? -4
                                                                     : 0,
                                                   outward.y() > 0   ? 4
                                                   : outward.y() < 0 ? -4
                                                                     : 0);
        // The dot's radius is 2, so 4 points further out and 4 points to the side both have to be
        // transparent. For the bottom dot these are (32, 70) and (36, 66).
        const QPoint beside = c.dotCentre + (outward.y() != 0 ? QPoint(4, 0) : QPoint(0, 4));
        EXPECT_EQ(at(beyond.x(), beyond.y()).alpha(), 0) << where;
        EXPECT_EQ(at(beside.x(), beside.y()).alpha(), 0) << where << ": the dot is centred on its side";
    }
}

TEST(IconView, RecaptureRequestsOfOtherDocksAreIgnored) {
    IconFixture c(DockItem("x", "/x", DockItemType::application));
    const Uuid before = c.view->forceRecaptureID();
    // Three requests that must not count: another dock's id, a value that is no text, and no value
    // at all. They go through the shared centre, so the view has to sort them out itself.
    platform::NotificationCenter::shared().post("ForceIconFrameRecapture", nullptr,
                                                {{"dockId", Uuid::generate().toString()}});
    platform::NotificationCenter::shared().post("ForceIconFrameRecapture", nullptr, {{"dockId", 12}});
    platform::NotificationCenter::shared().post("ForceIconFrameRecapture");
    EXPECT_EQ(c.view->forceRecaptureID(), before);
    platform::NotificationCenter::shared().post("ForceIconFrameRecapture", nullptr,
                                                {{"dockId", c.state->id().toString()}});
    // A new id is the signal to capture the frame again, so only the fact that it changed matters.
    EXPECT_NE(c.view->forceRecaptureID(), before);

    c.view->frameCaptured(QRect(1, 2, 3, 4));
    EXPECT_EQ(c.view->iconFrame(), QRect(1, 2, 3, 4));
}

}  // namespace
}  // namespace wharfside
