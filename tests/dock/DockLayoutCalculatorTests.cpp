/*
 * Checks the arithmetic that turns a dock's elements and state into a bar size and into estimated
 * frames for its elements. The size tests change one setting at a time around a default of
 * 45-point icons with 2 points between them, and the frame tests walk the same lengths along the
 * bar and compare the log as well. Both cover the notch layout, which has insets of its own and no
 * slots for handle or button.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::appItem;
using testing::DockWorld;

// A widget whose length along the dock differs by orientation.
struct LongWidget {
    // Carries the id so that the configurations of two widgets differ and compare as unequal.
    struct Configuration {
        Uuid id;
        friend bool operator==(const Configuration&, const Configuration&) = default;
    };
    Uuid id;
    Configuration configuration;
    static const WidgetMetadata& metadata() {
        // Built once, on first use, and shared from then on, so the returned reference stays
        // valid.
        static const WidgetMetadata m{"com.wharfside.widget.test-long", "Long", "", "", "", ""};
        return m;
    }
    double renderSize(double iconSize, DockOrientation orientation) const {
        // With 45-point icons this gives 90 along a horizontal dock and 50 along a vertical one,
        // so a size measured for the wrong orientation shows in the total.
        return orientation == DockOrientation::horizontal ? 2 * iconSize : iconSize + 5;
    }
};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace, so that namespace is closed
// before it and opened again after it. It also has to come before longWidget, whose wrapping of
// the widget may already need the encoder.
template <>
struct Coder<LongWidget::Configuration> {
    static Json encode(const LongWidget::Configuration& c) { return JsonObject().set("id", c.id.toString()); }
};

namespace {

AnyDockWidget longWidget() {
    const Uuid id = Uuid::generate();
    return AnyDockWidget(LongWidget{id, {id}});
}

TEST(DockContentSize, Table) {
    // The expected lengths are the icons, the gaps between them and 10 points of padding: two
    // items give 2 x 45 + 2 + 10 = 102. A handle or button slot adds an icon and a gap, 47 more.
    // The thickness is 57, or 55 for a vertical dock with a collapse mode.
    struct Case {
        const char* what;
        int items;
        bool widget;
        std::function<void(DockState&)> configure;
        DockOrientation orientation;
        // No value leaves the decision to the dock's own state. A given flag overrides that state
        // in both directions.
        std::optional<bool> collapsed;
        Size expected;
    };
    const auto with = [](auto f) { return std::function<void(DockState&)>(f); };
    // A dock has a collapse mode unless it is switched off, and with it a button slot. Turning it
    // off leaves the bare lengths to check.
    const auto plain = with([](DockState& s) { s.setCollapseMode(CollapseMode::none); });
    const std::vector<Case> cases = {
        {"empty, expanded, no handle, no collapse mode",
         0,
         false,
         plain,
         DockOrientation::horizontal,
         {},
         {10, 57}},
        {"empty with a collapse mode adds the button slot",
         0,
         false,
         with([](DockState&) {}),
         DockOrientation::horizontal,
         {},
         {57, 57}},
        {"one item adds no spacing", 1, false, plain, DockOrientation::horizontal, {}, {55, 57}},
        {"two items add one spacing", 2, false, plain, DockOrientation::horizontal, {}, {102, 57}},
        {"floating with the drag icon adds the handle slot",
         2,
         false,
         with([](DockState& s) {
             s.setCollapseMode(CollapseMode::none);
             s.setShowDragIcon(true);
         }),
         DockOrientation::horizontal,
         {},
         {149, 57}},
        {"a fixed dock never counts the handle",
         2,
         false,
         with([](DockState& s) {
             s.setCollapseMode(CollapseMode::none);
             s.setShowDragIcon(true);
             s.setMode(DockMode::fixed);
         }),
         DockOrientation::horizontal,
         {},
         {102, 57}},
        {"vertical with a collapse mode is s + 10 wide",
         2,
         false,
         with([](DockState&) {}),
         DockOrientation::vertical,
         {},
         {55, 149}},
        {"vertical without a collapse mode is s + 12 wide",
         2,
         false,
         plain,
         DockOrientation::vertical,
         {},
         {57, 102}},
        {"collapsed without a collapse mode", 3, false, plain, DockOrientation::horizontal, true, {57, 57}},
        {"collapsed with a collapse mode",
         3,
         false,
         with([](DockState&) {}),
         DockOrientation::vertical,
         true,
         {55, 55}},
        {"the dock's own collapsed state when no flag is given",
         3,
         false,
         with([](DockState& s) { s.setIsCollapsed(true); }),
         DockOrientation::horizontal,
         {},
         {55, 55}},
        {"a flag of false gives the expanded size of a collapsed dock",
         1,
         false,
         with([](DockState& s) {
             s.setIsCollapsed(true);
             s.setCollapseMode(CollapseMode::none);
         }),
         DockOrientation::horizontal,
         false,
         {55, 57}},
        {"widgets count their length for the orientation asked for",
         1,
         true,
         plain,
         DockOrientation::horizontal,
         {},
         {45 + 2 + 90 + 10, 57}},
        {"the same widgets measured vertically",
         1,
         true,
         plain,
         DockOrientation::vertical,
         {},
         {57, 45 + 2 + 50 + 10}},
        // Icon size s = 60 and spacing g = 8: every length follows them, none is the default's.
        {"large icons and wide spacing, handle and button slots",
         3,
         false,
         with([](DockState& s) {
             // Worked out: 180 for the icons, 16 for the gaps, 136 for the two slots and 10 for
             // the padding make 342, at a thickness of 72.
             s.setIconSize(60);
             s.setIconSpacing(8);
             s.setShowDragIcon(true);
         }),
         DockOrientation::horizontal,
         {},
         {3 * 60 + 2 * 8 + 2 * (60 + 8) + 10, 60 + 12}},
        {"large icons and wide spacing, vertical",
         3,
         false,
         with([](DockState& s) {
             s.setIconSize(60);
             s.setIconSpacing(8);
         }),
         DockOrientation::vertical,
         {},
         {60 + 10, 3 * 60 + 2 * 8 + (60 + 8) + 10}},
        {"large icons collapsed",
         3,
         false,
         with([](DockState& s) {
             s.setIconSize(60);
             s.setIconSpacing(8);
         }),
         DockOrientation::horizontal,
         true,
         {70, 70}},
    };
    for (const auto& c : cases) {
        // Each row gets a new world, so settings of one dock cannot leak into the next.
        DockWorld world;
        std::vector<DockElement> elements;
        for (int i = 0; i < c.items; ++i) elements.emplace_back(appItem("app" + std::to_string(i)));
        if (c.widget) elements.emplace_back(longWidget());
        auto& dock = world.addDock(elements, c.configure);
        EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, c.orientation, std::nullopt,
                                                    c.collapsed),
                  c.expected)
            << c.what;
    }
}

TEST(DockContentSize, FullLengthAppliesOnlyToAFixedFullWidthDockOnAScreen) {
    DockWorld world;
    // The padding is given as top, left, bottom, right. The 30 and 20 at the sides therefore leave
    // 1390 of a visible width of 1440.
    const auto configure = [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::bottom);
        s.setFullWidthEnabled(true);
        s.setFixedEdgePadding({0, 30, 0, 20});
    };
    auto& dock = world.addDock({appItem("a")}, configure);
    const auto screen = world.screens.screens().front();
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, screen)
                  .width,
              1390);
    // Without a screen there is no full length to fill, so the width falls back to the content: 45
    // + 10 and the 47 of the button slot.
    EXPECT_EQ(
        DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, std::nullopt)
            .width,
        102);
    // Vertical: the padding of the top and bottom is taken off the visible height.
    dock.state->setFixedEdgePadding({100, 0, 75, 0});
    // The visible height of 875 less 100 and 75 leaves 700. The width of 55 is that of a vertical
    // dock with a collapse mode.
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::vertical, screen),
              (Size{55, 700}));
    // More padding than room leaves one point, never nothing.
    dock.state->setFixedEdgePadding({0, 900, 0, 900});
    // 1440 less 1800 would be negative, so the length is held at 1.
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, screen)
                  .width,
              1);
    // Full width is still switched on here, but a floating dock ignores it and returns to its
    // content length.
    dock.state->setMode(DockMode::floating);
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, screen)
                  .width,
              102);
}

TEST(DockContentSize, NotchDockTakesItsSurfaceSize) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a"), appItem("b")}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::top);
    });
    const auto screen = world.screens.screens().front();
    // Content 92; inset 0.55 x 57 at each end; thickness 57 below the 0-point top band.
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, screen,
                                                false),
              (Size{92 + 2 * (0.55 * 57) + 10, 57}));
    // Collapsed, the length no longer depends on the items: 1.13 x 57 = 64.41, with 8 points of
    // thickness.
    EXPECT_EQ(DockLayoutCalculator::contentSize(*dock.model, *dock.state, DockOrientation::horizontal, screen,
                                                true),
              (Size{1.13 * 57, 8}));
}

TEST(ApproximateElementFrames, LayOutTheElementsAlongTheBarAndSaySo) {
    DockWorld world;
    auto& dock = world.addDock({appItem("Files"), longWidget(), appItem("Mail")}, [](DockState& s) {
        s.setShowDragIcon(true);
        s.setCollapseMode(CollapseMode::leftToRight);
    });
    LogCapture log;
    // From 102 on, a frame starts where the last one ended plus the gap: 102 + 45 + 2 = 149, then
    // 149 + 90 + 2 = 241. The 6 across the bar centres a 45-point icon in a thickness of 57.
    const auto frames =
        DockLayoutCalculator::approximateElementFrames(*dock.model, *dock.state, true, true, true);
    // Start 8, then the handle (45 + 2 + 8 = 55), then the button (+47).
    EXPECT_EQ(frames, (std::vector<Rect>{Rect(102, 6, 45, 45), Rect(149, 6, 90, 45), Rect(241, 6, 45, 45)}));
    EXPECT_EQ(log.messages("ApproxElementFrames"), (std::vector<std::string>{
                                                       "Added drag handle at start, x now: 55.0",
                                                       "Added collapse button at start, x now: 102.0",
                                                       "Processing 3 elements",
                                                       "Element 0: item 'Files' size=45.0",
                                                       "Element 0 frame: (102.0, 6.0, 45.0, 45.0)",
                                                       "Element 1: widget 'Long' size=90.0",
                                                       "Element 1 frame: (149.0, 6.0, 90.0, 45.0)",
                                                       "Element 2: item 'Mail' size=45.0",
                                                       "Element 2 frame: (241.0, 6.0, 45.0, 45.0)",
                                                       "Total frames created: 3",
                                                   }));
}

TEST(ApproximateElementFrames, HandleAndButtonAfterTheElementsShiftNothing) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a"), appItem("b")}, [](DockState& s) {
        s.setOrientation(DockOrientation::vertical);
        s.setShowDragIcon(true);
    });
    LogCapture log;
    // The last two flags say whether handle and button come before the elements. With both false
    // the first frame stays at 8 and the next follows at 8 + 45 + 2 = 55. The dock is vertical, so
    // the running position is now y and the fixed 6 is x.
    const auto frames =
        DockLayoutCalculator::approximateElementFrames(*dock.model, *dock.state, true, false, false);
    EXPECT_EQ(frames, (std::vector<Rect>{Rect(6, 8, 45, 45), Rect(6, 55, 45, 45)}));
    EXPECT_TRUE(log.contains("Processing 2 elements (vertical)", "ApproxElementFrames"));
    // A fixed dock has no handle even when asked.
    dock.state->setMode(DockMode::fixed);
    // Had the handle been counted, the first frame would start at 55 and not at 8.
    EXPECT_EQ(
        DockLayoutCalculator::approximateElementFrames(*dock.model, *dock.state, true, true, false).front(),
        Rect(6, 8, 45, 45));
}

TEST(ApproximateElementFrames, CollapsedDockHasNone) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a")}, [](DockState& s) { s.setIsCollapsed(true); });
    LogCapture log;
    // The dock has an item, but a collapsed bar does not draw it in place, so the result is empty
    // and the log says why.
    EXPECT_TRUE(
        DockLayoutCalculator::approximateElementFrames(*dock.model, *dock.state, true, true, true).empty());
    EXPECT_EQ(log.messages("ApproxElementFrames"), (std::vector<std::string>{"Collapsed - no frames"}));
}

TEST(ApproximateElementFrames, NotchDockStartsAtItsContentOriginWithoutOffsets) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a"), appItem("b")}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::left);
        s.setOrientation(DockOrientation::vertical);
        s.setShowDragIcon(true);
    });
    // The share of the thickness that the notch shape takes at each end, 31.35 points. The
    // elements begin 5 points after it.
    const double inset = 0.55 * 57;
    ASSERT_EQ(DockLayoutCalculator::notchContentOrigin(*dock.state, *dock.model), (Point{6, inset + 5}));
    // Handle and button are both asked for at the start, yet the first frame lies exactly at the
    // content origin, where an ordinary dock would have moved it by 47 for each.
    const auto frames =
        DockLayoutCalculator::approximateElementFrames(*dock.model, *dock.state, true, true, true);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], Rect(6, inset + 5, 45, 45));
    // The position is reached by adding 45 and 2 to a fractional start, so the last bits may
    // differ from the sum written here. The comparison allows for that rounding.
    EXPECT_DOUBLE_EQ(frames[1].origin.y, inset + 52);
    // Back in the ordinary layout there is no content origin at all, so callers must be ready for
    // an empty result.
    dock.state->setLayoutMode(DockLayoutMode::dock);
    EXPECT_FALSE(DockLayoutCalculator::notchContentOrigin(*dock.state, *dock.model));
}

}  // namespace
}  // namespace wharfside
