/*
 * Tests the Live Dock from its rules up through its item view, its row, the dock window around it
 * and its settings page. The row tests share one fixture whose data source reads simulated
 * applications and a badge map, and whose background and main-thread work runs inline. Time moves
 * when a test advances the scheduler, so a change to the simulated world has to be followed by
 * settle() or an explicit notification before the row is read again. The settings tests use a
 * second fixture that keeps the stored configuration, the count of writes and the list of reports
 * apart, so a write without a report would show.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "../../dock/DockViewTestSupport.h"
#include "LiveDockFixtures.h"
#include "dock/views/IconMetrics.h"
#include "dock/window/CustomWindow.h"
#include "model/NativeDockManager.h"
#include "model/NotificationSettings.h"
#include "platform/Notification.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimLoginItems.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/livedock/LiveDockConfigView.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockItemView.h"
#include "widgets/livedock/LiveDockViewRules.h"
#include "widgets/livedock/LiveDockWidget.h"
#include "widgets/livedock/LiveDockWidgetView.h"

namespace wharfside {
namespace {

using testing::DockFixture;

// The stable identifier is the path, or the name where there is no path, and the UUID is derived
// from it. Two calls with the path "/apps/mail.desktop" therefore describe the same item whatever
// their names, while the spacer "|" is identified by its name.
LiveDockItem liveItem(const std::string& name, LiveDockItemType type, std::string path = {},
                      std::optional<std::string> bundle = {}) {
    LiveDockItem item;
    item.stableID = path.empty() ? name : path;
    item.id = LiveDockItem::stableUUID(item.stableID);
    item.name = name;
    item.path = path;
    item.bundleID = std::move(bundle);
    item.type = type;
    return item;
}

// The dock's services on stand-ins, a data source on the same simulated applications and time, and
// a Live Dock row of one widget in a horizontal dock of icon size 48.
class LiveRowWorld : public ::testing::Test {
  protected:
    // The collaborators capture the fixture or point into f and dock, so the source may not
    // outlive them. f and dock are declared before source and are therefore destroyed after it.
    LiveRowWorld() : state(testing::makeViewDockState()) {
        state->setIconSize(48);
        LiveDockDataSource::Collaborators c;
        c.scheduler = &f.scheduler;
        c.applications = &f.applications;
        c.preferences = dock.preferences();
        c.preferenceFile = dock.preferences()->defaults().file();
        // The process number doubles as the launch time, which gives a repeatable order: process 2
        // counts as launched after process 1, however fast the test starts them.
        c.launchDate = [](std::int32_t pid) { return std::optional<double>(pid); };
        // The icon arrives inside the call itself, so code that receives it must cope with the
        // callback running before loadIcon returns.
        c.loadIcon = [](const std::string&, LiveDockItemType, QObject*, std::function<void(QImage)> arrived) {
            arrived(QImage(2, 2, QImage::Format_ARGB32));
        };
        // The map is read at the time of the call, so a test may change badges after the source
        // exists. Nobody is told of such a change: it takes a refresh to reach the row.
        c.cachedBadge = [this](const std::string& id) -> std::optional<BadgeValue> {
            const auto found = badges.find(id);
            if (found == badges.end()) return std::nullopt;
            return BadgeValue::ofCount(found->second);
        };
        c.badgesEnabled = [] { return true; };
        // Both runners call the work at once on the calling thread. That leaves the scheduler and
        // Qt's event queue as the two things settle() has to drive, with no thread to wait for.
        c.runInBackground = [](std::function<void()> work) { work(); };
        c.runOnMain = [](std::function<void()> work) { work(); };
        source = std::make_unique<LiveDockDataSource>(std::move(c));
        f.notificationSettings.setGlobalBadgesEnabled(true);
    }

    // Installed applications whose entries lie in the fixture's folder.
    std::string install(const std::string& name) {
        // The whole accumulated list is handed over again, so applications installed earlier in a
        // test are still in it. The returned path is what tests use as the item's path.
        const std::string file = dock.entry(name);
        installed.push_back({name + ".desktop", name, "", "", "", {}, file});
        f.applications.setInstalled(installed);
        return file;
    }
    // The identifier is built as in install(), name plus ".desktop", which is what ties the
    // process to its installed entry. Running a name that was not installed gives a process
    // without an entry.
    void run(int pid, const std::string& name) {
        f.applications.startRunning({pid, name + ".desktop", name, "", {}, name, {}});
    }

    // Assigning the new view destroys the previous one, so a reference returned by an earlier call
    // dangles afterwards. Tests copy what they still need before calling this again.
    LiveDockWidgetView& show(LiveDockConfiguration configuration = {}) {
        view = std::make_unique<LiveDockWidgetView>(widgetId, std::move(configuration), *state, *source,
                                                    [this] { return &f.context; });
        view->show();
        settle();
        return *view;
    }
    // Lets the data source's debounced refreshes run.
    void settle() {
        // Scheduler work goes first because it may post Qt events, which the pump then delivers.
        // The other order would leave those events waiting.
        f.scheduler.advance(1.0);
        testing::pumpEvents();
    }
    std::vector<std::string> shownNames() const { return testing::namesOf(view->shownItems()); }

    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    DockFixture dock;
    std::vector<platform::InstalledApplication> installed;
    std::map<std::string, std::int64_t> badges;
    std::unique_ptr<DockState> state;
    std::unique_ptr<LiveDockDataSource> source;
    Uuid widgetId = Uuid::generate();
    // Declared last so that it is destroyed first: the view refers to the state, the source and
    // the services context, which must still exist while it goes.
    std::unique_ptr<LiveDockWidgetView> view;
};

// The rules.

TEST(LiveDockViewRules, BadgesFollowTheDocksRuleAndTheWidgetsSwitch) {
    testing::Folder folder;
    platform::UserDefaults defaults(folder / "defaults.json");
    platform::NotificationCenter center;
    NotificationSettings settings(defaults, center);
    settings.setGlobalBadgesEnabled(true);
    struct Case {
        std::int64_t count;
        bool bundle, allowed, full;
        LiveDockItemType type;
        std::optional<std::string> label;
    };
    // The two rows around the limit fix where shortening starts: 99 is written out, 100 becomes
    // "99+", and the same 100 stays "100" once full numbers are switched on. A count of zero gives
    // no badge at all rather than "0".
    const Case cases[] = {
        {99, true, true, false, LiveDockItemType::application, "99"},
        {100, true, true, false, LiveDockItemType::application, "99+"},
        {100, true, true, true, LiveDockItemType::application, "100"},
        {0, true, true, false, LiveDockItemType::application, std::nullopt},
        // Without a stored identifier the entry's desktop id is the item's, as the badge observer has it.
        {5, false, true, false, LiveDockItemType::application, "5"},
        {5, true, false, false, LiveDockItemType::application, std::nullopt},
        {5, true, true, false, LiveDockItemType::folder, std::nullopt},
    };
    for (const Case& c : cases) {
        // Set on every pass, so a row does not inherit the switch from the row before it.
        settings.setShowFullNumber(c.full);
        LiveDockItem item = liveItem("Mail", c.type, "/apps/mail.desktop",
                                     c.bundle ? std::optional<std::string>("mail") : std::nullopt);
        item.notificationCount = c.count;
        const auto badge = LiveDockViewRules::badge(item, c.allowed, settings);
        // The badge is turned into an optional label so that a missing badge compares equal to
        // nullopt, and one line covers both outcomes.
        EXPECT_EQ(badge ? std::optional(badge->label()) : std::nullopt, c.label) << c.count;
    }
    // The path is a plain program, not a desktop entry, and no bundle identifier is stored. With
    // nothing to look a badge up by, even a count of 5 shows none.
    LiveDockItem program = liveItem("Tool", LiveDockItemType::application, "/opt/tool/run", std::nullopt);
    program.notificationCount = 5;
    EXPECT_FALSE(LiveDockViewRules::badge(program, true, settings)) << "neither identifier nor entry";
}

// The dot needs three things together: full dock mode, the setting, and a running item. The first
// row has all three and each later row takes away exactly one, so a failing row names the
// condition that was ignored.
TEST(LiveDockViewRules, RunningDotsOnlyInFullDockForRunningItems) {
    struct Case {
        LiveDockMode mode;
        bool setting, running, shown;
    };
    for (const Case& c :
         {Case{LiveDockMode::fullDock, true, true, true}, Case{LiveDockMode::fullDock, false, true, false},
          Case{LiveDockMode::fullDock, true, false, false},
          Case{LiveDockMode::runningApps, true, true, false}}) {
        LiveDockConfiguration configuration;
        configuration.mode = c.mode;
        configuration.showRunningIndicators = c.setting;
        LiveDockItem item = liveItem("a", LiveDockItemType::application);
        item.isRunning = c.running;
        EXPECT_EQ(LiveDockViewRules::showsRunningIndicator(configuration, item), c.shown)
            << toRaw(c.mode) << c.setting << c.running;
    }
}

// The signature decides whether the dock has to be laid out again. A size-relevant field left out
// of it would leave the dock at a stale size, and an irrelevant one added would cause a new layout
// for a mere rename.
TEST(LiveDockViewRules, TheResizeSignatureSeesWhatSizesTheDockOnly) {
    LiveDockItem base = liveItem("Mail", LiveDockItemType::application, "/apps/mail.desktop", "mail");
    const auto signature = [](const LiveDockItem& item) {
        return LiveDockViewRules::resizeSignature({item});
    };
    // Applies one edit to a fresh copy of the base item and compares signatures, so each
    // expectation below speaks for a single field.
    const auto changed = [&](auto change) {
        LiveDockItem other = base;
        change(other);
        return signature(other) != signature(base);
    };
    EXPECT_TRUE(changed([](LiveDockItem& i) { i.notificationCount = 3; }));
    EXPECT_TRUE(changed([](LiveDockItem& i) { i.isRunning = true; }));
    EXPECT_TRUE(changed([](LiveDockItem& i) { i.isPinned = true; }));
    EXPECT_TRUE(changed([](LiveDockItem& i) { i.stableID = "other"; }));
    EXPECT_FALSE(changed([](LiveDockItem& i) { i.name = "Post"; }));
    EXPECT_FALSE(changed([](LiveDockItem& i) { i.processIdentifier = 7; }));
    EXPECT_FALSE(
        changed([](LiveDockItem& i) { i.icon = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32); }));
    // A spacer's width multiplier counts as well, since it changes the room the spacer takes with
    // no other field differing.
    LiveDockItem spacer = liveItem("|", LiveDockItemType::spacer);
    LiveDockItem wide = spacer;
    wide.spacerWidthMultiplier = 0.5;
    EXPECT_NE(LiveDockViewRules::resizeSignature({spacer}), LiveDockViewRules::resizeSignature({wide}));
    // The same two items in another order give another signature, so it cannot be built from an
    // order-free sum or set.
    EXPECT_NE(LiveDockViewRules::resizeSignature({base, spacer}),
              LiveDockViewRules::resizeSignature({spacer, base}));
}

// Fractions are cut towards zero and not rounded: 5.9 reads 5px, and -1.5 reads -1px where
// rounding down would give -2px. NaN has to be caught before any conversion to an integer, which
// C++ leaves undefined for it, and reads 0px.
TEST(LiveDockViewRules, SpacingLabelsTruncate) {
    for (const auto& [spacing, label] : {std::pair{5.9, "5px"}, std::pair{8.0, "8px"}, std::pair{0.0, "0px"},
                                         std::pair{-1.5, "-1px"}, std::pair{std::nan(""), "0px"}})
        EXPECT_EQ(LiveDockViewRules::spacingLabel(spacing), label) << spacing;
}

// The stored process number is a hint that is checked against the item's entry. Without that check
// a number that has gone stale would make clicks on Mail act on the editor.
TEST_F(LiveRowWorld, ARunningApplicationIsFoundByItsProcessOnlyWhileThatRunsItsEntry) {
    const std::string mail = install("mail"), editor = install("editor");
    run(40, "mail");
    run(41, "editor");
    LiveDockItem item = liveItem("Mail", LiveDockItemType::application, mail, "mail");
    item.processIdentifier = 40;
    EXPECT_EQ(LiveDockViewRules::runningApplication(item, f.applications)->pid, 40);
    // A stale process now runs another entry: the list finds the application by its entry file.
    item.processIdentifier = 41;
    EXPECT_EQ(LiveDockViewRules::runningApplication(item, f.applications)->pid, 40);
    f.applications.stopRunning(40);
    // Process 41 still runs and is still the stored number, yet the result is empty: the editor is
    // not taken for Mail once Mail has stopped.
    EXPECT_FALSE(LiveDockViewRules::runningApplication(item, f.applications));
    EXPECT_FALSE(LiveDockViewRules::runningApplication(liveItem("Docs", LiveDockItemType::folder, "/tmp"),
                                                       f.applications));
}

// The item view.

TEST_F(LiveRowWorld, BadgeScaleAndInsetFollowTheIconSize) {
    // The scale stays at 0.7 for an icon of 24, although that is half of 48, and at 1.3 for 128.
    // The inset fits two hundredths of the icon size with a floor of 2: 128 gives 2.56, while 48
    // would give 0.96 and so uses 2.
    for (const auto& [size, scale, inset] :
         {std::tuple{48.0, 1.0, 2.0}, std::tuple{24.0, 0.7, 2.0}, std::tuple{128.0, 1.3, 2.56}}) {
        state->setIconSize(size);
        LiveDockItemView item(liveItem("Mail", LiveDockItemType::application), *state, {}, {},
                              [this] { return &f.context; });
        EXPECT_DOUBLE_EQ(IconMetrics::badgeScale(size), scale) << size;
        EXPECT_DOUBLE_EQ(item.badgeOffset().x, -inset) << size;
        EXPECT_DOUBLE_EQ(item.badgeOffset().y, inset) << size;
        EXPECT_EQ(item.sizeHint(), QSize(int(size), int(size)));
    }
}

TEST_F(LiveRowWorld, TheRunningDotHangsBelowOrBesideTheIconAwayFromTheEdge) {
    struct Case {
        DockOrientation orientation;
        DockEdge edge;
        QRectF dot;
    };
    // The dot is 4 wide and centred along the icon, (48 - 4) / 2 = 22. In a horizontal dock it
    // starts at y 48, directly under the icon, for both edges. In a vertical dock it starts at x
    // 48 for the right edge and at -4 for the left, so the frame can lie outside the icon's own
    // rectangle.
    for (const Case& c : {Case{DockOrientation::horizontal, DockEdge::bottom, {22, 48, 4, 4}},
                          Case{DockOrientation::horizontal, DockEdge::top, {22, 48, 4, 4}},
                          Case{DockOrientation::vertical, DockEdge::right, {48, 22, 4, 4}},
                          Case{DockOrientation::vertical, DockEdge::left, {-4, 22, 4, 4}}}) {
        state->setOrientation(c.orientation);
        LiveDockItemView item(liveItem("Mail", LiveDockItemType::application), *state, {true, false, c.edge},
                              {}, [this] { return &f.context; });
        EXPECT_EQ(item.runningDotFrame(), c.dot) << int(c.edge);
        // With the indicator off the frame is empty, so a caller can test the frame alone instead
        // of asking for the option too.
        LiveDockItemView without(liveItem("Mail", LiveDockItemType::application), *state,
                                 {false, false, c.edge}, {}, [this] { return &f.context; });
        EXPECT_TRUE(without.runningDotFrame().isEmpty());
    }
    // A dock without a pinned edge still needs a side for its dots: vertical falls back to left
    // and horizontal to bottom. A given edge is returned as it is.
    EXPECT_EQ(LiveDockViewRules::pinnedEdge(std::nullopt, DockOrientation::vertical), DockEdge::left);
    EXPECT_EQ(LiveDockViewRules::pinnedEdge(std::nullopt, DockOrientation::horizontal), DockEdge::bottom);
    EXPECT_EQ(LiveDockViewRules::pinnedEdge(DockEdge::right, DockOrientation::vertical), DockEdge::right);
}

TEST_F(LiveRowWorld, AClickOnAStoppedApplicationLaunchesItAndBouncesUntilItRuns) {
    const std::string mail = install("mail");
    // The launch is accepted, but no process appears until run() further down. That gap keeps the
    // item launching and lets the bounces be measured.
    f.applications.setLaunchableFiles({mail});
    LiveDockItemView item(liveItem("Mail", LiveDockItemType::application, mail, "mail"), *state, {}, {},
                          [this] { return &f.context; });
    item.handleTap();
    ASSERT_EQ(f.applications.fileLaunches().size(), 1u);
    EXPECT_EQ(f.applications.fileLaunches()[0].id, mail);
    // One bounce every 0.383 s, lower each time down to its floor.
    std::vector<double> heights{item.bounceOffset()};
    // Each pass covers one period, 0.18 s to the point where the offset is back at zero and 0.203
    // s to the next rise. With the height read right after the click, six passes give seven
    // heights.
    for (int i = 0; i < 6; ++i) {
        f.scheduler.advance(0.18);
        EXPECT_DOUBLE_EQ(item.bounceOffset(), 0) << "falls back after each rise";
        f.scheduler.advance(0.203);
        heights.push_back(item.bounceOffset());
    }
    // Each bounce loses 2.016, which is 12 % of the first height of 16.8. The sixth would reach
    // 16.8 - 5 * 2.016 = 6.72 and is held at the floor of 7.56, as is the seventh.
    const std::vector<double> expected{16.8, 14.784, 12.768, 10.752, 8.736, 7.56, 7.56};
    ASSERT_EQ(heights.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(heights[i], expected[i], 1e-9) << i;
    item.handleTap();
    EXPECT_EQ(f.applications.fileLaunches().size(), 1u) << "a click while it starts does nothing";
    run(50, "mail");
    // The item finds the new process by itself within this time; nothing tells it directly.
    // Bouncing, launching and the offset must end together, or the icon would stay raised or
    // ignore later clicks.
    f.scheduler.advance(0.25 + 0.1);
    EXPECT_FALSE(item.isBouncing());
    EXPECT_FALSE(item.isLaunching());
    EXPECT_DOUBLE_EQ(item.bounceOffset(), 0);
}

// The two readings at 19.5 s and 20.5 s bracket the limit. Ending the launching state matters as
// much as ending the bounce, since a click is ignored while it lasts.
TEST_F(LiveRowWorld, ABounceEndsAfterTwentySecondsWhenTheApplicationNeverRuns) {
    const std::string mail = install("mail");
    f.applications.setLaunchableFiles({mail});
    LiveDockItemView item(liveItem("Mail", LiveDockItemType::application, mail, "mail"), *state, {}, {},
                          [this] { return &f.context; });
    item.handleTap();
    f.scheduler.advance(19.5);
    EXPECT_TRUE(item.isBouncing());
    f.scheduler.advance(1.0);
    EXPECT_FALSE(item.isBouncing());
    EXPECT_FALSE(item.isLaunching());
}

TEST_F(LiveRowWorld, MissingItemsAlertWithoutBouncing) {
    for (const auto& [type, message] : {std::pair{LiveDockItemType::application, "Application Not Found"},
                                        std::pair{LiveDockItemType::folder, "Folder Not Found"}}) {
        // The alerts belong to the fixture and outlive the pass, so without clearing them the
        // second type would find two.
        f.alerts.shown.clear();
        const std::string gone = (dock.root() / "gone").string();
        LiveDockItemView item(liveItem("Gone", type, gone), *state, {}, {}, [this] { return &f.context; });
        item.handleTap();
        EXPECT_FALSE(item.isBouncing());
        // The alert is looked for after pending scheduler work has run, so it may be shown later
        // than the click rather than from inside handleTap().
        f.scheduler.runPending();
        ASSERT_EQ(f.alerts.shown.size(), 1u) << message;
        EXPECT_EQ(f.alerts.shown[0].message, message);
        EXPECT_EQ(f.alerts.shown[0].informativeText,
                  "'Gone' could not be found. It may have been moved or deleted.");
        EXPECT_EQ(f.alerts.shown[0].buttons, std::vector<std::string>{"OK"});
        f.scheduler.advance(0.1);
        EXPECT_FALSE(item.isLaunching()) << "idle again 0.1 s later";
    }
    // Neither missing item reached the launcher, so the check for existence comes before the
    // attempt to launch.
    EXPECT_TRUE(f.applications.fileLaunches().empty());
}

// The empty title stands for the separator. Hide and Quit appear for Mail, which runs as process
// 60, and are absent for the stopped application. The address has no place in a folder, so it gets
// no "Show in Files".
TEST_F(LiveRowWorld, TheMenuDependsOnTheItemsTypeAndEndsWithHiding) {
    const std::string mail = install("mail");
    run(60, "mail");
    const std::string folder = dock.root().string();
    struct Case {
        LiveDockItem item;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {liveItem("Mail", LiveDockItemType::application, mail, "mail"),
         {"Open", "Show in Files", "Hide", "Quit", "", "Hide from This Live Dock"}},
        {liveItem("Stopped", LiveDockItemType::application, dock.entry("stopped"), "stopped"),
         {"Open", "Show in Files", "", "Hide from This Live Dock"}},
        {liveItem("Docs", LiveDockItemType::folder, folder),
         {"Open", "Open in New Window", "Show in Files", "", "Hide from This Live Dock"}},
        {liveItem("Notes", LiveDockItemType::file, folder + "/notes.txt"),
         {"Open", "Show in Files", "", "Hide from This Live Dock"}},
        {liveItem("Site", LiveDockItemType::url, "https://example.org/"),
         {"Open URL", "", "Hide from This Live Dock"}},
    };
    for (const Case& c : cases) {
        // Declared before the item view, whose callback writes into it, and new on each pass, so a
        // size of one means this item's menu made exactly one call.
        std::vector<LiveDockItem> hidden;
        LiveDockItemView item(
            c.item, *state, {}, [&](const LiveDockItem& i) { hidden.push_back(i); },
            [this] { return &f.context; });
        const auto entries = item.contextMenuItems();
        EXPECT_EQ(menuTitles(entries), c.titles) << c.item.name;
        // Relies on hiding being the last entry. The callback receives the item itself, which is
        // how the row learns what to hide.
        entries.back().action();
        ASSERT_EQ(hidden.size(), 1u);
        EXPECT_EQ(hidden[0].stableID, c.item.stableID);
    }
}

TEST_F(LiveRowWorld, QuitAsksTheApplicationAndNeverForcesIt) {
    const std::string mail = install("mail");
    run(70, "mail");
    LiveDockItemView item(liveItem("Mail", LiveDockItemType::application, mail, "mail"), *state, {}, {},
                          [this] { return &f.context; });
    const auto entries = item.contextMenuItems();
    const auto quit =
        std::find_if(entries.begin(), entries.end(), [](const MenuEntry& e) { return e.title == "Quit"; });
    ASSERT_NE(quit, entries.end());
    quit->action();
    // Waits well past the request, so that a forced termination scheduled as a follow-up would be
    // recorded and fail the loop below.
    f.scheduler.advance(5);
    EXPECT_EQ(f.applications.quitRequests(), std::vector<int>{70});
    for (const auto& [pid, force] : f.applications.terminations()) EXPECT_FALSE(force) << pid;
}

TEST_F(LiveRowWorld, FilesAndAddressesOpenThroughTheDesktop) {
    LiveDockItemView file(liveItem("Notes", LiveDockItemType::file, "/srv/notes.txt"), *state, {}, {},
                          [this] { return &f.context; });
    file.handleTap();
    LiveDockItemView site(liveItem("Site", LiveDockItemType::url, "https://example.org/"), *state, {}, {},
                          [this] { return &f.context; });
    site.handleTap();
    LiveDockItemView broken(liveItem("Broken", LiveDockItemType::url, "not a url"), *state, {}, {},
                            [this] { return &f.context; });
    broken.handleTap();
    // The list holds the two openable targets in click order and nothing for "not a url", so
    // unusable text is dropped before it reaches the desktop. The test never creates the notes
    // file, and it is passed on without the alert that a missing folder gets.
    EXPECT_EQ(f.applications.opened(), (std::vector<std::string>{"/srv/notes.txt", "https://example.org/"}));
}

// The row.

TEST_F(LiveRowWorld, TheRowShowsRunningApplicationsLessHiddenOnesAndTheDocksOwn) {
    install("alpha");
    const std::string beta = install("beta");
    install("gamma");
    run(1, "alpha");
    run(2, "beta");
    run(3, "gamma");
    // The dock already holds beta, and gamma is hidden by its normalized path, so of three running
    // applications only alpha is left. The model has to be in place before show(), which builds
    // the list.
    delegate.models[state->id()] = std::make_shared<DockItemsModel>(
        std::vector<DockElement>{DockItem("beta", beta, DockItemType::application, "beta")});
    LiveDockConfiguration configuration;
    configuration.hiddenItems = {
        {liveDockNormalizedPath(dock.entry("gamma")), "gamma", LiveDockItemType::application}};
    auto& row = show(configuration);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"alpha"});
    EXPECT_EQ(source->visibleItems(widgetId).size(), 1u) << "the list is stored for the widget's size";
    EXPECT_EQ(row.accessibleName(), QString::fromStdString("liveDock.widget." + widgetId.toString()));
    // The dock lets go of beta: a change of its items brings it in.
    delegate.models[state->id()]->setElements({});
    // The model changes first and the notification follows, because the row reads the model when
    // it hears the post. The expectation comes without settle(), so the row has to update within
    // the post itself.
    platform::NotificationCenter::shared().post(DockNotifications::dockItemsChanged, nullptr,
                                                {{"dockId", state->id().toString()}});
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(LiveRowWorld, DockItemNotificationsConcernTheirDockOnly) {
    auto& row = show();
    // Of these four, the one that names another dock by a valid identifier is turned away. Where
    // no dock can be made out the row takes the notification as its own, which costs a needless
    // refresh instead of a missed one.
    const auto concerns = [&](const void* object, Json info) {
        return row.concernsThisDock(
            platform::Notification(DockNotifications::dockItemsChanged, object, info));
    };
    EXPECT_TRUE(concerns(nullptr, {{"dockId", state->id().toString()}}));
    EXPECT_FALSE(concerns(nullptr, {{"dockId", Uuid::generate().toString()}}));
    EXPECT_TRUE(concerns(nullptr, Json())) << "neither id nor window: every dock";
    EXPECT_TRUE(concerns(&row, {{"dockId", "not a uuid"}})) << "an object that is no dock window";
}

TEST_F(LiveRowWorld, HidingTwiceKeepsOneEntryAndHandsTheConfigurationOnEachTime) {
    install("alpha");
    run(1, "alpha");
    auto& row = show();
    ASSERT_EQ(row.itemViews().size(), 1u);
    // Copied by value, since row is destroyed when the view is replaced below and the item is
    // still needed after that.
    const LiveDockItem alpha = row.shownItems()[0];
    LiveDockConfiguration configuration = row.configuration();
    // The new view starts with alpha already hidden, so both calls to hideItem() meet an existing
    // entry. The entry is not added again, yet the configuration is still handed to the delegate
    // on each call.
    configuration.hiddenItems = {{alpha.stableID, "alpha", LiveDockItemType::application}};
    view = std::make_unique<LiveDockWidgetView>(widgetId, configuration, *state, *source,
                                                [this] { return &f.context; });
    view->hideItem(alpha);
    view->hideItem(alpha);
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 2u);
    for (const auto& update : delegate.widgetConfigurationUpdates) {
        EXPECT_EQ(update.widget, widgetId);
        EXPECT_EQ(update.dock, state->id());
        // The pointer form of any_cast gives null for another type, so the assertion also checks
        // that a Live Dock configuration was handed over and not something wrapped around it.
        const auto* stored = std::any_cast<LiveDockConfiguration>(&update.configuration);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->hiddenItems.size(), 1u);
    }
    // From the item's own menu on a fresh row.
    LiveDockWidgetView fresh(widgetId, {}, *state, *source, [this] { return &f.context; });
    fresh.itemViews().at(0)->contextMenuItems().back().action();
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 3u);
    const auto& last =
        std::any_cast<const LiveDockConfiguration&>(delegate.widgetConfigurationUpdates[2].configuration);
    EXPECT_EQ(last.hiddenItems,
              (std::vector<LiveDockHiddenItem>{{alpha.stableID, "alpha", LiveDockItemType::application}}));
}

TEST_F(LiveRowWorld, SpacersAreEmptyRoomAndTheWidgetMeasuresItsList) {
    dock.setTiles(
        LiveDockSources::kPersistentApps,
        {testing::applicationTile(install("alpha"), "alpha", "alpha"),
         testing::applicationTile(install("beta"), "beta", "beta"), testing::spacerTile("small-spacer-tile"),
         testing::applicationTile(install("gamma"), "gamma", "gamma")});
    LiveDockConfiguration configuration;
    configuration.mode = LiveDockMode::fullDock;
    // Holds just the identifier and the configuration and is not changed again. Its size still
    // changes below, because the list it measures is stored by the view under the widget's
    // identifier.
    const LiveDockWidget widget{widgetId, configuration};
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), 48)
        << "one icon before the view stored a list";
    auto& row = show(configuration);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"alpha", "beta", "|", "gamma"}));
    // Three icons of 48 and a small spacer of 24 make 168, and the three gaps between four
    // elements add 4 each: 168 + 12 = 180. The length runs along the dock, so it is the same for
    // both orientations.
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), 180);
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::vertical), 180);
    ASSERT_EQ(row.spacerViews().size(), 1u);
    EXPECT_EQ(row.spacerViews()[0]->size(), QSize(24, 48));
    // Mouse events pass through the spacer to the widget beneath it, so empty room does not
    // swallow clicks.
    EXPECT_TRUE(row.spacerViews()[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(row.itemViews().size(), 3u);
    EXPECT_EQ(row.sizeHint(), QSize(180, 48));
    // Off screen the list goes, and the widget measures one icon again.
    view.reset();
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), 48);
    state->setOrientation(DockOrientation::vertical);
    auto& column = show(configuration);
    // The spacer is half an icon along the dock and a full icon across it, so turning the dock
    // swaps 24 x 48 for 48 x 24.
    EXPECT_EQ(column.spacerViews().at(0)->size(), QSize(48, 24));
}

TEST_F(LiveRowWorld, RunningDotsAppearInFullDockOnlyAndBadgesCountTheRow) {
    const std::string alpha = install("alpha");
    dock.setTiles(LiveDockSources::kPersistentApps,
                  {testing::applicationTile(alpha, "alpha", "alpha"),
                   testing::applicationTile(install("beta"), "beta", "beta")});
    run(1, "alpha");
    LiveDockConfiguration full;
    full.mode = LiveDockMode::fullDock;
    auto& row = show(full);
    ASSERT_EQ(row.itemViews().size(), 2u);
    EXPECT_TRUE(row.itemViews()[0]->options().showRunningIndicator);
    EXPECT_FALSE(row.itemViews()[1]->options().showRunningIndicator) << "beta does not run";
    EXPECT_TRUE(row.itemViews()[0]->options().showBadge);
    // Taken before the badge changes, for the comparison below. The new count needs
    // requestRefresh() because editing the map alone reaches nobody.
    const auto signature = row.lastDockResizeSignature();
    badges["alpha"] = 3;
    source->requestRefresh();
    settle();
    EXPECT_EQ(row.itemViews()[0]->badge()->label(), "3");
    EXPECT_NE(row.lastDockResizeSignature(), signature) << "a badge change re-lays a fixed dock out";
    LiveDockConfiguration running;
    // This destroys the first row, so row must not be used from here on. Beta does not run and
    // drops out in this mode, which leaves one item, without a dot although it runs.
    auto& apps = show(running);
    ASSERT_EQ(apps.itemViews().size(), 1u);
    EXPECT_FALSE(apps.itemViews()[0]->options().showRunningIndicator);
}

TEST_F(LiveRowWorld, TheDockWindowFollowsTheRowsSizeFixedOrFloating) {
    for (const char* name : {"alpha", "beta", "gamma"}) install(name);
    run(1, "alpha");
    run(2, "beta");
    for (const bool fixed : {true, false}) {
        platform::SimDockWindowFactory factory;
        auto shared =
            std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
        shared->setIconSize(64);
        shared->setCollapseMode(CollapseMode::none);
        if (fixed) {
            shared->setMode(DockMode::fixed);
            shared->setPinnedEdge(DockEdge::bottom);
        }
        const auto window = CustomWindow::create(Rect(0, 0, 200, 100), shared, factory, f.context);
        // The widget in the model and the row below carry the same identifier. The window measures
        // the widget, the widget measures the list the row stored, and with different identifiers
        // a change in the row would not reach the window.
        delegate.models[shared->id()] = std::make_shared<DockItemsModel>(
            std::vector<DockElement>{AnyDockWidget(LiveDockWidget{widgetId, {}})}, window);
        delegate.primaryWindows = {window};
        LiveDockWidgetView row(widgetId, {}, *shared, *source, [this] { return &f.context; });
        row.show();
        settle();
        // The width with two applications running serves as the base, so the window's own margins
        // cancel out. A third application adds one icon of 64 and one gap of 4.
        const double one = window->frame().width();
        run(3, "gamma");
        settle();
        EXPECT_DOUBLE_EQ(window->frame().width() - one, 64 + 4) << "a third application, fixed " << fixed;
        f.applications.stopRunning(3);
        settle();
        EXPECT_DOUBLE_EQ(window->frame().width(), one) << fixed;
        // The delegate outlives this pass while the factory does not, so it has to let go of the
        // window and the model. The next pass would otherwise also start with a closed window
        // still listed.
        window->close();
        delegate.primaryWindows.clear();
        delegate.models.clear();
    }
}

// The settings page.

class LiveDockPage : public ::testing::Test {
  protected:
    // Settings is declared after the objects it is built from. Members are initialised in
    // declaration order, so moving it above them would hand it objects that do not exist yet.
    LiveDockPage() : settings({defaults, notifications, {}, nativeDock, loginItems}) {}

    LiveDockConfigView& make(LiveDockConfiguration initial = {}) {
        stored = std::move(initial);
        // The page reads and writes through the binding, so stored is the single copy of the
        // configuration. Reports take a separate callback, which lets a test tell a write from a
        // report. The picture loader answers at once and notes whom it was asked for.
        page = std::make_unique<LiveDockConfigView>(
            ConfigurationBinding<LiveDockConfiguration>{[this] { return stored; },
                                                        [this](const LiveDockConfiguration& c) {
                                                            stored = c;
                                                            ++writes;
                                                        }},
            [this](const LiveDockConfiguration& c) { reports.push_back(c); }, settings,
            std::vector<LiveDockMode>{LiveDockMode::fullDock, LiveDockMode::runningApps},
            [](QWidget* parent) { return new QLabel("notice", parent); },
            [this](const LiveDockHiddenItem& entry, QObject*, std::function<void(QImage)> arrived) {
                loaded.push_back(entry.stableID);
                arrived(QImage(8, 8, QImage::Format_ARGB32));
            });
        page->resize(600, 900);
        page->show();
        return *page;
    }

    testing::Folder folder;
    platform::UserDefaults defaults{folder / "defaults.json"};
    platform::NotificationCenter notifications;
    platform::sim::RecordingSystemDock systemDock{folder / "com.apple.dock.json"};
    NativeDockManager nativeDock{defaults, systemDock, systemDock};
    platform::SimLoginItems loginItems;
    AppSettings settings;
    LiveDockConfiguration stored;
    int writes = 0;
    std::vector<LiveDockConfiguration> reports;
    std::vector<std::string> loaded;
    std::unique_ptr<LiveDockConfigView> page;
};

TEST_F(LiveDockPage, RunningIndicatorsShowInFullDockOnlyAndEveryChoiceIsWrittenThenReported) {
    LiveDockConfiguration initial;
    initial.showRunningIndicators = false;
    auto& p = make(initial);
    // Visibility is asked relative to the page, so the answer is about the section itself and does
    // not depend on whether the page is on screen.
    EXPECT_FALSE(p.runningIndicatorsSection()->isVisibleTo(&p));
    EXPECT_TRUE(p.modeRow(LiveDockMode::runningApps)->isSelected());
    p.modeRow(LiveDockMode::runningApps)->click();
    ASSERT_EQ(reports.size(), 1u) << "the selected mode still reports";
    EXPECT_EQ(writes, 1);
    p.modeRow(LiveDockMode::fullDock)->click();
    EXPECT_EQ(stored.mode, LiveDockMode::fullDock);
    EXPECT_TRUE(p.modeRow(LiveDockMode::fullDock)->isSelected());
    EXPECT_TRUE(p.runningIndicatorsSection()->isVisibleTo(&p));
    EXPECT_FALSE(p.runningIndicatorsToggle()->isChecked()) << "the stored value";
    p.runningIndicatorsToggle()->click();
    EXPECT_TRUE(reports.back().showRunningIndicators);
    // One report each for the mode that was already selected, the change to full dock, and the
    // switch.
    EXPECT_EQ(reports.size(), 3u);
    ASSERT_TRUE(p.accessibilityNotice());
    EXPECT_TRUE(p.accessibilityNotice()->isVisibleTo(&p));
}

TEST_F(LiveDockPage, SpacingReadsWholePixelsAndTheSliderGivesEvenSteps) {
    LiveDockConfiguration initial;
    initial.iconSpacing = 5.9;
    auto& p = make(initial);
    EXPECT_EQ(p.spacingValue()->text(), "5px");
    EXPECT_TRUE(reports.empty()) << "placing the slider writes nothing";
    // One slider step stands for two pixels, so positions 0 to 8 cover 0 to 16 and an odd spacing
    // cannot be picked by dragging.
    EXPECT_EQ(p.spacingSlider()->minimum() * 2, 0);
    EXPECT_EQ(p.spacingSlider()->maximum() * 2, 16);
    p.spacingSlider()->setValue(p.spacingSlider()->maximum());
    EXPECT_DOUBLE_EQ(stored.iconSpacing, 16);
    p.spacingSlider()->setValue(3);
    EXPECT_DOUBLE_EQ(reports.back().iconSpacing, 6);
    EXPECT_EQ(p.spacingValue()->text(), "6px");
    // A value set directly goes through the same steps: 7 lies between 6 and 8 and becomes 8, and
    // 40 is held at the maximum of 16.
    p.setIconSpacing(7);
    EXPECT_DOUBLE_EQ(stored.iconSpacing, 8) << "no odd spacing";
    p.setIconSpacing(40);
    EXPECT_DOUBLE_EQ(stored.iconSpacing, 16);
}

TEST_F(LiveDockPage, ShowingEntriesRemovesEveryCopyAndShowAllLeavesTheEmptyBox) {
    LiveDockConfiguration initial;
    // The first and third entries share a stable identifier under different names, which is what
    // the removal below turns on.
    initial.hiddenItems = {{"/apps/a.desktop", "A", LiveDockItemType::application},
                           {"spacer-1", "Spacer", LiveDockItemType::spacer},
                           {"/apps/a.desktop", "A again", LiveDockItemType::application},
                           {"https://example.org/", "Site", LiveDockItemType::url}};
    auto& p = make(initial);
    EXPECT_FALSE(p.emptyHiddenText());
    ASSERT_EQ(p.hiddenEntryIcons().size(), 4u);
    EXPECT_EQ(p.hiddenEntryIcons()[1]->property("symbol").toString(), "rectangle.dashed");
    EXPECT_EQ(LiveDockConfigView::typeLabel(LiveDockItemType::spacer), "Spacer");
    EXPECT_EQ(LiveDockConfigView::typeLabel(LiveDockItemType::url), "URL");
    // The pictures are requested from the event loop, so the list of loads is complete only after
    // pumping. The spacer carries a symbol instead and is never asked for.
    testing::pumpEvents();
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"/apps/a.desktop", "/apps/a.desktop", "https://example.org/"}))
        << "every entry but the spacer loads its picture";
    ASSERT_EQ(p.showButtons().size(), 4u);
    // Showing the first entry removes the third as well, in one report. Had the copy stayed, the
    // item would remain hidden although the user asked to see it.
    p.showButtons()[0]->click();
    EXPECT_EQ(stored.hiddenItems,
              (std::vector<LiveDockHiddenItem>{{"spacer-1", "Spacer", LiveDockItemType::spacer},
                                               {"https://example.org/", "Site", LiveDockItemType::url}}));
    EXPECT_EQ(reports.size(), 1u);
    testing::pumpEvents();
    ASSERT_TRUE(p.showAllButton());
    p.showAllButton()->click();
    EXPECT_TRUE(stored.hiddenItems.empty());
    ASSERT_TRUE(p.emptyHiddenText());
    EXPECT_EQ(p.emptyHiddenText()->text(), "No hidden items. Right-click any item in the widget to hide it.");
    // The button and the empty text exclude each other, and the accessor of the absent one returns
    // null.
    EXPECT_FALSE(p.showAllButton());
}

TEST_F(LiveDockPage, TheDockSwitchWritesTheApplicationSettingOnly) {
    auto& p = make();
    EXPECT_EQ(p.nativeDockToggle()->accessibleName(), "liveDockConfig.disableNativeMacOSDockToggle");
    // The text of the untouched state is kept as a base, so the test needs no wording and can
    // check that the page returns to it.
    const QString off = p.nativeDockStatus()->text();
    p.nativeDockToggle()->click();
    EXPECT_TRUE(settings.disableNativeMacOSDock());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(writes, 0);
    EXPECT_NE(p.nativeDockStatus()->text(), off) << "the status follows at once";
    // Changed behind the page's back. The switch and its text have to follow the setting and not
    // just their own clicks.
    settings.setDisableNativeMacOSDock(false);
    EXPECT_FALSE(p.nativeDockToggle()->isChecked());
    EXPECT_EQ(p.nativeDockStatus()->text(), off);
    // Lets work started by the two changes finish while the recording dock and the temporary
    // folder still exist.
    nativeDock.waitUntilIdle();
}

}  // namespace
}  // namespace wharfside
