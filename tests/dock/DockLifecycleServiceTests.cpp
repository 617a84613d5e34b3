/*
 * Checks how DockLifecycleService sizes, places, collapses and announces dock windows. Each test
 * builds a DockWorld, adds a dock whose DockState is set up by a lambda, calls the service and
 * compares the window's frame or the returned size with hand-worked numbers. Frames count y
 * upwards, so an origin is the lower left corner. Announcements come after a delay on the world's
 * scheduler, which the tests advance themselves, so nothing waits in real time.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::NotificationRecorder;

// Names the items app0, app1 and so on, so that they differ. A count of 0 skips the loop and gives
// the empty dock.
std::vector<DockElement> numberedItems(int count) {
    std::vector<DockElement> result;
    for (int i = 0; i < count; ++i) result.emplace_back(appItem("app" + std::to_string(i)));
    return result;
}

// Supplies a known bar measurement in place of a real canvas. The other overrides do nothing, so
// calls to them cannot change the result.
class FixedBarSize final : public DockCanvasControlling {
  public:
    explicit FixedBarSize(std::optional<Size> size) : size_(size) {}
    void setCanvasAlpha(double) override {}
    void updateMousePassThrough() override {}
    void overlapOpacityDidChange(double, double) override {}
    void setCanvasRole(platform::DockWindowRole) override {}
    void setCanvasOnAllWorkspaces(bool) override {}
    void syncVisibility() override {}
    std::optional<Size> measuredBarSize() const override { return size_; }

  private:
    std::optional<Size> size_;
};

// Each row runs in a fresh world, so no state carries over. An empty measured value means that the
// test installs no canvas controller, not one that returns no size.
TEST(DockWindowSize, Table) {
    struct Case {
        const char* what;
        int items;
        std::function<void(DockState&)> configure;
        std::optional<Size> measured;
        Size expected;
    };
    // By default an icon is 45 long, the gap is 2, the padding is 16 in all and the thickness is
    // the icon plus 12. The collapse button and the drag icon add 47 each. Three items with both
    // give 3 × 45 + 2 × 2 + 2 × 47 + 16 = 249; one bare item gives 61, which the minimum raises to
    // 120.
    const std::vector<Case> cases = {
        {"empty horizontal floating dock",
         0,
         [](DockState& s) { s.setCollapseMode(CollapseMode::none); },
         {},
         {200, 57}},
        {"three items with button and drag icon",
         3,
         [](DockState& s) { s.setShowDragIcon(true); },
         {},
         {249, 57}},
        {"a short dock is at least 120 long",
         1,
         [](DockState& s) { s.setCollapseMode(CollapseMode::none); },
         {},
         {120, 57}},
        {"vertical with one item",
         1,
         [](DockState& s) {
             s.setOrientation(DockOrientation::vertical);
             s.setCollapseMode(CollapseMode::none);
         },
         {},
         {57, 120}},
        {"empty vertical dock",
         0,
         [](DockState& s) {
             // An empty dock has its own length, 200 across or 100 down. The 120 minimum does not
             // apply to it, or this row would expect 120.
             s.setOrientation(DockOrientation::vertical);
             s.setCollapseMode(CollapseMode::none);
         },
         {},
         {57, 100}},
        {"a fixed dock has no drag handle",
         3,
         [](DockState& s) {
             // The drag icon stays switched on, but fixed mode leaves out its 47: 249 - 47 = 202.
             s.setShowDragIcon(true);
             s.setMode(DockMode::fixed);
         },
         {},
         {202, 57}},
        {"the canvas's measured bar raises the size, rounded up",
         1,
         [](DockState& s) { s.setCollapseMode(CollapseMode::none); },
         Size{130.2, 60.5},
         {131, 61}},
        {"a smaller measured bar changes nothing",
         3,
         [](DockState& s) { s.setShowDragIcon(true); },
         Size{10, 10},
         {249, 57}},
        {"60-point icons 8 apart with button and drag icon",
         3,
         [](DockState& s) {
             // The added button and drag icon scale with the icon, 68 each, while the 16 of
             // padding stays: 180 + 16 + 136 + 16 = 348. The thickness is 60 + 12 = 72.
             s.setIconSize(60);
             s.setIconSpacing(8);
             s.setShowDragIcon(true);
         },
         {},
         {3 * 60 + 2 * 8 + 2 * (60 + 8) + 16, 72}},
        {"60-point icons 8 apart, vertical with a button",
         3,
         [](DockState& s) {
             // Only the button is added here, so the length, now along y, is 180 + 16 + 68 + 16 =
             // 280.
             s.setIconSize(60);
             s.setIconSpacing(8);
             s.setOrientation(DockOrientation::vertical);
         },
         {},
         {72, 3 * 60 + 2 * 8 + (60 + 8) + 16}},
    };
    for (const auto& c : cases) {
        DockWorld world;
        auto& dock = world.addDock(numberedItems(c.items), c.configure);
        // No copy of the shared pointer is kept here, so the row expecting 131 by 61 also relies
        // on the window keeping its controller alive.
        if (c.measured) dock.window->setCanvasController(std::make_shared<FixedBarSize>(c.measured));
        // No screen is passed, so none of these sizes may depend on one.
        EXPECT_EQ(world.context.lifecycle().targetWindowSize(*dock.window, *dock.model, std::nullopt),
                  c.expected)
            << c.what;
    }
}

// The screen is 1440 wide and the side paddings are 30 and 20, which leaves 1390. The two items do
// not influence that width.
TEST(DockWindowSize, FullWidthBottomDockSpansTheVisibleFrameLessItsPadding) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(2), [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::bottom);
        s.setFullWidthEnabled(true);
        s.setFixedEdgePadding({0, 30, 0, 20});
    });
    const auto screen = world.screens.screens().front();
    auto& service = world.context.lifecycle();
    EXPECT_EQ(service.targetWindowSize(*dock.window, *dock.model, screen), (Size{1390, 57}));
    // The collapsed flag switches the full-width rule off, and the length comes from the items
    // again: 2 × 45 + 2 + 47 + 16 = 155.
    dock.state->setIsCollapsed(true);
    EXPECT_EQ(service.targetWindowSize(*dock.window, *dock.model, screen).width, 155);
}

TEST(CollapsedWindow, SizesAndButtonOffsets) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(1));
    auto& state = *dock.state;
    EXPECT_EQ(DockLifecycleService::collapsedWindowSize(state), (Size{55, 57}));
    struct Case {
        CollapseMode mode;
        Point offset;
    };
    // The button's centre lies 27.5, half of the collapsed length of 55, from the end that stays
    // put, and in the middle of the other axis. In a 100 by 50 window, right-to-left gives 100 -
    // 27.5 = 72.5, and top-to-bottom gives 50 - 27.5 = 22.5 because y counts from the bottom.
    for (const auto& c : std::vector<Case>{{CollapseMode::none, {50, 25}},
                                           {CollapseMode::leftToRight, {27.5, 25}},
                                           {CollapseMode::rightToLeft, {72.5, 25}},
                                           {CollapseMode::topToBottom, {50, 22.5}},
                                           {CollapseMode::bottomToTop, {50, 27.5}}}) {
        state.setCollapseMode(c.mode);
        EXPECT_EQ(DockLifecycleService::collapseButtonOffset(state, {100, 50}), c.offset) << toRaw(c.mode);
    }
    state.setOrientation(DockOrientation::vertical);
    EXPECT_EQ(DockLifecycleService::collapsedWindowSize(state), (Size{57, 55}));
}

// The tests below advance the scheduler by this same 0.4 before they expect the announcement, so a
// new duration must be changed there too.
TEST(CollapsedWindow, AnimationTakesAFewTenthsForEveryLayout) {
    DockWorld world;
    auto& dock = world.addDock();
    EXPECT_EQ(DockLifecycleService::collapseAnimationDuration(*dock.state), 0.4);
    dock.state->setLayoutMode(DockLayoutMode::notch);
    EXPECT_EQ(DockLifecycleService::collapseAnimationDuration(*dock.state), 0.4);
}

TEST(CollapsedWindow, ResizeAroundTheButtonAnchorThenAnnounce) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(3), [](DockState& s) {
        s.setCollapseMode(CollapseMode::rightToLeft);
        s.setIsCollapsed(true);
        s.buttonScreenPosition = Point{1000, 40};
    });
    NotificationRecorder recorder({DockNotifications::dockCollapsedStateChanged});
    platform::LogCapture log;
    world.context.lifecycle().resizeCollapsedWindow(*dock.window);
    // The collapsed window is centred on the anchor: 1000 - 55 / 2 = 972.5 and 40 - 57 / 2 = 11.5.
    // The same frame has to be stored in lastAppliedFrame.
    EXPECT_EQ(dock.window->frame(), Rect(972.5, 11.5, 55, 57));
    EXPECT_EQ(dock.window->lastAppliedFrame, Rect(972.5, 11.5, 55, 57));
    EXPECT_TRUE(
        log.contains("Resizing collapsed window using button anchor: (1000.000000, 40.000000) -> "
                     "origin (972.500000, 11.500000), size: (55.000000, 57.000000)",
                     "DockLifecycle"));
    // Checking on both sides of 0.4 shows that the announcement waits for the animation and is
    // then posted once.
    world.scheduler.advance(0.3);
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 0u);
    world.scheduler.advance(0.1);
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 1u);
    EXPECT_EQ(recorder.posted.front().object, nullptr);
}

// With no stored button position, the old frame decides which edge holds. Top-to-bottom keeps the
// top at 100 + 300 = 400, so the new y is 400 - 55 = 345; right-to-left keeps the right edge at
// 400 in the same way.
TEST(CollapsedWindow, WithoutAnAnchorTheGrowingSideStays) {
    DockWorld world;
    auto& vertical = world.addDock(
        numberedItems(3),
        [](DockState& s) {
            s.setOrientation(DockOrientation::vertical);
            s.setCollapseMode(CollapseMode::topToBottom);
            s.setIsCollapsed(true);
        },
        Rect(100, 100, 57, 300));
    world.context.lifecycle().resizeCollapsedWindow(*vertical.window);
    EXPECT_EQ(vertical.window->frame(), Rect(100, 345, 57, 55));

    auto& horizontal = world.addDock(
        numberedItems(3),
        [](DockState& s) {
            s.setCollapseMode(CollapseMode::rightToLeft);
            s.setIsCollapsed(true);
        },
        Rect(100, 100, 300, 57));
    world.context.lifecycle().resizeCollapsedWindow(*horizontal.window);
    EXPECT_EQ(horizontal.window->frame(), Rect(345, 100, 55, 57));
}

// The dock is no longer flagged as collapsed but is still animating, so the call gives it its full
// size around the anchor. The start frame is the collapsed frame for that same anchor.
TEST(CollapsedWindow, ExpandingKeepsTheButtonOnItsAnchorWhileAnimating) {
    DockWorld world;
    auto& dock = world.addDock(
        numberedItems(3),
        [](DockState& s) {
            s.setCollapseMode(CollapseMode::rightToLeft);
            s.setIsAnimatingCollapse(true);
            s.buttonScreenPosition = Point{1000, 40};
        },
        Rect(972.5, 11.5, 55, 57));
    NotificationRecorder recorder({DockNotifications::dockCollapsedStateChanged});
    world.context.lifecycle().resizeCollapsedWindow(*dock.window);
    // 202 wide; the button sits 27.5 from the right end.
    EXPECT_EQ(dock.window->frame(), Rect(1000 - (202 - 27.5), 11.5, 202, 57));
    // Well past 0.4, there is still no announcement: this path resizes without scheduling one.
    world.scheduler.advance(1);
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 0u);
}

// The origin stays at (300, 200) while the width goes from 120 to 249. A floating dock's position
// is not written to positionOnScreen.
TEST(DockLayout, FloatingDockGrowsFromItsBottomLeftCorner) {
    DockWorld world;
    auto& dock = world.addDock(
        numberedItems(3), [](DockState& s) { s.setShowDragIcon(true); }, Rect(300, 200, 120, 57));
    world.context.lifecycle().applyLayout(*dock.window, true);
    EXPECT_EQ(dock.window->frame(), Rect(300, 200, 249, 57));
    EXPECT_FALSE(dock.state->positionOnScreen);
}

TEST(DockLayout, FixedDockIsPlacedOnItsEdgeAndRemembersItsOffset) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(6), [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::right);
        s.setOrientation(DockOrientation::vertical);
        s.setCollapseMode(CollapseMode::none);
    });
    bool updatingDuringFrame = false;
    // The slot runs directly inside the frame change, so it sees the flag as it stands at that
    // moment. The flag must be up before the frame is set and down again by the time applyLayout
    // returns.
    QObject::connect(dock.window.get(), &CustomWindow::frameChanged,
                     [&] { updatingDuringFrame = dock.state->isUpdatingPosition(); });
    world.context.lifecycle().applyLayout(*dock.window, false);
    // Six items: 270 + 10 + 16 = 296 high, centred on the right edge of (0, 25, 1440, 875).
    EXPECT_EQ(dock.window->frame(), Rect(1383, 314.5, 57, 296));
    EXPECT_TRUE(updatingDuringFrame);
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    EXPECT_EQ(dock.state->positionOnScreen, (Point{1383, 314.5}));
}

// The layout call has to leave the frame exactly as it was, and the expected size is empty, not
// zero.
TEST(DockLayout, NothingWithoutADelegateOrAModel) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(3), {}, Rect(10, 10, 100, 57), false);
    world.context.lifecycle().applyLayout(*dock.window, false);
    EXPECT_EQ(dock.window->frame(), Rect(10, 10, 100, 57));
    EXPECT_FALSE(world.context.lifecycle().expectedWindowSize(*dock.window));
}

TEST(DockLayout, ExpectedSizeIsCollapsedOrTheLaidOutSize) {
    DockWorld world;
    auto& dock = world.addDock(numberedItems(3));
    EXPECT_EQ(world.context.lifecycle().expectedWindowSize(*dock.window), (Size{202, 57}));
    dock.state->setIsCollapsed(true);
    EXPECT_EQ(world.context.lifecycle().expectedWindowSize(*dock.window), (Size{55, 57}));
    // Notch layout gives no expected size even though the dock is still collapsed, so callers must
    // handle the empty result.
    dock.state->setLayoutMode(DockLayoutMode::notch);
    EXPECT_FALSE(world.context.lifecycle().expectedWindowSize(*dock.window));
}

// No pinned edge is set, yet the fold still needs an edge to hold on to and takes the top. The
// result is centred on the 1440-wide screen, not on the old frame.
TEST(NotchFold, DockWithoutAnEdgeFoldsAgainstTheTopWithItsNewSize) {
    DockWorld world;
    auto& dock = world.addDock(
        numberedItems(2),
        [](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setMode(DockMode::fixed);
            s.setIsCollapsed(true);
        },
        Rect(600, 843, 164.7, 57));
    NotificationRecorder recorder({DockNotifications::dockCollapsedStateChanged});
    world.context.lifecycle().resizeCollapsedWindow(*dock.window);
    // The pill, centred at the top of the screen's frame (top-centre reaches up over the top band).
    const Size pill{1.13 * 57, 8};
    EXPECT_EQ(dock.window->frame().size, pill);
    EXPECT_DOUBLE_EQ(dock.window->frame().maxY(), 900);
    EXPECT_DOUBLE_EQ(dock.window->frame().midX(), 720);
    // The fold is announced after the same 0.4 as an ordinary collapse.
    world.scheduler.advance(0.4);
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 1u);
}

}  // namespace
}  // namespace wharfside
