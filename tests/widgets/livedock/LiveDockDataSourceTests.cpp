#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "../../support/Spin.h"
#include "LiveDockFixtures.h"
#include "platform/DesktopDock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimDistributedNotifications.h"
#include "widgets/livedock/LiveDockDataSource.h"

namespace wharfside {
namespace {

using platform::InstalledApplication;
using platform::RunningApplication;

// A data source on simulated applications and time. Fetches run at once, as on an idle worker, or
// wait until the test runs them.
class LiveDockSourceTest : public ::testing::Test {
  protected:
    LiveDockSourceTest() {
        for (const char* name : {"alpha", "beta", "gamma"})
            installed.push_back({std::string(name) + ".desktop", name, "", "", "", {}, dock.entry(name)});
        applications.setInstalled(installed);
    }

    LiveDockDataSource::Collaborators collaborators() {
        LiveDockDataSource::Collaborators c;
        c.scheduler = &scheduler;
        c.applications = &applications;
        c.preferences = dock.preferences();
        c.preferenceFile = dock.preferences()->defaults().file();
        c.distributedNotifications = &notifications;
        c.launchDate = [](std::int32_t pid) { return std::optional<double>(pid); };
        c.loadIcon = [this](const std::string&, LiveDockItemType, QObject*,
                            std::function<void(QImage)> arrived) {
            ++iconLoads;
            arrived(QImage(2, 2, QImage::Format_ARGB32));
        };
        c.runInBackground = [this](std::function<void()> work) {
            fetchTimes.push_back(scheduler.now());
            if (holdFetches)
                jobs.push_back(std::move(work));
            else
                work();
        };
        c.runOnMain = [](std::function<void()> work) { work(); };
        return c;
    }

    void start(int pid, const std::string& name) {
        applications.startRunning({pid, name + ".desktop", name, "", {}, name, {}});
    }
    // Runs the fetches started so far, and those their results start.
    void runFetches() {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }

    testing::DockFixture dock;
    std::vector<InstalledApplication> installed;
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    platform::SimDistributedNotifications notifications;
    std::deque<std::function<void()>> jobs;
    std::vector<double> fetchTimes;
    int iconLoads = 0;
    bool holdFetches = false;
};

TEST_F(LiveDockSourceTest, RequestsDuringAFetchGiveOneFollowUpWhoseResultAloneIsPublished) {
    start(10, "alpha");
    holdFetches = true;
    LiveDockDataSource source(collaborators());
    int published = 0;
    QObject::connect(&source, &LiveDockDataSource::itemsChanged, [&] { ++published; });
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(source.isLoading());

    start(11, "beta");
    for (int i = 0; i < 3; ++i) source.requestRefresh();
    EXPECT_EQ(jobs.size(), 1u);
    runFetches();
    EXPECT_EQ(fetchTimes.size(), 2u);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(testing::namesOf(source.items()), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_FALSE(source.isLoading());
    // Pictures are loaded once per path; an unchanged list is not published again.
    EXPECT_EQ(iconLoads, 2);
    ASSERT_TRUE(source.items()[0].icon);
    source.requestRefresh();
    runFetches();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(iconLoads, 2);
}

TEST_F(LiveDockSourceTest, ABurstOfLaunchesRefreshesOnceAfterItsLastSignal) {
    LiveDockDataSource source(collaborators());
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    runFetches();
    fetchTimes.clear();
    const double first = scheduler.now();
    for (int i = 0; i < 10; ++i) {
        start(100 + i, "gamma");
        scheduler.advance(0.05);
        runFetches();
    }
    // The last launch came at first + 0.45.
    scheduler.advance(0.1);
    runFetches();
    ASSERT_EQ(fetchTimes.size(), 1u);
    EXPECT_NEAR(fetchTimes[0], first + 0.45 + 0.075, 1e-9);
}

TEST_F(LiveDockSourceTest, ALaunchThatNeverShowsIsRetriedThreeTimesAtGrowingIntervals) {
    LiveDockDataSource source(collaborators());
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    runFetches();
    fetchTimes.clear();
    // Launched, but matched to no installed entry, so no list shows it.
    applications.startRunning({77, std::nullopt, "tool", "", {}, "tool", {}});
    for (int step = 0; step < 200; ++step) {
        scheduler.advance(0.05);
        runFetches();
    }
    ASSERT_EQ(fetchTimes.size(), 4u);
    EXPECT_NEAR(fetchTimes[1] - fetchTimes[0], 0.75, 1e-6);
    EXPECT_NEAR(fetchTimes[2] - fetchTimes[1], 2.0, 1e-6);
    EXPECT_NEAR(fetchTimes[3] - fetchTimes[2], 5.0, 1e-6);
    EXPECT_TRUE(source.launchSettleTracker().attemptsByProcessIdentifier.empty());

    // One that shows in the next list is not retried.
    fetchTimes.clear();
    start(78, "beta");
    for (int step = 0; step < 40; ++step) {
        scheduler.advance(0.05);
        runFetches();
    }
    EXPECT_EQ(fetchTimes.size(), 1u);
}

// Written back to back as a settings writer or an editor writes them: most land within one tick of
// the file system's clock with the size of the one before, so only the file itself tells them apart.
// Here every write keeps the first one's time of change, as if all fell in one tick.
TEST_F(LiveDockSourceTest, ThePreferenceFileIsFollowedThroughReplacementsAndOtherFilesBesideItChangeNothing) {
    LiveDockDataSource source(collaborators());
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    ASSERT_TRUE(source.isWatchingPreferences());
    const std::filesystem::path file = dock.preferences()->defaults().file();
    const auto tick = std::filesystem::file_time_type::clock::now();
    const auto replace = [tick](const std::filesystem::path& target, const std::string& text) {
        const auto written = target.parent_path() / (target.filename().string() + ".new");
        std::ofstream(written) << text;
        std::filesystem::last_write_time(written, tick);
        std::filesystem::rename(written, target);
    };
    const auto inPlace = [tick](const std::filesystem::path& target, const std::string& text) {
        std::ofstream(target) << text;
        std::filesystem::last_write_time(target, tick);
    };
    // Fetches that a change starts, once the dock's quiet period is over.
    const auto fetchesAfter = [&](const std::function<void()>& change, int milliseconds = 1500) {
        const std::size_t before = fetchTimes.size();
        change();
        testing::spinUntil(
            [&] {
                scheduler.advance(0.35);
                return fetchTimes.size() > before;
            },
            milliseconds);
        return fetchTimes.size() - before;
    };
    const auto text = [](int write) {
        return R"({"persistent-apps":[], "n":)" + std::to_string(write) + "}";
    };
    for (int write = 1; write <= 7; ++write) {
        SCOPED_TRACE(write);
        const bool atomic = write != 3 && write != 6;
        EXPECT_EQ(fetchesAfter([&] { atomic ? replace(file, text(write)) : inPlace(file, text(write)); }), 1u)
            << (atomic ? "a replacement" : "a write in place") << " is seen, every one";
    }
    // The folder's event comes at once; a quarter of a second is plenty to see that none follows.
    EXPECT_EQ(fetchesAfter([&] { replace(file.parent_path() / "other.json", "{}"); }, 250), 0u)
        << "another file of the folder";
}

TEST_F(LiveDockSourceTest, WithoutAWatchOfThePreferencesRunningAppsModePollsToo) {
    auto c = collaborators();
    c.preferenceFile = std::filesystem::path("/nonexistent-wharfside-folder/prefs.json");
    LiveDockDataSource source(c);
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    EXPECT_FALSE(source.isWatchingPreferences());
    EXPECT_TRUE(source.isPolling());
}

TEST_F(LiveDockSourceTest, MonitorsOnlyWhileAWidgetIsShown) {
    dock.setTiles("persistent-apps", Json::array());
    LiveDockDataSource source(collaborators());
    const Uuid first = Uuid::generate(), second = Uuid::generate();
    notifications.deliver("com.apple.dock.prefchanged", std::nullopt);
    scheduler.advance(1);
    EXPECT_TRUE(fetchTimes.empty());

    source.widgetAppeared(first, LiveDockMode::runningApps);
    EXPECT_TRUE(source.isMonitoring());
    EXPECT_TRUE(source.isWatchingPreferences());
    EXPECT_FALSE(source.isPolling());
    EXPECT_EQ(fetchTimes.size(), 1u);
    // The same widget in a second dock, then another in the other mode.
    source.widgetAppeared(first, LiveDockMode::runningApps);
    EXPECT_EQ(fetchTimes.size(), 1u);
    source.widgetAppeared(second, LiveDockMode::fullDock);
    EXPECT_EQ(source.currentMode(), LiveDockMode::fullDock);
    EXPECT_TRUE(source.isPolling());
    EXPECT_EQ(fetchTimes.size(), 2u);
    // Full Dock polls every ten seconds, through the dock's 300 ms quiet period.
    scheduler.advance(10.25);
    EXPECT_EQ(fetchTimes.size(), 2u);
    scheduler.advance(0.1);
    EXPECT_EQ(fetchTimes.size(), 3u);

    source.setVisibleItems(first, {});
    source.setVisibleItems(second, {});
    EXPECT_TRUE(source.hasVisibleItems(first));
    EXPECT_TRUE(source.visibleItems(first).empty());
    source.widgetDisappeared(first);
    EXPECT_TRUE(source.hasVisibleItems(first));
    source.widgetDisappeared(first);
    EXPECT_FALSE(source.hasVisibleItems(first));
    EXPECT_TRUE(source.isMonitoring());
    source.widgetDisappeared(second);
    source.widgetDisappeared(second);
    EXPECT_EQ(source.lifecycleTracker(), WidgetLifecycleTracker{});
    EXPECT_FALSE(source.isMonitoring());
    EXPECT_FALSE(source.isWatchingPreferences());
    EXPECT_FALSE(source.isPolling());

    // Idle: the dock's changes and launches fetch nothing, and the last list stays.
    const auto last = source.items();
    fetchTimes.clear();
    notifications.deliver("com.apple.dock.prefchanged", std::nullopt);
    start(12, "alpha");
    scheduler.advance(20);
    runFetches();
    EXPECT_TRUE(fetchTimes.empty());
    EXPECT_EQ(source.items(), last);
}

TEST_F(LiveDockSourceTest, TheDocksSignalAndItsFileChangeGiveOneRefresh) {
    dock.setTiles("persistent-apps", Json::array());
    LiveDockDataSource source(collaborators());
    // Each hide of a view rebuilds it: a stop and a start in one turn keep a working watch.
    source.widgetAppeared(std::nullopt, LiveDockMode::runningApps);
    source.widgetDisappeared(std::nullopt);
    source.widgetAppeared(std::nullopt, LiveDockMode::runningApps);
    runFetches();
    fetchTimes.clear();

    dock.setTiles("persistent-apps",
                  Json::array({testing::applicationTile(dock.entry("alpha"), "Alpha", "alpha.desktop")}));
    QElapsedTimer waited;
    waited.start();
    // The file's change arrives through the event loop; then the signal comes within 300 ms.
    while (scheduler.pendingCount() == 0 && waited.elapsed() < 10000) QCoreApplication::processEvents();
    ASSERT_GT(scheduler.pendingCount(), 0u) << "the watch saw no change";
    scheduler.advance(0.1);
    notifications.deliver("com.apple.dock.prefchanged", std::nullopt);
    scheduler.advance(0.29);
    EXPECT_TRUE(fetchTimes.empty());
    scheduler.advance(0.02);
    EXPECT_EQ(fetchTimes.size(), 1u);
}

// The desktop's own dock in place of the dock file: tiles of its entries, held to the watch it gives.
class StandInDesktopDock final : public platform::DesktopDock {
  public:
    Json apps = Json::array();
    int synchronized = 0;
    std::function<void()> changed;
    std::weak_ptr<void> watch_;

    bool synchronize() override {
        ++synchronized;
        return true;
    }
    std::optional<Json> value(const std::string& key) const override {
        if (key == kPersistentApps) return apps;
        return Json::array();
    }
    std::string description() const override { return "the stand-in's apps"; }
    std::shared_ptr<void> watch(std::function<void()> onChange) override {
        changed = std::move(onChange);
        auto watch = std::make_shared<int>(0);
        watch_ = watch;
        return watch;
    }
};

// A desktop dock, looked for once, is what Full Dock shows and follows, in place of the dock file
// (whose tiles it hides), and is watched only while a widget shows.
TEST_F(LiveDockSourceTest, TheDesktopsOwnDockIsMirroredAndFollowedWhileAWidgetShows) {
    dock.setTiles("persistent-apps",
                  Json::array({testing::applicationTile(dock.entry("gamma"), "Gamma", "gamma.desktop")}));
    auto desktopDock = std::make_shared<StandInDesktopDock>();
    desktopDock->apps =
        Json::array({platform::DesktopDockTiles::application(dock.entry("beta"), "beta.desktop", "Beta"),
                     platform::DesktopDockTiles::application(dock.entry("alpha"), "alpha.desktop", "")});
    int searches = 0;
    auto c = collaborators();
    c.findDesktopDock = [&] {
        ++searches;
        return std::shared_ptr<platform::DesktopDock>(desktopDock);
    };
    start(10, "alpha");
    LiveDockDataSource source(std::move(c));
    EXPECT_EQ(source.mirroredDockDescription(), "the stand-in's apps");

    source.widgetAppeared(Uuid::generate(), LiveDockMode::fullDock);
    EXPECT_FALSE(desktopDock->watch_.expired());
    EXPECT_TRUE(source.isWatchingPreferences());
    EXPECT_EQ(testing::namesOf(source.items()), (std::vector<std::string>{"Beta", "alpha"}));
    EXPECT_EQ(source.items()[0].bundleID, "beta");
    EXPECT_TRUE(source.items()[1].isRunning);
    EXPECT_GE(desktopDock->synchronized, 1);

    desktopDock->apps.erase(0);
    fetchTimes.clear();
    desktopDock->changed();
    scheduler.advance(0.31);
    EXPECT_EQ(fetchTimes.size(), 1u);
    EXPECT_EQ(testing::namesOf(source.items()), std::vector<std::string>{"alpha"});

    source.widgetDisappeared(std::nullopt);
    EXPECT_TRUE(desktopDock->watch_.expired());
    EXPECT_FALSE(source.isWatchingPreferences());
    source.widgetAppeared(Uuid::generate(), LiveDockMode::fullDock);
    EXPECT_EQ(searches, 1);
    source.widgetDisappeared(std::nullopt);
}

// Without a desktop dock of its own Full Dock mirrors the dock file, its applications in their order
// and what follows them, follows its changes, and the page names its place.
TEST_F(LiveDockSourceTest, WithoutADesktopDockTheDockFileIsMirrored) {
    dock.setTiles("persistent-apps",
                  Json::array({testing::applicationTile(dock.entry("gamma"), "Gamma", "gamma.desktop"),
                               testing::spacerTile(),
                               testing::applicationTile(dock.entry("alpha"), "Alpha", "alpha.desktop")}));
    const auto folder = dock.root() / "Work";
    std::filesystem::create_directories(folder);
    dock.setTiles("persistent-others", Json::array({platform::DesktopDockTiles::file(folder, true)}));
    int searches = 0;
    auto c = collaborators();
    c.findDesktopDock = [&] {
        ++searches;
        return std::shared_ptr<platform::DesktopDock>();
    };
    start(10, "alpha");
    LiveDockDataSource source(std::move(c));
    EXPECT_EQ(source.mirroredDockDescription(), "the dock list in Wharfside's settings folder");

    source.widgetAppeared(Uuid::generate(), LiveDockMode::fullDock);
    EXPECT_EQ(testing::namesOf(source.items()), (std::vector<std::string>{"Gamma", "|", "Alpha", "Work"}));
    EXPECT_TRUE(source.items()[2].isRunning);
    EXPECT_FALSE(source.items()[0].isRunning);

    // The file's next list, as another program writes it.
    dock.setTiles("persistent-apps",
                  Json::array({testing::applicationTile(dock.entry("alpha"), "Alpha", "alpha.desktop")}));
    ASSERT_TRUE(testing::spinUntil(
        [&] {
            scheduler.advance(0.35);
            return testing::namesOf(source.items()) == std::vector<std::string>{"Alpha", "Work"};
        },
        5000))
        << testing::namesOf(source.items()).size();
    EXPECT_EQ(searches, 1);
    source.widgetDisappeared(std::nullopt);
}

TEST_F(LiveDockSourceTest, BadgesCountOnlyWithTheSwitchOn) {
    start(10, "alpha");
    start(11, "beta");
    bool enabled = false;
    auto c = collaborators();
    c.badgesEnabled = [&] { return enabled; };
    c.cachedBadge = [](const std::string& id) -> std::optional<BadgeValue> {
        if (id == "alpha") return BadgeValue::ofText("3 new");
        if (id == "beta") return BadgeValue::dot();
        return std::nullopt;
    };
    LiveDockDataSource source(std::move(c));
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    runFetches();
    ASSERT_EQ(source.items().size(), 2u);
    EXPECT_EQ(source.items()[0].notificationCount, 0);
    enabled = true;
    source.requestRefresh();
    runFetches();
    EXPECT_EQ(source.items()[0].notificationCount, 3);
    EXPECT_EQ(source.items()[1].notificationCount, 1);
}

TEST_F(LiveDockSourceTest, AssistantsReadTheVisibleItemsOfTheProgramsSource) {
    start(10, "alpha");
    LiveDockDataSource source(collaborators());
    LiveDockDataSource::setShared(&source);
    const auto object = WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::liveDockDataSource);
    ASSERT_TRUE(object);
    const Uuid widget = Uuid::generate();
    EXPECT_FALSE(object->entries(widget));

    LiveDockItem pinned;
    pinned.stableID = liveDockNormalizedPath(dock.entry("alpha"));
    pinned.path = dock.entry("alpha");
    pinned.name = "Alpha";
    LiveDockItem folder;
    folder.stableID = folder.path = "/home/u/Work";
    folder.type = LiveDockItemType::folder;
    source.setVisibleItems(widget, {pinned, folder});
    const auto entries = object->entries(widget);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(*(*entries)[0]["stable_id"]->stringValue(), pinned.stableID);
    EXPECT_TRUE((*entries)[0]["pid"]->isNull());
    EXPECT_EQ((*entries)[0]["running_pid"]->numberValue(), 10);
    EXPECT_TRUE((*entries)[1]["running_pid"]->isNull());

    LiveDockDataSource::setShared(nullptr);
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::liveDockDataSource));
}

}  // namespace
}  // namespace wharfside
