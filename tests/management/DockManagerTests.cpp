/*
 * Drives a DockManager through a ManagementHarness and checks the list it publishes against the
 * docks its delegate holds. Tests change a dock's state or call one of the manager's commands,
 * then read docks() back and, where it matters, count docksChanged signals. The harness's
 * scheduler is advanced by hand, so delays can be checked to the millisecond. Notices travel
 * through the shared NotificationCenter, and drags are followed by dock id. The list holds
 * snapshots: a change to a dock's state shows there after a rebuild, not before.
 */
#include <gtest/gtest.h>

#include "ManagementTestSupport.h"
#include "displays/ScreenIdentityKeys.h"
#include "model/DockNotifications.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

namespace wharfside::testing {
namespace {

// A null sender ties the change to no dock in particular. The drag tests pass the window, because
// the manager drops notices that come from a dock being dragged.
void postConfigurationChange(const void* sender = nullptr) {
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged, sender);
}

TEST(DockManagerSync, TheFirstSyncRebuildsAtOnceAndABurstGivesOneMoreAtTheEndOfTheInterval) {
    ManagementHarness h;
    CustomWindow& dock = h.addDock("First");
    // Lets the interval of any rebuild caused by adding the dock run out, so that the sync below
    // counts as a first one.
    h.app.scheduler.advance(1);
    int published = 0;
    QObject::connect(&h.manager, &DockManager::docksChanged, [&] { ++published; });
    dock.dockState().setCustomName("Renamed");
    h.manager.scheduleSync();
    ASSERT_EQ(h.manager.docks().size(), 1u);
    EXPECT_EQ(h.manager.docks()[0].name, "Renamed") << "the first sync runs at once";
    EXPECT_EQ(published, 1);

    // Ten notices within 0.1 s of that rebuild: one more rebuild, 0.25 s after it, seeing the last.
    for (int i = 0; i < 10; ++i) {
        h.app.scheduler.advance(0.01);
        dock.dockState().setCustomName("Name " + std::to_string(i));
        postConfigurationChange();
    }
    // The ten steps took 10 x 0.01 = 0.1 s, so this stops at 0.249 s, just short of the interval.
    // The next 0.002 s reach 0.251 s and let the delayed rebuild run.
    h.app.scheduler.advance(0.149);
    EXPECT_EQ(h.manager.docks()[0].name, "Renamed");
    EXPECT_EQ(published, 1);
    h.app.scheduler.advance(0.002);
    EXPECT_EQ(h.manager.docks()[0].name, "Name 9");
    EXPECT_EQ(published, 2);
    // A full second spans several more intervals, so a further rebuild left over from the burst
    // would show in the count.
    h.app.scheduler.advance(1);
    EXPECT_EQ(published, 2) << "the burst gave exactly one rebuild";
}

TEST(DockManagerSync, ADraggedDocksChangesWaitForTheEndOfTheDrag) {
    ManagementHarness h;
    CustomWindow& dock = h.addDock("Before");
    h.app.scheduler.advance(1);
    h.manager.updateDocksList();
    platform::LogCapture log;
    auto& center = platform::NotificationCenter::shared();
    center.post(DockNotifications::dockDragStarted, &dock, {{"dockId", dock.dockState().id().toString()}});
    // The notice puts the id into draggingDockIds; the flag on the state keeps a rebuild from
    // dropping it again as a stale drag. A real drag has both.
    dock.dockState().setIsDraggingWindow(true);
    dock.dockState().setCustomName("Moving");
    postConfigurationChange(&dock);
    // Well past the 0.25 s interval: a rebuild that was merely delayed would have changed the name
    // by now.
    h.app.scheduler.advance(1);
    EXPECT_TRUE(log.contains("Ignoring notification from dragging dock", "DockManager"));
    EXPECT_EQ(h.manager.docks()[0].name, "Before");

    // The flag is cleared before the end notice goes out, so the rebuild it starts finds the dock
    // at rest. The scheduler is not advanced afterwards: the new name must be there when post
    // returns.
    dock.dockState().setIsDraggingWindow(false);
    center.post(DockNotifications::dockDragEnded, &dock, {{"dockId", dock.dockState().id().toString()}});
    EXPECT_EQ(h.manager.docks()[0].name, "Moving") << "the end of the drag rebuilds at once";
    EXPECT_TRUE(h.manager.draggingDockIds().empty());
}

TEST(DockManagerSync, ADragWhoseEndWasLostDoesNotSilenceTheDockForGood) {
    ManagementHarness h;
    CustomWindow& dock = h.addDock("Before");
    auto& center = platform::NotificationCenter::shared();
    // A copy of the id, still needed after removeDock has taken the dock away.
    const Uuid id = dock.dockState().id();

    // The drag began but its end never came; the dock is no longer dragged.
    center.post(DockNotifications::dockDragStarted, &dock, {{"dockId", id.toString()}});
    ASSERT_TRUE(h.manager.draggingDockIds().contains(id));
    // The state's flag was left false, so the rebuild meets an id marked as dragging whose dock is
    // not, and drops it. Without that, the manager would go on ignoring this dock's notices.
    h.manager.updateDocksList();
    EXPECT_FALSE(h.manager.draggingDockIds().contains(id)) << "a rebuild finds it not dragging";
    dock.dockState().setCustomName("After");
    h.app.scheduler.advance(1);
    postConfigurationChange(&dock);
    EXPECT_EQ(h.manager.docks()[0].name, "After");

    // Removing a dock forgets its drag too.
    center.post(DockNotifications::dockDragStarted, &dock, {{"dockId", id.toString()}});
    // With the flag true, the rule for stale drags cannot be what clears the id; it has to go
    // because the dock goes.
    dock.dockState().setIsDraggingWindow(true);
    ASSERT_TRUE(h.manager.draggingDockIds().contains(id));
    h.delegate->removeDock(dock);
    EXPECT_FALSE(h.manager.draggingDockIds().contains(id));
}

TEST(DockManagerSnapshots, ScreenNamesFollowThePreferredScreenThenTheScreenNumber) {
    ManagementHarness h;
    CustomWindow& window = h.addDock();
    DockState& state = window.dockState();
    const auto screens = h.app.dock.screens().connected();
    ASSERT_FALSE(screens.empty());
    const auto& screen = screens.front();
    const std::string stable = h.app.dock.screens().enhancedStableID(screen);

    struct Case {
        std::optional<std::string> preferredID, preferredName, screenId;
        std::string expected;
    };
    // A preferred screen outranks the screen number. If it is connected, its present name beats
    // the stored "Old Name". If not, the stored name is used, or the first ten characters of the
    // id: ABCDEFGHIJKLMNOP becomes "ABCDEFGHIJ...". In the second case the screenId "1" is not
    // consulted. The number counts when no screen is preferred, and with neither set the dock is
    // on the main display.
    const std::vector<Case> cases{
        {stable, "Old Name", std::nullopt, friendlyName(screen)},
        {"ABCDEFGHIJKLMNOP", "Desk Monitor", "1", "Desk Monitor (Disconnected)"},
        {"ABCDEFGHIJKLMNOP", std::nullopt, std::nullopt, "Screen ABCDEFGHIJ... (Disconnected)"},
        {std::nullopt, std::nullopt, std::nullopt, "Main Display"},
        {std::nullopt, std::nullopt, screen.runtimeId, friendlyName(screen)},
        {std::nullopt, std::nullopt, "999999", "Unknown Display"},
    };
    for (const auto& c : cases) {
        // All three fields are written for each case, so nothing carries over from the case
        // before.
        state.preferredScreenID = c.preferredID;
        state.preferredScreenName = c.preferredName;
        state.screenId = c.screenId;
        EXPECT_EQ(h.manager.screenName(state), c.expected)
            << c.preferredID.value_or("-") << " " << c.screenId.value_or("-");
    }
    // The state still holds the last case, screenId "999999", which is why the snapshot must read
    // "Unknown Display".
    h.manager.updateDocksList();
    EXPECT_EQ(h.manager.docks()[0].screenName, "Unknown Display") << "the snapshot carries the rule's name";
}

TEST(DockManagerSnapshots, EveryShownFieldReachesTheListAndHiddenBehaviourDoesNot) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Tools");
    DockState& state = window.dockState();
    auto* model = h.delegate->itemsModel(state.id());
    ASSERT_TRUE(model);
    std::vector<DockElement> elements;
    for (const char* name : {"a", "b", "c"})
        elements.emplace_back(DockItem(name, std::string("/apps/") + name, DockItemType::application));
    model->setElements(elements);
    // Without a pinned edge a fixed dock reads "Fixed"; once the left edge is pinned below, the
    // edge names the position instead.
    state.setMode(DockMode::fixed);
    state.setPinnedEdge(std::nullopt);
    h.manager.updateDocksList();
    ASSERT_EQ(h.manager.docks().size(), 1u);
    EXPECT_EQ(h.manager.docks()[0].itemCount, 3);
    EXPECT_EQ(h.manager.docks()[0].position, "Fixed");

    int published = 0;
    QObject::connect(&h.manager, &DockManager::docksChanged, [&] { ++published; });
    // Each change has to differ from the value the dock already has, or the rebuild finds an equal
    // list and publishes nothing. A default icon size of 64, for example, would make the first
    // entry fail.
    const std::vector<std::pair<std::string, std::function<void()>>> shown{
        {"icon size", [&] { state.setIconSize(64); }},
        {"hot key", [&] { state.setHotkeyEnabled(true); }},
        {"position", [&] { state.setPinnedEdge(DockEdge::left); }},
        {"screen name", [&] { state.screenId = "424242"; }},
        {"empty name", [&] { state.setCustomName(""); }},
    };
    for (const auto& [what, change] : shown) {
        const int before = published;
        change();
        h.manager.updateDocksList();
        EXPECT_EQ(published, before + 1) << what << " must reach the list";
    }
    EXPECT_EQ(h.manager.docks()[0].position, "Left Edge");
    EXPECT_EQ(h.manager.docks()[0].name, "Unnamed Dock");
    EXPECT_EQ(h.manager.docks()[0].iconSize, 64);

    const int before = published;
    // Toggled rather than set, so the state does change whatever the default is, and an unchanged
    // count means the list ignores it.
    state.setAutohideEnabled(!state.autohideEnabled());
    h.manager.updateDocksList();
    EXPECT_EQ(published, before) << "autohide is not shown in the list";
    state.setMode(DockMode::floating);
    h.manager.updateDocksList();
    EXPECT_EQ(h.manager.docks()[0].position, "Floating") << "whatever the pinned edge";
}

TEST(DockManagerCommands, MovesFollowTheListGestureAndRefusedOnesNeverReachTheDelegate) {
    struct Case {
        std::vector<int> offsets;
        int destination;
        std::optional<std::vector<std::string>> expected;  // none: the delegate is not called
    };
    // The destination is an insertion point counted before anything is taken out. Moving {0} to 2
    // puts A in front of C, giving B, A, C; {0, 2} to 1 gathers A and C in front of B. Refused are
    // a move that changes nothing ({0} to 1), an empty selection, offsets outside 0 to 2 and a
    // destination beyond 3.
    const std::vector<Case> cases{
        {{0}, 2, std::vector<std::string>{"B", "A", "C"}},
        {{0}, 3, std::vector<std::string>{"B", "C", "A"}},
        {{2}, 0, std::vector<std::string>{"C", "A", "B"}},
        {{0, 2}, 1, std::vector<std::string>{"A", "C", "B"}},
        {{0}, 1, std::nullopt},
        {{}, 0, std::nullopt},
        {{3}, 0, std::nullopt},
        {{0}, 4, std::nullopt},
        {{-1}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh harness for each case, so the order starts as A, B, C and the delegate's record
        // of orders starts empty.
        ManagementHarness h;
        for (const char* name : {"A", "B", "C"}) h.addDock(name);
        h.manager.updateDocksList();
        h.manager.moveDock(c.offsets, c.destination);
        if (!c.expected) {
            EXPECT_TRUE(h.delegate->orders.empty()) << c.destination;
            EXPECT_EQ(h.dockNames(), (std::vector<std::string>{"A", "B", "C"}));
            continue;
        }
        EXPECT_EQ(h.delegate->orders.size(), 1u);
        EXPECT_EQ(h.dockNames(), *c.expected);
        std::vector<std::string> listed;
        for (const auto& dock : h.manager.docks()) listed.push_back(dock.name);
        EXPECT_EQ(listed, *c.expected) << "the mirror follows at once";
    }
}

TEST(DockManagerCommands, CreateNamesTheNewWindowAndRemoveOfAGoneDockDoesNothing) {
    ManagementHarness h;
    h.addDock("A");
    h.addDock("B");
    h.manager.updateDocksList();
    h.manager.createDock();
    EXPECT_EQ(h.delegate->docks().size(), 2u) << "creation is queued";
    // Two steps are awaited: the window exists after 0.05 s, while its title and its place in the
    // list are checked 0.1 s later.
    h.app.scheduler.advance(0.05);
    ASSERT_EQ(h.delegate->docks().size(), 3u);
    h.app.scheduler.advance(0.1);
    EXPECT_EQ(h.delegate->docks().back()->platformWindow().widget()->windowTitle(), "Dock 3");
    EXPECT_EQ(h.manager.docks().size(), 3u);

    const DockInfo gone = h.manager.docks().back();
    h.delegate->removeDock(*h.delegate->docks().back());
    // Lets the rebuild caused by the removal finish before the log is captured, so an "Updating
    // docks list" line could come only from removeDock(gone).
    h.app.scheduler.advance(1);
    platform::LogCapture log;
    h.manager.removeDock(gone);
    h.app.scheduler.advance(1);
    EXPECT_FALSE(log.mentions("Updating docks list", "DockManager"));
    EXPECT_EQ(h.delegate->docks().size(), 2u);
}

TEST(DockManagerCommands, RenameAndVisibilityGoThroughTheSettingsService) {
    ManagementHarness h;
    CustomWindow& window = h.addDock("Old");
    h.manager.updateDocksList();
    h.manager.renameDock(window.dockState().id(), "New");
    // Checked after settling, so the test does not require the change to be in place when
    // renameDock returns.
    h.settle(0.2);
    EXPECT_EQ(window.dockState().customName(), "New");
    EXPECT_EQ(h.manager.docks()[0].name, "New");

    const DockInfo snapshot = h.manager.docks()[0];
    const bool visible = window.isEffectivelyVisible();
    h.manager.toggleVisibility(snapshot);
    h.settle(0.2);
    EXPECT_EQ(window.isDockVisible, !visible);
}

}  // namespace
}  // namespace wharfside::testing
