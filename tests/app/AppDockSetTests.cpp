// Removing a dock, reordering the docks, and replacing them all by an imported configuration.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <thread>

#include "AppDelegateTestSupport.h"
#include "platform/Notification.h"
#include "platform/sim/SimDockWindow.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// The widget types that keep a run-time object outside their dock, and one that keeps none.
constexpr const char* kRuntimeIdentifiers[] = {
    "com.wharfside.widget.timer",   "com.wharfside.widget.cpu",       "com.wharfside.widget.memory",
    "com.wharfside.widget.gpu",     "com.wharfside.widget.battery",   "com.wharfside.widget.metronome",
    "com.wharfside.widget.clicker", "com.wharfside.widget.bluetooth", "com.wharfside.widget.url"};

// A widget of the type named by kRuntimeIdentifiers[N]; none of them is registered.
template <int N>
struct RuntimeWidget {
    using Configuration = SpacerConfiguration;
    Uuid id;
    SpacerConfiguration configuration;
    // The static is local to each instantiation, so every N builds its own metadata once, on first
    // use. Only the identifier differs between them; the title and the rest are filler shared by
    // all.
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{kRuntimeIdentifiers[N], "Runtime", "", "", "", "1"};
        return m;
    }
};

template <int N>
DockElement runtimeWidget() {
    // One id serves both the widget and its configuration, so the two agree. Each call generates a
    // new id, so a test that later looks for this id has to keep the returned element.
    const Uuid id = Uuid::generate();
    return DockElement(AnyDockWidget(RuntimeWidget<N>{id, SpacerConfiguration{id}}));
}

// The path is derived from the name: "Mail" gives /usr/share/applications/Mail.desktop. No such
// file is created here.
DockElement application(const std::string& name) {
    return DockElement(
        DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application));
}

// The ids come out in window order, so comparing two results with == checks the order of the docks
// as well as which docks there are.
std::vector<Uuid> idsOf(const std::vector<std::shared_ptr<CustomWindow>>& windows) {
    std::vector<Uuid> ids;
    for (const auto& window : windows) ids.push_back(window->dockState().id());
    return ids;
}

std::vector<Uuid> idsOf(const V5& data) {
    std::vector<Uuid> ids;
    for (const auto& dock : data.docks) ids.push_back(dock.id);
    return ids;
}

// Returns the recorded calls that begin with the prefix, in the order they were made. Searching
// backwards from position 0 can only match at the very start, so this is a starts-with test. The
// text from the first '@' on is dropped: "runtimes.timer A@1" becomes "runtimes.timer A". A call
// without '@' is kept whole, because find then returns npos.
std::vector<std::string> callsStartingWith(const RecordingServices& services, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& call : services.calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(0, call.find('@')));
    return found;
}

// A delegate with `count` docks that have been saved; time in the test's hands.
struct DocksFixture {
    // Passing false makes a new dock without arming a save, so the explicit saveDocks is what puts
    // the docks on disk. The calls recorded during this set-up are cleared last, so a test sees
    // only what it causes itself.
    explicit DocksFixture(int count) : delegate(app.make()) {
        for (int i = 0; i < count; ++i) delegate.makeNewDock(false);
        delegate.saveDocks();
        app.services.calls.clear();
    }
    // Loads from the store on each call, so a test can compare what is on disk before and after a
    // delayed save.
    V5 stored() { return app.persistence.loadDockData(); }

    // Has to stay declared before the delegate: members are initialised in declaration order, and
    // the delegate reference is bound to what app.make() returns. Once app.delegate is reset, that
    // reference must not be used any more.
    AppHarness app;
    AppDelegate& delegate;
};

// Removal has to take down the primary window, its items model and its replica on the second
// screen at once, while the write to disk follows later. An empty set of docks is a valid state to
// store, so no new dock may appear in place of the last one.
TEST(DockRemoval, OfTheOnlyDockLeavesNoDockAndTheNextSaveWritesNone) {
    DocksFixture f(1);
    // Copying the shared pointer keeps the window alive after the delegate has let go of it, so
    // its visibility can still be checked.
    const auto window = f.delegate.docks()[0];
    const Uuid id = window->dockState().id();
    ASSERT_TRUE(window->isVisible());
    // A replica needs a second screen to stand on. The setting alone is not relied on to create
    // it; the explicit reconcile call does that, which brings the windows to two.
    f.app.plugSecondScreen();
    window->dockState().setShowOnAllScreens(true);
    f.delegate.reconcileAllScreenReplicas(id);
    ASSERT_EQ(f.delegate.allDockWindows().size(), 2u);
    // Primary docks come first in this list and replicas after them, so with one dock the replica
    // is at index 1.
    const auto replica = f.delegate.allDockWindows()[1];
    // Created after the set-up, so that the notifications of making and mirroring the dock are not
    // counted.
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockRemoved, DockNotifications::dockConfigurationChanged});
    f.delegate.removeDock(*window);
    EXPECT_TRUE(f.delegate.docks().empty());
    EXPECT_EQ(f.delegate.itemsModel(id), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(replica->isClosed());
    EXPECT_TRUE(f.delegate.allDockWindows().empty());
    // The order is part of the check: the change of configuration is announced before the removal.
    ASSERT_EQ(posted.names(), (std::vector<std::string>{DockNotifications::dockConfigurationChanged,
                                                        DockNotifications::dockRemoved}));
    // The removed window is not passed along as the sender. Listeners get only the id, in the user
    // info.
    EXPECT_EQ(posted.posted()[1].object, nullptr);
    EXPECT_EQ(posted.posted()[1].userInfo(), (nlohmann::json{{"dockId", id.toString()}}));
    EXPECT_EQ(f.stored().docks.size(), 1u);  // the save waits its 0.5 s
    f.app.scheduler.advance(0.5);
    EXPECT_TRUE(f.stored().docks.empty());
}

// The dock holds ten elements: nine widgets and, at index 1, an application. Because of that
// application, runtimeWidget<1> sits at index 2 and runtimeWidget<8> at index 9. The four widgets
// at indexes 2 to 5 share one kind of release call, the sampler. The application and the url
// widget at index 9 keep no run-time object and so must not appear in the list.
TEST(DockRemoval, ReleasesTheRunTimeObjectOfEachStatefulWidget) {
    DocksFixture f(2);
    const auto window = f.delegate.docks()[0];
    const std::vector<DockElement> elements{
        runtimeWidget<0>(), application("Mail"), runtimeWidget<1>(), runtimeWidget<2>(), runtimeWidget<3>(),
        runtimeWidget<4>(), runtimeWidget<5>(),  runtimeWidget<6>(), runtimeWidget<7>(), runtimeWidget<8>()};
    f.delegate.itemsModel(window->dockState().id())->setElements(elements);
    // Setting the elements may record calls of its own, so the list is emptied to leave only those
    // of the removal.
    f.app.services.calls.clear();
    f.delegate.removeDock(*window);
    const auto id = [&](std::size_t i) { return elements[i].id().toString(); };
    EXPECT_EQ(callsStartingWith(f.app.services, "runtimes."),
              (std::vector<std::string>{"runtimes.timer " + id(0), "runtimes.sampler " + id(2),
                                        "runtimes.sampler " + id(3), "runtimes.sampler " + id(4),
                                        "runtimes.sampler " + id(5), "runtimes.metronome " + id(6),
                                        "runtimes.clicker " + id(7), "runtimes.bluetooth " + id(8)}));
    EXPECT_EQ(f.delegate.docks().size(), 1u);
}

// Two windows are refused: one whose dock is already removed, and a replica that carries the id of
// a dock still present. The second shows that a matching id is not enough; taking it for the
// primary would remove the dock it mirrors.
TEST(DockRemoval, OfAWindowThatIsNotAPrimaryDockChangesNothing) {
    DocksFixture f(2);
    const auto first = f.delegate.docks()[0];
    f.delegate.removeDock(*first);
    // Lets the save armed by the first removal run now, so it cannot add anything to what is
    // recorded below.
    f.app.scheduler.advance(0.5);
    const Uuid kept = f.delegate.docks()[0]->dockState().id();
    // Built by hand with the id of the remaining dock. The delegate does not know this window,
    // which is why the test closes it itself at the end.
    const auto replica = CustomWindow::create(
        Rect(0, 0, 200, 100),
        std::make_shared<DockState>(kept, DockOrientation::horizontal, Color::clear(), "Dock 2"),
        *f.app.sim.dockWindows, f.app.dock);
    replica->isAllScreensReplica = true;
    replica->sourceDockId = kept;
    f.app.services.calls.clear();
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockRemoved, DockNotifications::dockConfigurationChanged});
    for (const auto& window : {first, replica}) f.delegate.removeDock(*window);
    EXPECT_TRUE(posted.posted().empty());
    EXPECT_TRUE(f.app.services.calls.empty());
    EXPECT_EQ(f.delegate.docks().size(), 1u);
    replica->close();
}

// Unlike a removal, a new order is written without waiting for the delay, and the notification
// carries the ids in the order asked for.
TEST(DockOrder, ALaterOrderIsWrittenAtOnceAndAnnouncedWithTheRequestedIds) {
    DocksFixture f(3);
    const auto before = idsOf(f.delegate.docks());
    // A rotation moves all three docks: the third goes first and the other two each go one place
    // back. No dock keeps its index, so a partly applied order cannot pass.
    const std::vector<Uuid> order{before[2], before[0], before[1]};
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockConfigurationChanged});
    f.delegate.reorderDocks(order);
    EXPECT_EQ(idsOf(f.delegate.docks()), order);
    EXPECT_EQ(idsOf(f.stored()), order);  // no 0.5 s wait
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].object, nullptr);
    // The outer braces make an object with one key, the inner ones an array of three strings.
    const nlohmann::json expected{
        {"dockOrder", {order[0].toString(), order[1].toString(), order[2].toString()}}};
    EXPECT_EQ(posted.posted()[0].userInfo(), expected);
    // The ids are announced as upper-case text: upper-casing them again must change nothing.
    for (const auto& text : expected["dockOrder"])
        EXPECT_EQ(text.get<std::string>(), QString::fromStdString(text).toUpper().toStdString());
}

// A request counts only if it names each existing dock exactly once and differs from the present
// order. Anything else is dropped as a whole, with no partial reordering, no save and no
// notification.
TEST(DockOrder, ListsThatAreNotAnotherOrderOfEveryDockChangeNothing) {
    const struct {
        const char* name;
        std::function<std::vector<Uuid>(const std::vector<Uuid>&)> order;
    } cases[] = {
        {"the current order", [](const auto& ids) { return ids; }},
        {"three of four docks",
         [](const auto& ids) {
             return std::vector<Uuid>{ids[3], ids[2], ids[1]};
         }},
        {"five for four docks",
         [](const auto& ids) {
             // All four docks are present here, so checking that none is missing would not be
             // enough; the extra entry has to be noticed too.
             return std::vector<Uuid>{ids[3], ids[2], ids[1], ids[0], ids[0]};
         }},
        {"an id of no dock",
         [](const auto& ids) {
             // The length is right and no id repeats, so only looking up the ids reveals the one
             // that belongs to no dock.
             return std::vector<Uuid>{ids[3], ids[2], Uuid::generate(), ids[0]};
         }},
        {"one dock twice, another left out",
         [](const auto& ids) {
             // The length is right and all ids are known, so only a check for repeats finds the
             // fault. Applied as it stands, this list would lose the third dock.
             return std::vector<Uuid>{ids[3], ids[3], ids[1], ids[0]};
         }},
        {"no docks at all", [](const auto&) { return std::vector<Uuid>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so a rename or an order from one case cannot reach the
        // next.
        DocksFixture f(4);
        const auto before = idsOf(f.delegate.docks());
        const auto written = std::filesystem::last_write_time(f.app.store.primary());
        // Any save from here on writes a file that differs.
        f.delegate.docks()[0]->dockState().setCustomName("Renamed");
        CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                          {DockNotifications::dockConfigurationChanged});
        f.delegate.reorderDocks(c.order(before));
        EXPECT_EQ(idsOf(f.delegate.docks()), before);
        EXPECT_TRUE(posted.posted().empty());
        // Runs the test clock past the 0.5 s delay, so that a save armed by mistake would have
        // happened by now.
        f.app.scheduler.advance(1);
        EXPECT_EQ(std::filesystem::last_write_time(f.app.store.primary()), written);
        // The stored name backs up the file time: had anything been saved, "Renamed" would stand
        // here, even if the time stamp were too coarse to show the write.
        EXPECT_EQ(f.stored().docks[0].metadata.name, "Dock 1");
    }
}

// The call returns on the other thread without touching the docks; the change is queued and
// happens when the main loop next runs.
TEST(DockOrder, FromAnotherThreadIsAppliedOnTheMainLoop) {
    DocksFixture f(2);
    const auto before = idsOf(f.delegate.docks());
    std::thread([&] { f.delegate.reorderDocks({before[1], before[0]}); }).join();
    // The thread has been joined, so the call is over, yet the order is still the old one because
    // the main loop has not run since.
    EXPECT_EQ(idsOf(f.delegate.docks()), before);
    // With two docks, the first id alone tells which order is in force.
    ASSERT_TRUE(spinUntil([&] { return idsOf(f.delegate.docks())[0] == before[1]; }));
    EXPECT_EQ(idsOf(f.stored()), (std::vector<Uuid>{before[1], before[0]}));
}

// One floating dock named `name` with an application and a spacer.
V5::DockConfiguration importedDock(const std::string& name) {
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {name, at("2021-01-01T00:00:00Z"), at("2021-06-01T00:00:00Z")};
    dock.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
    dock.appearance.iconSize = 40;
    dock.behavior.mode = {"floating"};
    dock.behavior.autohide = {false, 1, 0.16};
    dock.behavior.isVisible = true;
    dock.position.coordinates = {300, 200};
    // As in runtimeWidget, the widget and its encoded configuration carry the same id.
    const Uuid spacer = Uuid::generate();
    // The order matters to the callers: one of them treats element 0 as the application and
    // inserts another element right behind it.
    dock.elements = {{storedItem("Terminal", V5::DockItem::ItemType::application)},
                     {V5::WidgetData{spacer, "com.wharfside.widget.spacer",
                                     encodeWidgetConfiguration(SpacerConfiguration{spacer})}}};
    return dock;
}

// Starts from the hardest state to replace: recovery mode, two docks, a replica, a running timer
// and a save still pending. All of it must be gone after the import, and the result must land in
// the primary file.
TEST(ImportedConfiguration, ReplacesEveryDockAndEndsRecoveryModeBeforeItsOneSave) {
    AppHarness app;
    // Text that cannot be parsed is what sends restoreDocks into recovery mode. It still leaves
    // one dock to work with, so the new dock below makes two.
    writeText(app.store.primary(), "{ \"version\": 5, \"docks\": [ broken");
    auto& delegate = app.make();
    delegate.restoreDocks();
    ASSERT_TRUE(delegate.persistenceDisabledDueToRecovery());
    delegate.makeNewDock(false);
    // A copy of the list, so the old windows can still be examined once the delegate has replaced
    // them.
    const auto old = delegate.docks();
    ASSERT_EQ(old.size(), 2u);
    app.plugSecondScreen();
    old[0]->dockState().setShowOnAllScreens(true);
    delegate.reconcileAllScreenReplicas(std::nullopt);
    ASSERT_EQ(delegate.allDockWindows().size(), 3u);
    // Two primary docks come first, so the replica is at index 2.
    const auto replica = delegate.allDockWindows()[2];
    const auto timer = runtimeWidget<0>();
    // The timer is put in the second dock, so releasing only the first dock's widgets would not
    // pass.
    delegate.itemsModel(old[1]->dockState().id())->setElements({application("Mail"), timer});
    delegate.scheduleSaveDocks(false);  // pending: must not write the old docks afterwards
    app.services.calls.clear();

    V5 imported;
    imported.docks = {importedDock("Imported A"), importedDock("Imported B")};
    // Only the second dock gets an enabled hot key, so registering all imported docks, or none,
    // would show.
    imported.docks[1].behavior.hotkey = V5::DockBehavior::HotkeySettings{true, 0};
    std::vector<std::string> seenAtPost;
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockConfigurationChanged});
    // This observer reads the store at the moment of the notification, which proves that the save
    // came first. It captures the harness and the list by reference; both are declared earlier and
    // therefore outlive it. A second notification would add both names again and make four entries
    // instead of two.
    platform::ObserverRegistration whenPosted(
        platform::NotificationCenter::shared(),
        platform::NotificationCenter::shared().addObserver(
            DockNotifications::dockConfigurationChanged, [&](const platform::Notification&) {
                for (const auto& dock : app.persistence.loadDockData().docks)
                    seenAtPost.push_back(dock.metadata.name);
            }));
    delegate.applyImportedConfiguration(imported);

    for (const auto& window : old) {
        EXPECT_TRUE(window->isClosed());
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(idsOf(delegate.docks()), idsOf(imported));
    EXPECT_EQ(delegate.itemsModel(imported.docks[0].id)->elements().size(), 2u);
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    EXPECT_TRUE(replica->isClosed());
    EXPECT_TRUE(delegate.allScreenReplicaDocks().empty());
    EXPECT_EQ(callsStartingWith(app.services, "runtimes."),
              std::vector<std::string>{"runtimes.timer " + timer.id().toString()});
    EXPECT_EQ(callsStartingWith(app.services, "shelves."),
              std::vector<std::string>{"shelves.migrateLegacyShelves 2"});
    // The imported dock whose hot key is on listens to its shortcut.
    EXPECT_EQ(app.hotkeys.registeredDocks(), std::set<Uuid>{imported.docks[1].id});
    // Saved to the primary file, not the side file, before the one announcement.
    EXPECT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(seenAtPost, (std::vector<std::string>{"Imported A", "Imported B"}));
    EXPECT_FALSE(std::filesystem::exists(app.store.recovery()));
    // Gives the save that was pending before the import time to fire. If it still held the old
    // docks, the ids read back next would not match.
    app.scheduler.advance(1);
    EXPECT_EQ(idsOf(app.persistence.loadDockData()), idsOf(imported));
    EXPECT_EQ(posted.posted().size(), 1u);
}

// An import without docks is carried out as asked. Listening for dockAdded as well shows that no
// default dock is made to fill the gap, and reading the store without moving the clock shows that
// the save is immediate.
TEST(ImportedConfiguration, WithoutDocksLeavesNoneAndIsSavedSo) {
    DocksFixture f(2);
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockConfigurationChanged, DockNotifications::dockAdded});
    f.delegate.applyImportedConfiguration(V5{});
    EXPECT_TRUE(f.delegate.docks().empty());
    EXPECT_TRUE(f.stored().docks.empty());
    EXPECT_EQ(posted.names(), std::vector<std::string>{DockNotifications::dockConfigurationChanged});
}

// Covers both fates of a queued import: applied when the main loop runs, and dropped when the
// delegate is destroyed first.
TEST(ImportedConfiguration, FromAnotherThreadIsAppliedOnTheMainLoopWhileTheDelegateLives) {
    DocksFixture f(1);
    V5 imported;
    imported.docks = {importedDock("Imported")};
    std::thread([&] { f.delegate.applyImportedConfiguration(imported); }).join();
    EXPECT_EQ(f.delegate.docks().size(), 1u);
    EXPECT_NE(idsOf(f.delegate.docks()), idsOf(imported));
    ASSERT_TRUE(spinUntil([&] { return idsOf(f.delegate.docks()) == idsOf(imported); }));

    // Gone before the main loop gets to it: nothing runs.
    std::thread([&] { f.delegate.applyImportedConfiguration(V5{}); }).join();
    // Destroys the delegate while the second import is still queued. From here on only the harness
    // may be used, since f.delegate refers to a destroyed object.
    f.app.delegate.reset();
    // Runs the queued call, which has to notice that its delegate is gone. The empty import must
    // leave the store as the first import wrote it.
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(f.stored()), idsOf(imported));
}

// What this build cannot show (a widget type it does not register) and cannot hold (a custom icon
// reference that is no UUID) is written back exactly once, however often the docks are rebuilt.
TEST(ImportedConfiguration, KeepsElementsItCannotRebuildOnceAndReferencesAsStoredOverEveryRebuild) {
    AppHarness app;
    V5 stored;
    stored.docks = {importedDock("Work")};
    const Uuid future = Uuid::generate();
    auto& elements = stored.docks[0].elements;
    // Inserted between the application and the spacer, so the dock has three elements and the
    // unknown one is in the middle. That way a loss of position is noticed as well as a loss of
    // the element.
    elements.insert(elements.begin() + 1, {V5::WidgetData{future, "com.wharfside.widget.fromthefuture",
                                                          bytesFromString(R"({"a":1})")}});
    // Still the application, because the insertion was made behind it. std::get would throw if
    // this element were a widget.
    std::get<V5::DockItem>(elements[0].value).customIconId = "abc";
    app.persistence.save(stored);
    auto& delegate = app.make();
    delegate.restoreDocks();

    // An ASSERT in here leaves only the lambda, not the test, so later calls still run; the text
    // passed in tells which stage failed.
    const auto expectStoredOnce = [&](const std::string& when) {
        const V5 saved = app.persistence.loadDockData();
        ASSERT_EQ(saved.docks.size(), 1u) << when;
        const auto& kept = saved.docks[0].elements;
        // Three elements means neither lost nor doubled: a copy added on each rebuild would give
        // 4, then 5, then 6.
        ASSERT_EQ(kept.size(), 3u) << when;
        ASSERT_NE(kept[1].widget(), nullptr) << when;
        EXPECT_EQ(kept[1].widget()->id, future) << when;
        EXPECT_EQ(kept[1].widget()->widgetIdentifier, "com.wharfside.widget.fromthefuture") << when;
        ASSERT_NE(kept[0].item(), nullptr) << when;
        EXPECT_EQ(kept[0].item()->customIconId, std::optional<std::string>("abc")) << when;
    };
    delegate.saveDocks();
    expectStoredOnce("after the start");
    // A restore and an import each rebuild every dock from the stored form.
    for (int round = 1; round <= 3; ++round) {
        // Feeds the stored form back in, so an error made in one round is carried into the next
        // and grows. No separate save is needed, since the import writes at once.
        delegate.applyImportedConfiguration(app.persistence.loadDockData());
        expectStoredOnce("after rebuild " + std::to_string(round));
    }
    delegate.saveDocks();
    expectStoredOnce("after another save");

    // A restart reads it back once more.
    app.delegate.reset();
    // A new delegate over the same store. The earlier reference is dead after the reset and must
    // not be used below.
    auto& restarted = app.make();
    restarted.restoreDocks();
    restarted.saveDocks();
    expectStoredOnce("after a restart");
}

}  // namespace
}  // namespace wharfside::testing
