/*
 * Exercises the placement service in a test world with its outgoing calls recorded. Moves asked
 * for through place arrive at the transitions object set in the environment, while those from
 * renormalizeAll arrive at the callback given to the constructor. Whether the bottom edge is
 * allowed comes from a process-wide setting, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/context/DockEnvironment.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/layout/NotchPlacementService.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/NativeDockManager.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;

// Stands in for the animated transitions. It keeps the dock's id and the target, not the window,
// so a record can be compared without caring what became of the window.
class RecordingTransitions final : public NotchPositionTransitioning {
  public:
    void begin(CustomWindow& window, NotchPlacement target) override {
        begun.emplace_back(window.dockState().id(), target);
    }
    std::vector<std::pair<Uuid, NotchPlacement>> begun;
};

// The defaulted comparison covers the three fields and lets whole vectors of moves be compared in
// one expectation.
struct Move {
    Uuid dock;
    DockMode mode;
    std::optional<DockEdge> edge;
    friend bool operator==(const Move&, const Move&) = default;
};

// The placement service on its own: the moves it asks for are recorded, not run.
class NotchPlacementTest : public ::testing::Test {
  protected:
    // The setting lives in a shared object that outlives the fixture. It is therefore put back
    // before and after each test; otherwise a test that allows the bottom would change the outcome
    // of the next one.
    NotchPlacementTest() { allowBottom(false); }
    ~NotchPlacementTest() override { allowBottom(false); }

    void allowBottom(bool allowed) {
        // The meaning follows the switch: the bottom edge is allowed exactly when the system dock
        // is disabled.
        AppSettings::shared().setDisableNativeMacOSDock(allowed);
        // The switch writes the system dock's settings in the background; nothing may be left running.
        NativeDockManager::shared().waitUntilIdle();
        // Advancing by zero lets work that is already due run without moving the test's time
        // forward.
        for (int i = 0; i < 3; ++i) world.scheduler.advance(0);
    }
    // The edge is written to the state directly and not through the service, so a test can start
    // from an edge that is not allowed. Passing std::nullopt gives a dock with no edge.
    TestDock& dock(DockLayoutMode layout, std::optional<DockEdge> edge) {
        return world.addDock({appItem("a")}, [&](DockState& s) {
            s.setLayoutMode(layout);
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(edge);
        });
    }

    // The order of these members matters. The two objects below are built on this world's context,
    // and since members are destroyed in reverse order, the world outlives them.
    DockWorld world;
    DockPositionUpdater positions{world.context, {[] {}, [](CustomWindow&) {}}};
    std::vector<Move> moves;
    NotchPlacementService placement{world.context, positions,
                                    [this](const Uuid& dock, DockMode mode, std::optional<DockEdge> edge) {
                                        // The callback just notes the request. An edge that
                                        // changed in the state after renormalizeAll was therefore
                                        // written by the service itself.
                                        moves.push_back({dock, mode, edge});
                                    }};
};

TEST_F(NotchPlacementTest, PlacesNotchDocksOnAllowedEdgesOnlyTable) {
    struct Case {
        const char* what;
        DockLayoutMode layout;
        bool bottomAllowed;
        DockEdge edge;
        bool begins;
    };
    const std::vector<Case> cases = {
        {"top", DockLayoutMode::notch, false, DockEdge::top, true},
        {"left", DockLayoutMode::notch, false, DockEdge::left, true},
        {"right", DockLayoutMode::notch, false, DockEdge::right, true},
        {"bottom while the desktop's dock is on", DockLayoutMode::notch, false, DockEdge::bottom, false},
        {"bottom while the desktop's dock is off", DockLayoutMode::notch, true, DockEdge::bottom, true},
        {"a dock without the notch layout", DockLayoutMode::dock, true, DockEdge::left, false},
    };
    RecordingTransitions transitions;
    world.context.environment.notchTransitions = &transitions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        allowBottom(c.bottomAllowed);
        // One recorder serves all rows, so without this the size check would count the moves of
        // earlier rows.
        transitions.begun.clear();
        // Each dock starts at the top. The first row therefore asks for the edge the dock already
        // has, and a transition must begin all the same.
        auto& d = dock(c.layout, DockEdge::top);
        placement.place(*d.window, c.edge, DockEdgeAlignment::trailing);
        if (c.begins) {
            // ASSERT stops the test here if nothing was recorded, before element 0 is read.
            ASSERT_EQ(transitions.begun.size(), 1u);
            EXPECT_EQ(transitions.begun[0].first, d.state->id());
            EXPECT_EQ(transitions.begun[0].second, (NotchPlacement{c.edge, DockEdgeAlignment::trailing}));
        } else {
            EXPECT_TRUE(transitions.begun.empty());
        }
    }
}

// Four docks cover the cases: a forbidden edge and a missing edge both become top, an allowed edge
// stays, and a dock without the notch layout keeps the bottom even though it is not allowed for
// notch docks.
TEST_F(NotchPlacementTest, RenormalisingMovesOnlyNotchDocksWhoseEdgeChanged) {
    // Made while the bottom is not allowed, as after the desktop's dock was switched back on.
    auto& bottom = dock(DockLayoutMode::notch, DockEdge::bottom);
    auto& none = dock(DockLayoutMode::notch, std::nullopt);
    auto& left = dock(DockLayoutMode::notch, DockEdge::left);
    auto& plain = dock(DockLayoutMode::dock, DockEdge::bottom);
    placement.renormalizeAll();
    EXPECT_EQ(bottom.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(none.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(left.state->pinnedEdge(), DockEdge::left);
    EXPECT_EQ(plain.state->pinnedEdge(), DockEdge::bottom);
    // The moves come in the order the docks were added, and the two unchanged docks must not
    // appear.
    EXPECT_EQ(moves, (std::vector<Move>{{bottom.state->id(), DockMode::fixed, DockEdge::top},
                                        {none.state->id(), DockMode::fixed, DockEdge::top}}));
    // The first pass has written the new edges into the states, so a second pass finds nothing to
    // correct. Repeating the call must not ask for the same move again.
    moves.clear();
    placement.renormalizeAll();
    EXPECT_TRUE(moves.empty());
}

TEST_F(NotchPlacementTest, ListsTheNotchDocksInTheirOrder) {
    auto& first = dock(DockLayoutMode::notch, DockEdge::left);
    // Sits between the two notch docks so that leaving it out is visible: the third dock added
    // must become entry 1.
    dock(DockLayoutMode::dock, DockEdge::left);
    auto& second = dock(DockLayoutMode::notch, DockEdge::top);
    const auto entries = placement.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, first.state->id());
    EXPECT_EQ(entries[0].edge, DockEdge::left);
    EXPECT_EQ(entries[1].id, second.state->id());
}

}  // namespace
}  // namespace wharfside
