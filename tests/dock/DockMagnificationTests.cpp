/*
 * Checks DockMagnification, which turns a pointer position along the dock into a scale and an
 * offset for each node and a stretch for the surface behind them. pose(cursor) only computes a
 * result, while trackPointer reads the pointer, the dock state and the window, and publishes a
 * pose that pose() returns and poseChanged announces. The fixture supplies all three inputs, so a
 * test sets them first and then calls trackPointer. Published extents are kept from one update to
 * the next, so the order of pointer moves matters in the tracking tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MagnificationTestSupport.h"
#include "dock/magnification/DockMagnification.h"

namespace wharfside {
namespace {

using testing::FakeMagnificationWindow;
using testing::MagnificationFixture;
using Role = DockMagnificationRole;

// The role defaults to icon, the kind that grows; tests name the role only for fixed nodes and
// containers.
DockMagnificationNode node(std::string id, ContentRect frame, Role role = Role::icon) {
    return {std::move(id), role, frame};
}

// Three 64-point icons centred at 32, 96 and 160 along a horizontal dock.
std::vector<DockMagnificationNode> threeIcons() {
    // The centres are 64 apart, two thirds of the fixture's radius of 96. With the pointer on one
    // icon, its neighbour therefore gets (cos(120°) + 1) / 2 = a quarter of the growth.
    return {node("a", {0, 0, 64, 64}), node("b", {64, 0, 64, 64}), node("c", {128, 0, 64, 64})};
}

// The scale is limited to 1 to 4 and the amplitude is that scale less 1; the radius is limited to
// 1 to 400. Values that are not finite do not go to the nearest limit but fall back to 1.5 and 96,
// so minus infinity still gives an amplitude of 0.5.
TEST(DockMagnificationSettingsRules, EffectiveRadiusAndAmplitude) {
    struct Case {
        double maxScale, radius, amplitude, effectiveRadius;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{1.5, 96, 0.5, 96}, Case{10, 1000, 3, 400}, Case{inf, nan, 0.5, 96},
                          Case{0.5, 0.5, 0, 1}, Case{-inf, -inf, 0.5, 96}, Case{4, 400, 3, 400}}) {
        const DockMagnificationSettings s{true, c.maxScale, c.radius, true};
        EXPECT_DOUBLE_EQ(effectiveMagnificationAmplitude(s), c.amplitude) << c.maxScale;
        EXPECT_DOUBLE_EQ(effectiveMagnificationRadius(s), c.effectiveRadius) << c.radius;
    }
}

// At 96 the icons gain 8, 32 and 8 points, 48 in all. Spread evenly, the row starts at -24, so "a"
// is 72 long with its centre at 12, which is 20 before its resting 32.
TEST(DockMagnificationPose, ThreeIconsUnderThePointerSpreadToBothSidesOrTowardTheEnd) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());

    const auto pose = f.model->pose(96);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("a", 0), 1.125);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("b", 0), 1.5);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("c", 0), 1.125);
    // The fallback of 1 differs from the 0 expected for "b", so a missing entry cannot pass as an
    // offset of zero.
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("a", 1), -20);
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("b", 1), 0);
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("c", 1), 20);
    EXPECT_DOUBLE_EQ(pose.leading, -24);
    EXPECT_DOUBLE_EQ(pose.trailing, 24);

    // The start of the row is now held at 0 and all 48 points go to the end. The centre of "a"
    // moves to 36, an offset of 4, and that of "c" to 72 + 96 + 36 = 204, an offset of 44.
    f.model->growth.mainTowardEnd = true;
    const auto towardEnd = f.model->pose(96);
    EXPECT_DOUBLE_EQ(towardEnd.offsets.valueOr("a", 0), 4);
    EXPECT_DOUBLE_EQ(towardEnd.offsets.valueOr("b", 0), 24);
    EXPECT_DOUBLE_EQ(towardEnd.offsets.valueOr("c", 0), 44);
    EXPECT_DOUBLE_EQ(towardEnd.leading, 0);
    EXPECT_DOUBLE_EQ(towardEnd.trailing, 48);
}

TEST(DockMagnificationPose, SettingsOutOfRangeAreBroughtIntoRange) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    auto settings = f.state->magnification();
    settings.maxScale = 10;
    settings.falloffRadius = 1000;
    f.state->setMagnification(settings);
    const auto pose = f.model->pose(96);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("b", 0), 4);  // 10 behaves as 4
    // 1000 behaves as 400: the neighbour at 64 points keeps (cos(64π/400) + 1) / 2 of the growth.
    EXPECT_NEAR(pose.scales.valueOr("a", 0), 1 + (std::cos(64 * M_PI / 400) + 1) * 0.5 * 3, 1e-12);

    // An infinite scale falls back to 1.5 instead of the limit of 4, and does not switch
    // magnification off.
    settings.maxScale = std::numeric_limits<double>::infinity();
    settings.falloffRadius = 96;
    f.state->setMagnification(settings);
    EXPECT_TRUE(f.model->isActive());
    EXPECT_DOUBLE_EQ(f.model->pose(96).scales.valueOr("b", 0), 1.5);
}

TEST(DockMagnificationPose, ReachWidensToLongNodesAndWideGaps) {
    MagnificationFixture f;
    auto settings = f.state->magnification();
    settings.falloffRadius = 0.5;  // behaves as 1, then widens to the 200-point gap
    f.state->setMagnification(settings);
    f.model->setNodes({node("a", {0, 0, 64, 64}), node("b", {200, 0, 64, 64})});
    // Without the widening, a radius of 1 would leave both icons at rest, since the pointer is 100
    // from either centre. Half of the 0.5 amplitude gives 1.25.
    const auto pose = f.model->pose(32 + 100);
    // Half-way between two centres 200 apart: d = 100, R = 200, influence (cos(π/2) + 1) / 2.
    EXPECT_NEAR(pose.scales.valueOr("a", 0), 1.25, 1e-12);
    EXPECT_NEAR(pose.scales.valueOr("b", 0), 1.25, 1e-12);
}

// At a distance of exactly one radius the cosine is -1 and the influence is 0, so growth starts
// from nothing with no jump at the boundary.
TEST(DockMagnificationPose, PointerOneRadiusAwayLeavesTheIconAtRest) {
    MagnificationFixture f;
    f.model->setNodes({node("a", {0, 0, 64, 64})});
    EXPECT_DOUBLE_EQ(f.model->pose(32 + 96).scales.valueOr("a", 0), 1);
    EXPECT_GT(f.model->pose(32 + 95).scales.valueOr("a", 0), 1);
}

// The pointer is right on the handle, which still keeps scale 1. "a" and "c" gain 8 each, so they
// move 4 outwards to make room while the handle stays in the middle. The container overlaps all
// three nodes and must get no entry in the pose.
TEST(DockMagnificationPose, FixedNodesShiftWithoutGrowingAndContainersTakeNoPart) {
    MagnificationFixture f;
    f.model->setNodes({node("a", {0, 0, 64, 64}), node("handle", {64, 0, 64, 64}, Role::fixed),
                       node("c", {128, 0, 64, 64}), node("box", {0, 0, 192, 64}, Role::container)});
    const auto pose = f.model->pose(96);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("handle", 0), 1);
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("handle", 99), 0);
    EXPECT_LT(pose.offsets.valueOr("a", 0), 0);
    EXPECT_GT(pose.offsets.valueOr("c", 0), 0);
    EXPECT_FALSE(pose.scales.contains("box"));
    EXPECT_FALSE(pose.offsets.contains("box"));
}

TEST(DockMagnificationPose, SortsByCentreAndLetsTheLaterOfEqualIdsWin) {
    MagnificationFixture f;
    // Reported out of order; "x" twice: the one further along the main axis wins.
    f.model->setNodes({node("c", {128, 0, 64, 64}), node("x", {0, 0, 64, 64}), node("x", {64, 0, 64, 64})});
    const auto pose = f.model->pose(96);
    EXPECT_EQ(pose.scales.size(), 2u);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("x", 0), 1.5);
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("x", 0), 0);
    // An empty node list gives a default pose, not the result of the previous list.
    f.model->setNodes({});
    EXPECT_EQ(f.model->pose(96), DockMagnification::Pose{});
}

// The frames differ only in y and the results match the horizontal ones, so the cursor of 96 is
// read along y here.
TEST(DockMagnificationPose, VerticalDocksUseTheYAxis) {
    MagnificationFixture f(DockOrientation::vertical);
    f.model->setNodes({node("a", {0, 0, 64, 64}), node("b", {0, 64, 64, 64}), node("c", {0, 128, 64, 64})});
    const auto pose = f.model->pose(96);
    EXPECT_DOUBLE_EQ(pose.scales.valueOr("b", 0), 1.5);
    EXPECT_DOUBLE_EQ(pose.offsets.valueOr("c", 0), 20);
    EXPECT_EQ(f.model->mainAxisOffset("c"), Point{});  // nothing published yet
}

// Content y counts downwards, so growing upwards makes y smaller. The 48-point icon becomes 72 at
// scale 1.5, and the extra 24 is split or put on one side according to the anchor. The lift goes
// away from the anchored edge: up for bottom, to the right for leading.
TEST(DockMagnificationGeometry, DrawnFramesScaleAboutTheAnchorAndLift) {
    MagnificationFixture f;
    f.state->setIconSize(48);
    DockMagnification::Pose pose;
    pose.scales.set("a", 1.5);
    pose.offsets.set("a", 10);
    const auto a = node("a", {100, 10, 48, 48});

    f.model->growth.anchor = UnitPoint::bottom();  // grows upwards and rises by 0.5 × 48 × 0.1
    testing::expectNear(f.model->nodeFrame(a, &pose), {100 - 12 + 10, 10 - 24 - 2.4, 72, 72});
    f.model->growth.anchor = UnitPoint::center();  // grows evenly; a centred anchor does not lift
    testing::expectNear(f.model->nodeFrame(a, &pose), {100 - 12 + 10, 10 - 12, 72, 72});
    f.model->growth.anchor = UnitPoint::leading();
    testing::expectNear(f.model->nodeFrame(a, &pose), {100 + 2.4 + 10, 10 - 12, 72, 72});
    // Without a pose argument the published one is used; since nothing has been tracked, the frame
    // is the resting one.
    EXPECT_EQ(f.model->nodeFrame(a), (ContentRect{100, 10, 48, 48}));  // the published rest pose

    pose.leading = -24;
    pose.trailing = 24;
    // The surface stretches along the main axis only: 400 + 24 + 24 = 448, starting at -24, with
    // the thickness unchanged. A vertical dock applies the same extents to y.
    EXPECT_EQ(f.model->surfaceFrame({400, 60}, &pose), (ContentRect{-24, 0, 448, 60}));
    MagnificationFixture v(DockOrientation::vertical);
    EXPECT_EQ(v.model->surfaceFrame({60, 400}, &pose), (ContentRect{0, -24, 60, 448}));
}

// The surface runs from -30 to 94, while the icon, 96 long around its centre at 32, runs from -16
// to 80. A point at x = -20 is therefore on the surface alone and counts only if background
// opacity or liquid glass makes the surface visible; the icon counts either way.
TEST(DockMagnificationGeometry, ContainsPointerCountsTheSurfaceOnlyWhenItIsVisible) {
    MagnificationFixture f;
    f.model->setNodes({node("a", {0, 0, 64, 64})});
    DockMagnification::Pose pose;
    pose.scales.set("a", 1.5);
    pose.leading = -30;
    pose.trailing = 30;
    const Size size{64, 64};
    const Point onSurfaceOnly{-20, 60};  // beyond the bar, below the lifted icon
    const Point onIcon{0, -10};          // the magnified icon rises above the bar

    EXPECT_TRUE(f.model->containsPointer({10, 10}, size, &pose));
    f.state->setBackgroundOpacity(0);
    EXPECT_FALSE(f.model->containsPointer(onSurfaceOnly, size, &pose));
    EXPECT_TRUE(f.model->containsPointer(onIcon, size, &pose));
    f.state->setBackgroundOpacity(0.5);
    EXPECT_TRUE(f.model->containsPointer(onSurfaceOnly, size, &pose));
    f.state->setBackgroundOpacity(0);
    f.state->setLiquidGlassEnabled(true);
    EXPECT_TRUE(f.model->containsPointer(onSurfaceOnly, size, &pose));
    EXPECT_FALSE(f.model->containsPointer({200, 200}, size, &pose));
}

TEST(DockMagnificationGeometry, MagnifiedFrameIsInWindowCoordinatesFromTheBottom) {
    MagnificationFixture f;
    f.window->snapshotValue.frame = Rect{500, 300, 200, 50};
    f.model->setNodes({node("a", {10, 5, 40, 40})});
    // The distance from the bottom is the window height less the node's lower edge: 50 - (5 + 40)
    // = 5.
    EXPECT_EQ(f.model->magnifiedFrame("a"), (ContentRect{10, 5, 40, 40}));
    EXPECT_EQ(f.model->magnifiedFrame("missing"), std::nullopt);
    // Once the window is gone even a known id gives no frame, so callers must handle the empty
    // result at any time.
    f.windowOwner.reset();
    EXPECT_EQ(f.model->magnifiedFrame("a"), std::nullopt);
}

// The container covers x from 0 to 200 and so overlaps every other node; it is the answer only
// where no participant with a usable id is hit. An id of two parts joined by a slash resolves to
// the first part.
TEST(DockMagnificationGeometry, ElementHitTestPrefersParticipantsAndSkipsNonUuids) {
    MagnificationFixture f;
    const Uuid item = Uuid::generate(), container = Uuid::generate(), inner = Uuid::generate();
    f.model->setNodes({
        node(container.toString(), {0, 0, 200, 64}, Role::container),
        node(container.toString() + "/" + inner.toString(), {0, 0, 64, 64}),
        node("dragHandle", {64, 0, 64, 64}, Role::fixed),
        node(item.toString(), {140, 0, 40, 64}),
    });
    EXPECT_EQ(f.model->elementID({10, 10}), container);  // the inner participant names its container
    EXPECT_EQ(f.model->elementID({150, 10}), item);
    EXPECT_EQ(f.model->elementID({70, 10}), container);  // the handle is no element; the container is
    f.model->setNodes({node("dragHandle", {64, 0, 64, 64}, Role::fixed)});
    EXPECT_EQ(f.model->elementID({70, 10}), std::nullopt);
}

// A frame with a zero width, an infinite origin or a width that is not a number is left out before
// it can enter the calculation, which leaves only "a".
TEST(DockMagnificationNodes, UnusableFramesAreDroppedAndEqualListsDoNothing) {
    MagnificationFixture f;
    const double inf = std::numeric_limits<double>::infinity();
    f.model->setNodes({node("a", {0, 0, 64, 64}), node("empty", {5, 5, 0, 10}), node("inf", {inf, 0, 10, 10}),
                       node("nan", {0, 0, std::nan(""), 10})});
    ASSERT_EQ(f.model->nodes().size(), 1u);
    int changes = 0;
    QObject::connect(f.model.get(), &DockMagnification::poseChanged, [&] { ++changes; });
    f.pointer.moveTo(f.global({32, 32}));
    f.model->trackPointer();
    EXPECT_EQ(changes, 1);
    f.model->setNodes({node("a", {0, 0, 64, 64})});  // unchanged: no reset
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.model->pose().isEngaged());
    // The count rises by two, one signal for the reset and one for the new pose. setNodes tracks
    // again by itself, so the dock is engaged without another trackPointer call.
    f.model->setNodes({node("a", {0, 0, 60, 64})});  // changed: reset, then tracked again
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(f.model->pose().isEngaged());
}

// Each condition is applied to a fresh fixture that is active beforehand, so the change to
// inactive is due to that condition alone.
TEST(DockMagnificationActivity, EveryBlockingConditionSwitchesItOff) {
    struct Case {
        const char* name;
        std::function<void(MagnificationFixture&)> apply;
    };
    const std::vector<Case> cases{
        {"overlap suppressed", [](auto& f) { f.window->snapshotValue.isOverlapSuppressed = true; }},
        {"disabled",
         [](auto& f) {
             f.state->setMagnification({false, 1.5, 96, true});
         }},
        {"max scale 1",
         [](auto& f) {
             f.state->setMagnification({true, 1.0, 96, true});
         }},
        {"max scale below 1",
         [](auto& f) {
             f.state->setMagnification({true, 0.7, 96, true});
         }},
        {"notch", [](auto& f) { f.state->setLayoutMode(DockLayoutMode::notch); }},
        {"collapsed", [](auto& f) { f.state->setIsCollapsed(true); }},
        {"animating collapse", [](auto& f) { f.state->setIsAnimatingCollapse(true); }},
        {"auto-hidden", [](auto& f) { f.state->setIsAutoHidden(true); }},
        {"reordering", [](auto& f) { f.state->setIsReordering(true); }},
        {"dragging", [](auto& f) { f.state->setIsDraggingWindow(true); }},
    };
    for (const auto& c : cases) {
        MagnificationFixture f;
        f.model->setNodes(threeIcons());
        EXPECT_TRUE(f.model->isActive()) << c.name;
        c.apply(f);
        EXPECT_FALSE(f.model->isActive()) << c.name;
        // The pointer moving on the dock changes nothing; only the window's own reason to stay at
        // rest needs the window read (the pointer moves hundreds of times a second).
        f.pointer.moveTo(f.global({96, 32}));
        // The count is cleared just before the update, so that it covers the reads of trackPointer
        // only.
        f.window->reads = 0;
        f.model->trackPointer();
        EXPECT_EQ(f.model->pose(), DockMagnification::Pose{}) << c.name;
        // The name is turned into a std::string because comparing two character pointers would
        // compare addresses, not text.
        EXPECT_EQ(f.window->reads, std::string(c.name) == "overlap suppressed" ? 1 : 0) << c.name;
    }
    // An update that magnifies reads the window once.
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    f.pointer.moveTo(f.global({96, 32}));
    f.window->reads = 0;
    f.model->trackPointer();
    EXPECT_TRUE(f.model->pose().isEngaged());
    EXPECT_EQ(f.window->reads, 1);
}

// Keeping the widest extents stops the surface from shrinking and growing as the pointer moves
// along the row. At 191 the total gain is only about 24.5 points instead of 48, yet the published
// surface stays at -24 and 24.
TEST(DockMagnificationTracking, FollowsThePointerAndKeepsTheWidestSurface) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    f.pointer.moveTo(f.global({96, 32}));
    f.model->trackPointer();
    EXPECT_DOUBLE_EQ(f.model->pose().scales.valueOr("b", 0), 1.5);
    EXPECT_DOUBLE_EQ(f.model->pose().leading, -24);
    EXPECT_DOUBLE_EQ(f.model->pose().trailing, 24);
    EXPECT_EQ(f.model->cursor(), 96);

    // At the end of the row the raw stretch is narrower; the surface stays at its widest.
    f.pointer.moveTo(f.global({191, 32}));
    f.model->trackPointer();
    EXPECT_GT(f.model->pose().scales.valueOr("c", 0), f.model->pose().scales.valueOr("b", 0));
    // pose(191) returns the raw extent, while pose() returns the published one that remembers the
    // widest.
    EXPECT_LT(f.model->pose(191).trailing, 24);
    EXPECT_DOUBLE_EQ(f.model->pose().trailing, 24);
    EXPECT_DOUBLE_EQ(f.model->pose().leading, -24);

    // A pressed button returns everything to rest.
    f.pointer.setPressedButtons(platform::kLeftMouseButton);
    f.model->trackPointer();
    EXPECT_EQ(f.model->pose(), DockMagnification::Pose{});
    EXPECT_EQ(f.model->cursor(), std::nullopt);
    // The reset also clears the remembered extent; otherwise the surface would stay stretched
    // around resting icons.
    EXPECT_EQ(f.model->surfaceTrailingExtent(), 0);
}

// Rounding goes up to whole device pixels. At a backing scale of 2, 10.2 becomes 21 / 2 = 10.5; at
// 1 it becomes 11. A scale of 0.5 behaves as 1, since used as given it would produce 12.
TEST(DockMagnificationTracking, SurfaceExtentsRoundUpToDevicePixels) {
    struct Case {
        double backingScale, expected;
    };
    for (const Case& c : {Case{2, 10.5}, Case{1, 11}, Case{0.5, 11}}) {
        MagnificationFixture f;
        f.model->growth.mainTowardEnd = true;
        f.window->snapshotValue.backingScaleFactor = c.backingScale;
        // One icon 20.4 long under the pointer at scale 1.5 gains 10.2.
        f.window->snapshotValue.frame = Rect{0, 0, 100, 40};
        f.model->setNodes({node("a", {0, 0, 20.4, 40})});
        f.pointer.moveTo(f.global({10.2, 20}));
        f.model->trackPointer();
        EXPECT_DOUBLE_EQ(f.model->pose().trailing, c.expected) << c.backingScale;
        EXPECT_DOUBLE_EQ(f.model->pose().leading, 0);
    }
}

// The same point, 5 above the bar, is tested from rest and from an engaged pose with opposite
// results. Entering requires the resting bar; staying requires only the magnified dock, so the
// effect does not drop out while the pointer is over a grown icon.
TEST(DockMagnificationTracking, OutsideTheBarItStaysOnlyOverTheMagnifiedDock) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    // Starting outside the resting bar does nothing.
    f.pointer.moveTo(f.global({96, -5}));
    f.model->trackPointer();
    EXPECT_FALSE(f.model->pose().isEngaged());

    f.pointer.moveTo(f.global({96, 32}));
    f.model->trackPointer();
    // Just above the bar the middle icon has grown upwards: still on the dock.
    f.pointer.moveTo(f.global({96, -5}));
    f.model->trackPointer();
    EXPECT_TRUE(f.model->pose().isEngaged());
    EXPECT_EQ(f.model->cursor(), 96);
    // Far away: back to rest.
    f.pointer.moveTo(f.global({96, -300}));
    f.model->trackPointer();
    EXPECT_FALSE(f.model->pose().isEngaged());
}

// A partly faded window or a reorder under way freezes the published pose, unlike a pressed
// button, which sends it back to rest. Comparing with the saved pose shows that the move to 40 had
// no effect.
TEST(DockMagnificationTracking, BlockedUpdatesLeaveThePoseAndAContextChangeResets) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    f.pointer.moveTo(f.global({96, 32}));
    f.model->trackPointer();
    const auto engaged = f.model->pose();

    f.window->snapshotValue.overlapOpacity = 0.5;
    f.pointer.moveTo(f.global({40, 32}));
    f.model->trackPointer();
    EXPECT_EQ(f.model->pose(), engaged);
    f.window->snapshotValue.overlapOpacity = 1;
    f.state->setIsReordering(true);
    f.model->trackPointer();
    EXPECT_EQ(f.model->pose(), engaged);
    f.state->setIsReordering(false);

    // A new growth resets the extents, then the same update engages again.
    f.model->growth.mainTowardEnd = true;
    // If the old extents survived the change of growth, the widest-extent rule would hold the
    // leading side at -24 instead of 0.
    f.pointer.moveTo(f.global({96, 32}));
    f.model->trackPointer();
    EXPECT_DOUBLE_EQ(f.model->pose().leading, 0);
    EXPECT_DOUBLE_EQ(f.model->pose().trailing, 48);

    f.pointer.moveTo(f.global({40, 32}));
    // With the window gone, tracking leaves the last pose in place instead of resetting it.
    f.windowOwner.reset();
    f.model->trackPointer();
    EXPECT_DOUBLE_EQ(f.model->pose().trailing, 48);
}

// The second trackPointer finds the same pointer and the second reset finds a dock already at
// rest, so neither emits. Listeners can treat each signal as a real change.
TEST(DockMagnificationTracking, PublishesOnlyWhenThePoseChanges) {
    MagnificationFixture f;
    f.model->setNodes(threeIcons());
    int changes = 0;
    QObject::connect(f.model.get(), &DockMagnification::poseChanged, [&] { ++changes; });
    f.pointer.moveTo(f.global({96, 32}));
    f.model->trackPointer();
    f.model->trackPointer();
    EXPECT_EQ(changes, 1);
    f.model->reset();
    f.model->reset();
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace wharfside
