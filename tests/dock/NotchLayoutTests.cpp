/*
 * Runs dock settings through the notch rules and checks the result. A DockState is copied into a
 * DockLayoutSnapshot, normalised for the notch, inspected, then applied back to the same state, so
 * both the rules and the write-back are covered. The remaining tests cover values derived from a
 * dock's settings: the idle mode, the placement entry with its name and screen, and the list of
 * docks that already occupy each placement.
 */
#include <gtest/gtest.h>

#include "dock/layout/NotchLayout.h"
#include "model/DockState.h"

namespace wharfside {
namespace {

// Builds a horizontal dock with a fresh id and then lets the caller change it. An empty
// std::function tests false, so a call without arguments returns the dock as constructed.
std::unique_ptr<DockState> dockState(const std::function<void(DockState&)>& configure = {}) {
    auto state = std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    if (configure) configure(*state);
    return state;
}

// Each row goes through the same loop below: configure a new state, take a snapshot, normalise it,
// check it, write it back and compare. A new rule needs just a row, as long as its effect shows in
// the snapshot.
TEST(NotchNormalisation, Table) {
    // configure sets the starting values, allowBottom is handed to normalizeForNotch, and check
    // sees the snapshot after normalising but before it is written back.
    struct Case {
        const char* what;
        std::function<void(DockState&)> configure;
        bool allowBottom;
        std::function<void(const DockLayoutSnapshot&)> check;
    };
    const std::vector<Case> cases = {
        {"a floating dock becomes fixed and centred on the top",
         [](DockState& s) { s.setEdgeAlignment(DockEdgeAlignment::leading); }, false,
         [](const DockLayoutSnapshot& n) {
             // This row never sets a mode, yet it must come out fixed, and its leading alignment
             // must be replaced by center. The next row sets fixed itself and keeps its trailing
             // alignment, so the starting mode decides whether the alignment survives.
             EXPECT_EQ(n.mode, DockMode::fixed);
             EXPECT_EQ(n.pinnedEdge, DockEdge::top);
             EXPECT_EQ(n.edgeAlignment, DockEdgeAlignment::center);
         }},
        {"a fixed dock keeps its alignment",
         [](DockState& s) {
             s.setMode(DockMode::fixed);
             s.setPinnedEdge(DockEdge::right);
             s.setEdgeAlignment(DockEdgeAlignment::trailing);
         },
         false,
         [](const DockLayoutSnapshot& n) {
             EXPECT_EQ(n.edgeAlignment, DockEdgeAlignment::trailing);
             // The orientation follows the pinned edge: the dock was built horizontal, but on the
             // right edge it must become vertical.
             EXPECT_EQ(n.orientation, DockOrientation::vertical);
         }},
        {"the bottom moves to the top while the system dock is on",
         [](DockState& s) {
             s.setMode(DockMode::fixed);
             s.setPinnedEdge(DockEdge::bottom);
             // A vertical orientation does not fit the bottom or the top. Setting it here shows
             // that the orientation is corrected along with the edge, not left as it was.
             s.setOrientation(DockOrientation::vertical);
         },
         false,
         [](const DockLayoutSnapshot& n) {
             EXPECT_EQ(n.pinnedEdge, DockEdge::top);
             EXPECT_EQ(n.orientation, DockOrientation::horizontal);
         }},
        {"the bottom stays when it is allowed",
         [](DockState& s) {
             s.setMode(DockMode::fixed);
             s.setPinnedEdge(DockEdge::bottom);
         },
         true, [](const DockLayoutSnapshot& n) { EXPECT_EQ(n.pinnedEdge, DockEdge::bottom); }},
        {"a vertical collapsing dock at the top collapses left to right and expands on hover",
         [](DockState& s) {
             s.setOrientation(DockOrientation::vertical);
             // The collapse direction has to turn with the dock. With no fixed edge asked for, the
             // dock goes to the top and becomes horizontal, so bottomToTop becomes leftToRight,
             // and hover expansion is switched on although the row never set it.
             s.setCollapseMode(CollapseMode::bottomToTop);
         },
         false,
         [](const DockLayoutSnapshot& n) {
             EXPECT_EQ(n.orientation, DockOrientation::horizontal);
             EXPECT_EQ(n.collapseMode, CollapseMode::leftToRight);
             EXPECT_TRUE(n.hoverToExpand);
         }},
        {"an autohiding dock cannot be a pill",
         [](DockState& s) {
             s.setAutohideEnabled(true);
             // Collapsed and hover are both switched on first, so that the false values expected
             // below come from normalising and not from the defaults. Autohide itself must
             // survive.
             s.setIsCollapsed(true);
             s.setHoverToExpand(true);
         },
         false,
         [](const DockLayoutSnapshot& n) {
             EXPECT_EQ(n.collapseMode, CollapseMode::none);
             EXPECT_FALSE(n.hoverToExpand);
             EXPECT_FALSE(n.isCollapsed);
             EXPECT_TRUE(n.autohideEnabled);
         }},
        {"a dock without a collapse mode is never left collapsed",
         [](DockState& s) {
             s.setCollapseMode(CollapseMode::none);
             s.setIsCollapsed(true);
         },
         false, [](const DockLayoutSnapshot& n) { EXPECT_FALSE(n.isCollapsed); }},
        {"what a notch dock cannot use is switched off",
         [](DockState& s) {
             s.setFullWidthEnabled(true);
             s.setSpaceFromEdges(true);
             s.setRespectDockSpace(true);
             s.setActAsDesktopWidget(true);
             s.setShowDragIcon(true);
             // Four different non-zero sides, so a rule that cleared just some of them would still
             // fail isZero().
             s.setFixedEdgePadding({1, 2, 3, 4});
             s.setSnowEffectEnabled(true);
             s.setFireworksEffectEnabled(true);
             s.setAuroraEffectEnabled(true);
         },
         false,
         [](const DockLayoutSnapshot& n) {
             // One flag left on makes the whole expression true and fails the row. The message
             // does not say which flag it was.
             EXPECT_FALSE(n.fullWidthEnabled || n.spaceFromEdges || n.respectDockSpace ||
                          n.actAsDesktopWidget || n.showDragIcon || n.snowEffectEnabled ||
                          n.fireworksEffectEnabled || n.auroraEffectEnabled);
             EXPECT_TRUE(n.fixedEdgePadding.isZero());
         }},
    };
    for (const auto& c : cases) {
        // A new state per row keeps one row's settings from reaching the next.
        auto state = dockState(c.configure);
        DockLayoutSnapshot snapshot(*state);
        snapshot.normalizeForNotch(c.allowBottom);
        // The trace lasts until the end of the loop body, so failures in check and in the
        // write-back comparisons below both carry the row's name.
        SCOPED_TRACE(c.what);
        c.check(snapshot);
        // Written back, every field but autohide lands in the state.
        snapshot.apply(*state);
        // The edge is read through a second snapshot and the other two values through the state's
        // own getters, which shows that apply reached the state and did not just change the
        // snapshot.
        EXPECT_EQ(DockLayoutSnapshot(*state).pinnedEdge, snapshot.pinnedEdge);
        EXPECT_EQ(state->isCollapsed(), snapshot.isCollapsed);
        EXPECT_EQ(state->collapseMode(), snapshot.collapseMode);
    }
}

// The steps share one state and build on each other, so their order matters. Each mode is written
// and then read back through the settings it is stored in.
TEST(NotchIdleMode, ReadFromAndWrittenIntoTheDocksSettings) {
    auto state = dockState([](DockState& s) { s.setCollapseMode(CollapseMode::none); });
    EXPECT_EQ(notchIdleMode(*state), NotchIdleMode::show);
    // Set before the switch to pill to show that pill does not touch it. The later switch to
    // hidden must clear the same flag, because a hidden dock has no pill to collapse into.
    state->setIsCollapsed(true);
    setNotchIdleMode(*state, NotchIdleMode::pill);
    EXPECT_EQ(notchIdleMode(*state), NotchIdleMode::pill);
    EXPECT_TRUE(state->isCollapsed()) << "pill leaves the collapsed state alone";
    EXPECT_TRUE(state->hoverToExpand());
    setNotchIdleMode(*state, NotchIdleMode::hidden);
    EXPECT_EQ(notchIdleMode(*state), NotchIdleMode::hidden);
    EXPECT_FALSE(state->isCollapsed());
    EXPECT_EQ(state->collapseMode(), CollapseMode::none);
    // Hidden has just reset the collapse mode to none, so pill must choose a direction again. With
    // the orientation now vertical it has to be topToBottom.
    state->setOrientation(DockOrientation::vertical);
    setNotchIdleMode(*state, NotchIdleMode::pill);
    EXPECT_EQ(state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_FALSE(state->autohideEnabled());
    setNotchIdleMode(*state, NotchIdleMode::show);
    EXPECT_EQ(notchIdleMode(*state), NotchIdleMode::show);
    EXPECT_EQ(fromRaw<NotchIdleMode>("pill"), NotchIdleMode::pill);
    // The stored text is matched with its exact case, so "Pill" yields no value.
    EXPECT_FALSE(fromRaw<NotchIdleMode>("Pill"));
}

TEST(NotchPlacementEntries, NameTheNotchDocksAndWhereTheySit) {
    auto plain = dockState();
    // A dock that was not given the notch layout has no entry, so callers must test the result
    // before using it.
    EXPECT_FALSE(NotchPlacementEntry::of(*plain));

    auto blank = dockState([](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        // Nothing but whitespace counts as no name, which brings in the fallback "Unnamed Dock".
        // In the second dock " Work " is trimmed to "Work".
        s.setCustomName(" \n\t ");
        // An empty preferred id still takes precedence over screenId "7" and then yields no key.
        // The named dock below leaves the preferred id alone, and there "7" is used.
        s.preferredScreenID = "";
        s.screenId = "7";
    });
    const auto entry = NotchPlacementEntry::of(*blank);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Unnamed Dock");
    EXPECT_EQ(entry->edge, DockEdge::top);
    EXPECT_FALSE(entry->screenKey) << "the empty preferred id is taken and counts as none";

    auto named = dockState([](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setCustomName(" Work ");
        s.screenId = "7";
        s.setPinnedEdge(DockEdge::left);
    });
    EXPECT_EQ(NotchPlacementEntry::of(*named)->name, "Work");
    EXPECT_EQ(NotchPlacementEntry::of(*named)->screenKey, "7");

    // The vectors compare element by element, so the order is part of the contract: allowing the
    // bottom inserts it between right and left and does not append it.
    EXPECT_EQ(allowedNotchEdges(false),
              (std::vector<DockEdge>{DockEdge::top, DockEdge::right, DockEdge::left}));
    EXPECT_EQ(allowedNotchEdges(true),
              (std::vector<DockEdge>{DockEdge::top, DockEdge::right, DockEdge::bottom, DockEdge::left}));
}

TEST(NotchPlacementOccupancy, ListsTheOtherDocksOnTheSameScreen) {
    // The defaults describe a dock at the top centre on one screen, so a call below spells out
    // just what differs. Each call generates its own id.
    const auto entry = [](const char* name, std::optional<std::string> screen, bool allScreens = false,
                          DockEdge edge = DockEdge::top,
                          DockEdgeAlignment alignment = DockEdgeAlignment::center) {
        return NotchPlacementEntry{Uuid::generate(), name, edge, alignment, std::move(screen), allScreens};
    };
    const auto me = entry("Me", std::string("A"));
    const std::vector<NotchPlacementEntry> all = {
        me,
        entry("Anywhere", std::nullopt),
        entry("Same screen", std::string("A")),
        entry("Other screen", std::string("B")),
        entry("Everywhere", std::string("B"), true),
        entry("Left", std::string("A"), false, DockEdge::left, DockEdgeAlignment::leading),
    };
    // Seen from screen A: "Me" is in the list but must not count itself, "Anywhere" has no screen
    // and counts on A, and "Other screen" on B is dropped. "Everywhere" is also on B but is kept
    // because it shows on all screens. "Left" gets a key of its own.
    const auto occupancy = notchPlacementOccupancy(me, all);
    const NotchPlacement topCentre{DockEdge::top, DockEdgeAlignment::center};
    // A placement nobody uses has no key at all, so the size is the number of occupied placements,
    // here top centre and left leading.
    ASSERT_EQ(occupancy.size(), 2u);
    EXPECT_EQ(occupancy.at(topCentre), (std::vector<std::string>{"Anywhere", "Same screen", "Everywhere"}));
    EXPECT_EQ(occupancy.at(NotchPlacement{DockEdge::left, DockEdgeAlignment::leading}),
              std::vector<std::string>{"Left"});
    EXPECT_TRUE(topCentre.isTopCenter());
}

}  // namespace
}  // namespace wharfside
