// Badges on the application's side: what is observed and when, the counts copied into the docks'
// items, and the element updates that release widgets or name an unknown dock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "AppDelegateTestSupport.h"
#include "app/BadgeSystem.h"
#include "dock/badges/BadgeObserver.h"
#include "model/NotificationSettings.h"
#include "platform/Notification.h"
#include "platform/sim/SimApplications.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

template <int N>
struct Widget {
    using Configuration = SpacerConfiguration;
    Uuid id;
    SpacerConfiguration configuration;
    static const WidgetMetadata& metadata();
};
// The position is the template argument used in the tests, so reordering this list changes what
// widget<0>() to widget<2>() mean.
constexpr const char* kWidgetIdentifiers[] = {"com.wharfside.widget.livedock",
                                              "com.wharfside.widget.metronome", "com.wharfside.widget.timer"};
template <int N>
const WidgetMetadata& Widget<N>::metadata() {
    // Each `N` has its own static object, built on first use, so the returned reference stays
    // valid. `N` must be an index of the identifier list.
    static const WidgetMetadata m{kWidgetIdentifiers[N], "Widget", "", "", "", "1"};
    return m;
}
template <int N>
DockElement widget() {
    // The widget and its configuration get the same fresh id, so two calls never make the same
    // element.
    const Uuid id = Uuid::generate();
    return DockElement(AnyDockWidget(Widget<N>{id, SpacerConfiguration{id}}));
}

DockElement application(const std::string& name, std::optional<std::string> bundleID, std::string path = {}) {
    if (path.empty()) path = "/usr/share/applications/" + name + ".desktop";
    // Passing no bundle id leaves the path as the only way to find which application the item
    // stands for; several tests rely on that.
    return DockElement(DockItem(name, path, DockItemType::application, std::move(bundleID)));
}

DockElement folder(const std::string& path) {
    // The folder has a bundle id on purpose: it shows that an item is left out for its type and
    // not for want of an id.
    return DockElement(DockItem("Folder", path, DockItemType::folder, std::string("org.example.Folder")));
}

// Finds no badges at all. The observer can start and stop with it, while the numbers in the
// refresh tests come from RecordingServices::cachedBadges.
class TableReader final : public BadgeReading {
  public:
    std::optional<BadgeValue> badge(const std::string&) override { return std::nullopt; }
    BadgeMap allBadges() override { return {}; }
};

// A delegate with one dock, badge settings of its own, and a badge system on the test's time.
struct BadgeFixture {
    BadgeFixture() {
        // The fixture's own settings replace the standard ones before the delegate is made, so the
        // delegate and the badge system obey the same switch.
        app.dock.services.notificationSettings = &settings;
        // Reading other applications needs no permission on X11.
        app.sim.accessibility->trusted = true;
        delegate = &app.make();
        delegate->makeNewDock(false);
        delegate->saveDocks();
        dock = delegate->docks()[0]->dockState().id();
        // Drops the calls recorded while starting, so that a test sees those it causes itself.
        app.services.calls.clear();
    }
    // Built on the first call and kept for the rest of the test, so a test can set up docks,
    // settings and permission beforehand.
    BadgeSystem& system() {
        if (!system_)
            system_.emplace(BadgeSystem::Collaborators{
                observer, settings, platform::NotificationCenter::shared(), app.scheduler, app.dock,
                app.sim.platform.accessibility.get(), app.sim.applications});
        return *system_;
    }
    void setElements(std::vector<DockElement> elements) {
        delegate->itemsModel(dock)->setElements(std::move(elements));
    }
    // Lists a number for each element that is an item, folders included, and skips widgets.
    // Positions in the result therefore shift by one after each widget in the dock.
    std::vector<std::int64_t> counts() {
        std::vector<std::int64_t> result;
        for (const auto& element : delegate->itemsModel(dock)->elements())
            if (const auto* item = element.item()) result.push_back(item->notificationCount);
        return result;
    }

    AppHarness app;
    // Takes its store from `app`, which has to be declared before it.
    NotificationSettings settings{app.store.defaults, platform::NotificationCenter::shared()};
    std::shared_ptr<BadgeObserver> observer = BadgeObserver::create(
        std::make_shared<TableReader>(), app.scheduler, platform::NotificationCenter::shared());
    AppDelegate* delegate = nullptr;
    Uuid dock;
    // Declared last so that it is destroyed first, before the settings, the observer and the
    // harness it was given.
    std::optional<BadgeSystem> system_;
};

// A desktop entry of an application in a folder of the test's own.
std::string writeEntry(const std::filesystem::path& folder, const std::string& id) {
    std::filesystem::create_directories(folder);
    const auto path = folder / (id + ".desktop");
    // The temporary stream closes at the end of this statement, so the entry is complete on disk
    // when its path is returned. Its file name, without the .desktop ending, is the id the tests
    // expect for the application.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true\n";
    return path.string();
}

TEST(BadgeObservation, WithoutApplicationItemsItStopsAndSaysSo) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    f.setElements({folder("/tmp")});
    platform::LogCapture log;
    f.system().startBadgeObservation();
    EXPECT_TRUE(log.contains("No app bundle IDs found to observe", "BadgeSystem"));
    EXPECT_FALSE(f.observer->isObserving());
    EXPECT_TRUE(f.system().observedBadgeBundleIds().empty());
}

TEST(BadgeObservation, UnchangedDocksStartTheObserverOnce) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    const auto entry = writeEntry(f.app.store.folder / "applications", "org.example.Linked");
    const auto link = f.app.store.folder / "Linked.desktop";
    // The link's own name says only "Linked", while the expected id is org.example.Linked. The id
    // can thus come only from the file the link points to.
    std::filesystem::create_symlink(entry, link);
    // Four items give two ids: Mail brings its own, Linked gets one through the link, Broken
    // points at a file that doesn't exist, and the folder is no application.
    f.setElements({application("Mail", std::string("org.example.Mail")),
                   application("Linked", std::nullopt, link),
                   application("Broken", std::nullopt, "/nonexistent/Broken.desktop"), folder("/tmp")});
    platform::LogCapture log;
    f.system().startBadgeObservation();
    f.system().startBadgeObservation();
    EXPECT_EQ(f.system().observedBadgeBundleIds(),
              (std::set<std::string>{"org.example.Linked", "org.example.Mail"}));
    const auto started = log.messages("BadgeObserver");
    // Counted over two starts: the second finds the same set of ids and must leave the running
    // observer alone.
    EXPECT_EQ(std::count(started.begin(), started.end(), "Started observing 2 apps"), 1);
    EXPECT_EQ(log.messages("BadgeSystem"), std::vector<std::string>{"Started observing 2 apps (AX mode)"});
    // A new application item widens the set.
    auto elements = f.delegate->itemsModel(f.dock)->elements();
    elements.push_back(application("Notes", std::string("org.example.Notes")));
    f.delegate->updateDockElements(elements, f.dock);
    f.system().startBadgeObservation();
    EXPECT_EQ(f.observer->observedBundleIds().size(), 3u);
}

TEST(BadgeObservation, ADesktopThatWithholdsAccessibilityObservesNothing) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    f.setElements({application("Mail", std::string("org.example.Mail"))});
    f.system().startBadgeObservation();
    // Has to hold before permission is withdrawn, or the last check would pass without anything
    // having been stopped.
    ASSERT_TRUE(f.observer->isObserving());
    f.app.sim.accessibility->trusted = false;
    platform::LogCapture log;
    // Starting again without permission doesn't merely do nothing: it also ends the observation
    // already under way.
    f.system().startBadgeObservation();
    EXPECT_TRUE(log.contains("Accessibility not enabled, cannot observe badges", "BadgeSystem"));
    EXPECT_FALSE(f.observer->isObserving());
}

TEST(BadgeObservation, ALiveDockWidgetAddsTheRunningApplicationsAndTheSystemSettings) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    // The id of the running application carries the .desktop ending, and the expected set has it
    // without. The second application has no id at all and adds nothing.
    f.app.sim.applications->startRunning(
        {41, std::string("org.example.Running.desktop"), "Running", "", "/bin/x", "x"});
    f.app.sim.applications->startRunning({42, std::nullopt, "Unmatched", "", "/bin/y", "y"});
    f.setElements({widget<0>()});
    EXPECT_EQ(f.system().collectBadgeBundleIDs(),
              (std::set<std::string>{"com.apple.systempreferences", "org.example.Running"}));
    // The same applications are still running, so the empty result shows that it is the live dock
    // widget that brings them in.
    f.setElements({widget<1>()});
    EXPECT_TRUE(f.system().collectBadgeBundleIDs().empty());
}

TEST(BadgeObservation, BadgesSwitchedOffObserveNothingAndSwitchingFollowsOnALaterTurn) {
    BadgeFixture f;
    f.setElements({application("Mail", std::string("org.example.Mail"))});
    platform::LogCapture log;
    // Badges have not been switched on here, so setting up only says so and waits for the switch.
    f.system().setupBadgeSystem();
    EXPECT_TRUE(log.contains("Setup complete - badges disabled (will start when enabled)", "BadgeSystem"));
    f.system().startBadgeObservation();
    EXPECT_FALSE(f.observer->isObserving());

    f.settings.setGlobalBadgesEnabled(true);  // announced on a later turn of the event loop
    // Delivers the announcement, to which the system answers by putting off its reaction. The
    // reaction itself runs when the scheduler advances, which is why switching takes both steps,
    // here and when switching off below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains("Deferring settings change reaction (enabled: true)", "BadgeSystem"));
    EXPECT_FALSE(f.observer->isObserving()) << "deferred once more";
    f.app.scheduler.advance(0);
    EXPECT_TRUE(f.observer->isObserving());

    f.settings.setGlobalBadgesEnabled(false);
    QCoreApplication::processEvents();
    f.app.scheduler.advance(0);
    EXPECT_FALSE(f.observer->isObserving());
    EXPECT_TRUE(f.system().observedBadgeBundleIds().empty());
}

TEST(BadgeObservation, AChangeOfTheBadgesAsksTheDelegateForARefresh) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    f.setElements({application("Mail", std::string("org.example.Mail"))});
    f.system().setupBadgeSystem();
    // Filled in the recording services, from which the delegate takes its numbers. The observer's
    // reader would report none.
    f.app.services.cachedBadges = {{"org.example.Mail", BadgeValue::ofCount(4)}};
    // Posted by hand in place of a real change. The badge system set up above listens for it, and
    // the refresh it asks for runs once the scheduler advances.
    platform::NotificationCenter::shared().post(DockNotifications::badgeCountsDidChange);
    f.app.scheduler.advance(0);
    EXPECT_EQ(f.counts(), std::vector<std::int64_t>{4});
}

TEST(BadgeCountRefresh, CopiesEachApplicationsBadgeNumberAndAnnouncesOnce) {
    BadgeFixture f;
    f.settings.setGlobalBadgesEnabled(true);
    const auto entry = writeEntry(f.app.store.folder / "applications", "org.example.Entry");
    auto stale = application("Stale", std::string("org.example.Stale"));
    // Has a count but no cached badge, so the refresh must bring it back to 0.
    stale.item()->notificationCount = 9;
    auto unreadable = application("Unreadable", std::nullopt, "/nonexistent/Unreadable.desktop");
    // Its id can't be worked out, as there is neither a bundle id nor a readable entry. Nothing
    // can be looked up for it, and the refresh must leave the 3 as it is.
    unreadable.item()->notificationCount = 3;
    f.setElements({application("Mail", std::string("org.example.Mail")),
                   application("Entry", std::string(""), entry), stale, unreadable, folder("/tmp"),
                   widget<2>(), application("Dot", std::string("org.example.Dot"))});
    // Covers each kind of badge: a count is copied, the number is taken out of the text "3 new",
    // and a dot counts as 1. The folder's 8 must not be used.
    f.app.services.cachedBadges = {{"org.example.Mail", BadgeValue::ofCount(5)},
                                   {"org.example.Entry", BadgeValue::ofText("3 new")},
                                   {"org.example.Dot", BadgeValue::dot()},
                                   {"org.example.Folder", BadgeValue::ofCount(8)}};
    // Recording starts after setElements, so the list's own change is not among the announcements
    // counted below.
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockItemsChanged});
    f.delegate->scheduleBadgeCountRefresh();
    EXPECT_EQ(f.counts(), (std::vector<std::int64_t>{0, 0, 9, 3, 0, 0})) << "on a later turn";
    f.app.scheduler.advance(0);
    // In order: Mail 5, Entry 3 from its text, Stale from 9 down to 0, Unreadable still 3, the
    // folder 0 and Dot 1. The timer between the last two is a widget and has no number here.
    EXPECT_EQ(f.counts(), (std::vector<std::int64_t>{5, 3, 0, 3, 0, 1}));
    ASSERT_EQ(posted.posted().size(), 2u) << "the dock's own announcement, then the refresh's";
    // The refresh's announcement names no dock and carries no details; it stands for all the docks
    // at once.
    EXPECT_EQ(posted.posted()[1].object, nullptr);
    EXPECT_TRUE(posted.posted()[1].userInfo().is_null() || posted.posted()[1].userInfo().empty());

    f.delegate->scheduleBadgeCountRefresh();
    f.app.scheduler.advance(0);
    EXPECT_EQ(posted.posted().size(), 2u) << "nothing changed";
}

TEST(BadgeCountRefresh, WithBadgesOffTheCountsStayAsTheyAre) {
    BadgeFixture f;
    f.setElements({application("Mail", std::string("org.example.Mail"))});
    f.app.services.cachedBadges = {{"org.example.Mail", BadgeValue::ofCount(5)}};
    // Badges were not switched on in this test, so the cached 5 must not reach the item.
    f.delegate->scheduleBadgeCountRefresh();
    f.app.scheduler.advance(0);
    EXPECT_EQ(f.counts(), std::vector<std::int64_t>{0});
}

TEST(DockElementUpdates, AnUnknownDockIsReportedAndNeitherSavedNorAnnounced) {
    BadgeFixture f;
    const Uuid unknown = Uuid::generate();
    const auto before = f.app.persistence.loadDockData();
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockItemsChanged, DockNotifications::dockConfigurationChanged});
    platform::LogCapture log;
    // The last argument asks for saving at once. Together with the second of scheduler time below,
    // this leaves neither an immediate nor a delayed save unnoticed.
    f.delegate->updateDockElements({application("Mail", std::string("org.example.Mail"))}, unknown, true);
    f.app.scheduler.advance(1);
    EXPECT_TRUE(log.contains("❌ Dock not found for ID: " + unknown.toString(), "AppDelegate"));
    EXPECT_TRUE(posted.posted().empty());
    // The stored docks are compared as a whole with those read before the update.
    EXPECT_EQ(f.app.persistence.loadDockData(), before);
    EXPECT_EQ(f.delegate->itemsModel(unknown), nullptr);
}

TEST(DockElementUpdates, WidgetsThatLeaveTheListAreReleasedAndMovedOnesKept) {
    BadgeFixture f;
    const auto metronome = widget<1>();
    const auto timer = widget<2>();
    const auto mail = application("Mail", std::string("org.example.Mail"));
    f.setElements({metronome, mail, timer});
    // Forgets what setting the first list caused, so that the calls checked below belong to the
    // two updates.
    f.app.services.calls.clear();
    // The same three elements in reverse order. Their ids are unchanged, so no widget counts as
    // gone and none is released.
    f.delegate->updateDockElements({timer, mail, metronome}, f.dock);
    EXPECT_TRUE(std::none_of(f.app.services.calls.begin(), f.app.services.calls.end(),
                             [](const std::string& call) { return call.starts_with("runtimes."); }));
    f.delegate->updateDockElements({mail}, f.dock, true);
    std::vector<std::string> released;
    // Keeps the releases and cuts the "@seconds" ending, so the comparison doesn't depend on the
    // time.
    for (const auto& call : f.app.services.calls)
        if (call.starts_with("runtimes.")) released.push_back(call.substr(0, call.find('@')));
    // The order follows the list being replaced, which the first update left as timer, mail,
    // metronome; hence the timer goes first.
    EXPECT_EQ(released, (std::vector<std::string>{"runtimes.timer " + timer.id().toString(),
                                                  "runtimes.metronome " + metronome.id().toString()}));
    // The scheduler has not advanced since the update, so the save must have happened within the
    // call.
    EXPECT_EQ(f.app.persistence.loadDockData().docks[0].elements.size(), 1u) << "saved at once";
}

}  // namespace
}  // namespace wharfside::testing
