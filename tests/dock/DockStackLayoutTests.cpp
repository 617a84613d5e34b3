/*
 * Checks the dock bar from plain size arithmetic up to the widget that paints it. Size, alignment
 * and chrome are tested as functions of their inputs; HorizontalDockLayout is then run on a
 * MagnificationStage with a clock that the test moves by hand. To play the collapse animation a
 * test changes the state, advances that clock and calls advanceAnimation(), in this order. The
 * last two tests look at the painted outline and at the spring's curve by itself.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QThreadPool>

#include "../support/PooledThreads.h"
#include "DockWorld.h"
#include "MagnificationTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/DockBackgroundEffects.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"

namespace wharfside {
namespace {

// The sums below rest on 48 and 4: a slot for the handle or the collapse button takes 48 + 4 = 52,
// the two ends together add 10, and a horizontal bar is 60 thick.
DockBarInputs inputs(DockOrientation orientation, std::vector<double> lengths = {}) {
    DockBarInputs in;
    in.iconSize = 48;
    in.iconSpacing = 4;
    in.orientation = orientation;
    in.elementLengths = std::move(lengths);
    return in;
}

TEST(DockBarSize, FollowsElementsHandleCollapseAndFullLength) {
    constexpr auto h = DockOrientation::horizontal, v = DockOrientation::vertical;
    struct Case {
        const char* name;
        DockBarInputs in;
        Size expected;
    };
    // Takes the inputs by value, so a case changes its own copy and the table stays free of shared
    // state.
    auto with = [](DockBarInputs in, auto change) {
        change(in);
        return in;
    };
    // Two items and a widget need 48 + 48 + 100, two gaps of 4 and the 10 at the ends, 214 in all.
    // The fixed dock comes to 48 + 10 = 58 and is raised to the minimum of 60, where a handle slot
    // would have made it 110. With a collapse mode set that minimum does not hold: the collapsed
    // bar is 58 long. A full length replaces the sum, but being collapsed takes precedence over
    // it, giving 60 and not 1200.
    const std::vector<Case> cases{
        {"empty: the minimum, not 10", inputs(h), {60, 60}},
        {"two items and a widget", inputs(h, {48, 48, 100}), {48 + 48 + 100 + 8 + 10, 60}},
        {"collapse button slot",
         with(inputs(h, {48}), [](auto& in) { in.collapseMode = CollapseMode::leftToRight; }),
         {48 + 52 + 10, 60}},
        {"handle of a floating dock",
         with(inputs(h, {48}), [](auto& in) { in.showsDragHandle = true; }),
         {52 + 48 + 10, 60}},
        {"no handle slot on a fixed dock",
         with(inputs(h, {48}),
              [](auto& in) {
                  in.showsDragHandle = true;
                  in.mode = DockMode::fixed;
              }),
         {60, 60}},
        {"vertical with a collapse mode is thinner",
         with(inputs(v, {48, 48}), [](auto& in) { in.collapseMode = CollapseMode::topToBottom; }),
         {58, 48 + 48 + 4 + 52 + 10}},
        {"collapsed horizontal",
         with(inputs(h, {48, 48}),
              [](auto& in) {
                  in.collapseMode = CollapseMode::leftToRight;
                  in.isCollapsed = true;
              }),
         {58, 60}},
        {"collapsed vertical",
         with(inputs(v, {48, 48}),
              [](auto& in) {
                  in.collapseMode = CollapseMode::topToBottom;
                  in.isCollapsed = true;
              }),
         {58, 58}},
        {"full length", with(inputs(h, {48}), [](auto& in) { in.fullLength = 1200; }), {1200, 60}},
        {"collapsed full-width dock",
         with(inputs(h, {48}),
              [](auto& in) {
                  in.fullLength = 1200;
                  in.isCollapsed = true;
              }),
         {60, 60}},
    };
    for (const auto& c : cases) EXPECT_EQ(dockBarSize(c.in), c.expected) << c.name;
}

TEST(DockBarSize, FullLengthTakesThePaddingOffAndNeverFallsBelowOne) {
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    state.setMode(DockMode::fixed);
    state.setPinnedEdge(DockEdge::bottom);
    // The second and fourth values are the paddings at the ends of a horizontal dock, the first
    // and third those of a vertical one. 1000 - 20 - 30 gives 950; on a frame 40 wide the same sum
    // is -10 and is raised to 1, so the length stays positive.
    state.setFixedEdgePadding({0, 20, 0, 30});
    EXPECT_EQ(dockBarFullLength(Rect{0, 0, 1000, 800}, state), 950);
    EXPECT_EQ(dockBarFullLength(Rect{0, 0, 40, 800}, state), 1);
    state.setOrientation(DockOrientation::vertical);
    state.setFixedEdgePadding({10, 0, 15, 0});
    state.setSpaceFromEdges(true);  // 5 more on the bottom edge
    EXPECT_EQ(dockBarFullLength(Rect{0, 0, 1000, 800}, state), 800 - 10 - 15 - 5);
}

TEST(DockBarContent, AlignmentFollowsCollapseAndFullLength) {
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    // This alignment stands while the second argument is false. When it is true the caller's value
    // is ignored: a collapsed dock is centred, and otherwise the edge alignment applies along the
    // dock and centring across it, so trailing means right on a horizontal dock and leading means
    // top on a vertical one.
    const Qt::Alignment callers = Qt::AlignLeft | Qt::AlignVCenter;
    state.setEdgeAlignment(DockEdgeAlignment::trailing);
    EXPECT_EQ(dockBarContentAlignment(state, false, callers), callers);
    EXPECT_EQ(dockBarContentAlignment(state, true, callers), Qt::AlignRight | Qt::AlignVCenter);
    state.setIsCollapsed(true);
    EXPECT_EQ(dockBarContentAlignment(state, true, callers), Qt::AlignCenter);
    state.setIsCollapsed(false);
    state.setOrientation(DockOrientation::vertical);
    state.setEdgeAlignment(DockEdgeAlignment::leading);
    EXPECT_EQ(dockBarContentAlignment(state, true, callers), Qt::AlignTop | Qt::AlignHCenter);
}

TEST(DockBarChrome, GlossBorderStripAndShadowsFollowTheAppearance) {
    // One state is carried through the whole test, so a block also depends on the setters of the
    // blocks before it. Blur and the user's border, for example, are still off when liquid glass
    // is switched on.
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{0.2, 0.4, 0.6, 1}, "Dock");
    state.setIconSize(50);
    state.setCollapseMode(CollapseMode::none);
    state.setBorderEnabled(true);
    state.setBorderColor({1, 0, 0, 1});
    state.setBorderWidth(2);
    auto chrome = DockBarChrome::from(state);
    EXPECT_EQ(chrome.plate, DockBarChrome::Plate::blur);
    EXPECT_DOUBLE_EQ(chrome.cornerRadius, 16);
    EXPECT_EQ(chrome.gloss.size(), 3u);
    ASSERT_TRUE(chrome.border);
    EXPECT_EQ(chrome.border->second, 2);
    EXPECT_TRUE(chrome.strip);
    EXPECT_EQ(chrome.shadows, (std::array{0.05, 0.15, 0.08}));

    state.setBorderEnabled(false);
    state.setBlurEnabled(false);
    chrome = DockBarChrome::from(state);
    EXPECT_EQ(chrome.plate, DockBarChrome::Plate::solid);
    EXPECT_EQ(chrome.gloss.size(), 2u);
    // With the user's border off a hairline of 0.5 remains in place of the width of 2.
    EXPECT_EQ(chrome.border->second, 0.5);
    EXPECT_EQ(chrome.shadows, (std::array{0.02, 0.05, 0.03}));

    state.setBackgroundOpacity(0.01);
    chrome = DockBarChrome::from(state);
    EXPECT_TRUE(chrome.gloss.empty());
    EXPECT_FALSE(chrome.border);
    EXPECT_EQ(chrome.shadows, (std::array{0.0, 0.0, 0.0}));

    // The opacity goes back up first, so the missing gloss and border below are due to liquid
    // glass and not to the nearly clear background of the step before.
    state.setBackgroundOpacity(0.9);
    state.setLiquidGlassEnabled(true);
    chrome = DockBarChrome::from(state);
    EXPECT_EQ(chrome.plate, DockBarChrome::Plate::liquidGlass);
    EXPECT_TRUE(chrome.gloss.empty());
    EXPECT_FALSE(chrome.border);
    EXPECT_EQ(chrome.shadows, (std::array{0.0, 0.045, 0.0}));

    // The strip needs a colour that is not clear and no collapse mode. The colour is made opaque
    // again before the mode changes, so the second check tests the mode alone.
    state.setColor(Color::clear());
    EXPECT_FALSE(DockBarChrome::from(state).strip);
    state.setColor({1, 1, 1, 1});
    state.setCollapseMode(CollapseMode::leftToRight);
    EXPECT_FALSE(DockBarChrome::from(state).strip);
}

// A layout without items, holding content of 290 by 50, on a stage of its own. Members are
// destroyed in reverse order, so layout goes before the stage, items and state it was built with;
// keep it declared after them.
struct LayoutFixture {
    LayoutFixture()
        : state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock"),
          items(std::vector<DockItem>{}) {
        state.setIconSize(48);
        state.setIconSpacing(4);
        state.setCollapseMode(CollapseMode::none);
        content = new QWidget;
        content->setFixedSize(290, 50);
        layout =
            std::make_unique<HorizontalDockLayout>(state, items, false, Qt::AlignCenter, content, &stage);
        stage.setContent(layout.get());
        // Time moves only when a test changes now. The lambda captures this, so the fixture must
        // stay at the address where it was built.
        layout->setClock([this] { return now; });
    }
    DockState state;
    DockItemsModel items;
    MagnificationStage stage;
    QWidget* content;
    std::unique_ptr<HorizontalDockLayout> layout;
    double now = 10;
};

TEST(DockStackLayout, EffectsAreDrawnInTheBarWithoutResizingItAndIgnoreClicks) {
    LayoutFixture f;
    const Size before = f.layout->barSize();
    EXPECT_TRUE(f.layout->shownEffects().empty());
    f.state.setSnowEffectEnabled(true);
    f.state.setAuroraEffectEnabled(true);
    ASSERT_EQ(f.layout->shownEffects().size(), 2u);
    // Snow was switched on first, so the order checked here is the layout's own and not that of
    // the calls.
    const DockBackgroundEffect* aurora = &f.layout->auroraEffect();
    const DockBackgroundEffect* snow = &f.layout->snowEffect();
    EXPECT_EQ(f.layout->shownEffects()[0], aurora) << "the aurora beneath the snow";
    EXPECT_EQ(f.layout->shownEffects()[1], snow);
    EXPECT_EQ(f.layout->barSize(), before);
    EXPECT_TRUE(f.layout->barSurface()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(DockStackLayout, ReportsTheGreaterOfContentAndBar) {
    LayoutFixture f;
    // The padded content (290 + 10 wide) is longer than the empty bar (60); the bar is thicker.
    EXPECT_EQ(f.layout->restingBarSize(), QSizeF(300, 60));
    // Reports of two layouts combine by the greater of each dimension.
    QSizeF heard;
    // The stage passes on the combined size: the greater of 300 and 280 by the greater of 60 and
    // 64. The plain QObject merely identifies a second reporter.
    f.stage.onBarSize = [&](QSizeF size) { heard = size; };
    QObject other;
    f.stage.reportRestingBarSize(&other, {280, 64});
    EXPECT_EQ(heard, QSizeF(300, 64));
    // A default QSizeF is invalid and therefore empty, so it stays empty unless the repeated
    // report calls back.
    heard = {};
    f.stage.reportRestingBarSize(&other, {280, 64});  // nothing new
    EXPECT_TRUE(heard.isEmpty());
}

TEST(DockStackLayout, AFullWidthDockWithoutAScreenIsSizedByItsContent) {
    LayoutFixture f;
    f.state.setMode(DockMode::fixed);
    f.state.setFullWidthEnabled(true);
    EXPECT_EQ(f.layout->barSize(), (Size{60, 60}));  // no window: no screen
    // Supplies the frame that would otherwise be found through a window.
    f.layout->availableFrame = [] { return std::optional(Rect{0, 0, 1440, 900}); };
    f.layout->refresh();
    EXPECT_EQ(f.layout->barSize(), (Size{1440, 60}));
}

TEST(DockStackLayout, AFullWidthBarTakesOnlyWhatTheFullWidthDocksBeforeItLeave) {
    testing::DockWorld world;
    using testing::fixedFullWidth;
    auto& left = world.addDock({}, fixedFullWidth(DockEdge::left, DockOrientation::vertical));
    left.window->setBaseFrame(Rect(0, 25, 57, 875));
    auto& bottom =
        world.addDock({testing::appItem("a")}, fixedFullWidth(DockEdge::bottom, DockOrientation::horizontal));
    HorizontalDockLayout layout(*bottom.state, *bottom.model, false, Qt::AlignCenter, nullptr);
    // The bar is as long as its window: the left dock's strip is not drawn over.
    const Size window = DockLayoutCalculator::contentSize(
        *bottom.model, *bottom.state, DockOrientation::horizontal, world.screens.screens().front());
    EXPECT_EQ(layout.barSize().width, window.width);
    // The equality above would also hold if both calculations forgot the left dock. The bound of
    // 1440 - 57 = 1383 rules that out.
    EXPECT_LE(layout.barSize().width, 1440 - 57);
}

TEST(DockStackLayout, CollapsingAnimatesTheBarWithTheSpring) {
    LayoutFixture f;
    f.state.setCollapseMode(CollapseMode::leftToRight);
    f.items.setElements({DockItem("a", "/a.desktop", DockItemType::application),
                         DockItem("b", "/b.desktop", DockItemType::application)});
    const QSizeF expanded = f.layout->displayedBarSize();
    // Two icons, one gap, the slot of the collapse button and the ends: 96 + 4 + 52 + 10 = 162.
    EXPECT_EQ(expanded, QSizeF(48 * 2 + 4 + 52 + 10, 60));
    f.state.setIsCollapsed(true);
    // barSize() gives the target at once, while displayedBarSize() follows it over time, here from
    // 162 down to 58.
    EXPECT_EQ(f.layout->barSize(), (Size{58, 60}));
    EXPECT_EQ(f.layout->displayedBarSize(), expanded);  // the spring starts where the bar was
    f.now += 0.05;
    f.layout->advanceAnimation();
    EXPECT_LT(f.layout->displayedBarSize().width(), expanded.width());
    EXPECT_GT(f.layout->displayedBarSize().width(), 58);
    // A further second lets the spring finish, so the shown size must equal the target exactly and
    // the widget itself must have taken it.
    f.now += 1;
    f.layout->advanceAnimation();
    EXPECT_EQ(f.layout->displayedBarSize(), QSizeF(58, 60));
    EXPECT_EQ(f.layout->size(), QSize(58, 60));
}

// Without a compositing manager the canvas is drawn once more at every frame for its outline, the bar
// clipped to its antialiased rounded shape: a fill under such a clip has several spans a row, and
// Qt's raster engine hands a fill of many spans to its thread pool and waits for it.
TEST(DockStackLayout, TheMagnifiedBarIsDrawnForItsOutlineOnThePaintingThread) {
    testing::MagnificationFixture dock;
    dock.state->setIconSpacing(4);
    dock.state->setCollapseMode(CollapseMode::none);
    DockItemsModel items(std::vector<DockItem>{});
    MagnificationStage stage;
    stage.resize(700, 200);
    auto* content = new QWidget;
    content->setFixedSize(560, 64);
    auto* layout = new HorizontalDockLayout(*dock.state, items, false, Qt::AlignCenter, content, &stage);
    layout->move(40, 100);
    stage.setContent(layout);
    stage.setModel(dock.model.get());
    stage.setSurfacesClipped(true);
    // The stage must be brought up to date before the drawn frame is read, as the size and model
    // were only just set.
    stage.syncNow();
    const auto drawn = stage.drawnFrame(layout->barSurface());
    ASSERT_TRUE(drawn);
    ASSERT_GT(drawn->height(), 12) << "taller than a band of an antialiased shape";

    // Idle pool threads stay until the pool is emptied: each thread there now was started since.
    QThreadPool* pool = QThreadPool::globalInstance();
    // With -1 idle threads do not expire, so one started by render() would still be there to
    // count. waitForDone() then empties the pool, which makes 0 the starting count.
    pool->setExpiryTimeout(-1);
    pool->waitForDone();
    ASSERT_TRUE(testing::waitForPooledThreads(0));
    QImage outline(stage.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Without this fill the check for a clear corner would read
    // leftovers.
    outline.fill(Qt::transparent);
    stage.setRenderingOutline(true);
    // DrawChildren alone leaves out the stage's own background, which could otherwise colour the
    // corners.
    stage.render(&outline, QPoint(), QRegion(), QWidget::DrawChildren);
    stage.setRenderingOutline(false);
    EXPECT_EQ(testing::pooledThreadCount(), 0) << "the bar's picture is copied on the painting thread";
    // Puts back Qt's default of 30 seconds, since the global pool is shared by the whole process.
    pool->setExpiryTimeout(30000);

    // The outline is the bar's rounded shape: its middle painted, the tip of a corner clear.
    const QRect bar = drawn->toAlignedRect();
    // 64 of 255 asks for about a quarter of full opacity, enough to tell the bar from bare canvas
    // without fixing its exact colour.
    EXPECT_GE(qAlpha(outline.pixel(bar.center())), 64);
    EXPECT_EQ(qAlpha(outline.pixel(bar.topLeft())), 0);
}

TEST(CollapseSpring, SettlesAtTheTargetWithALittleOvershoot) {
    EXPECT_EQ(CollapseSpring::progress(0), 0);
    EXPECT_NEAR(CollapseSpring::progress(CollapseSpring::kSettleSeconds), 1, 1e-3);
    double peak = 0;
    // Samples the curve every 5 ms. The peak must pass 1 but stay under 1.05: for a change in
    // length of 104, as from 162 to 58, 5 percent is 5.2.
    for (double t = 0; t < 0.6; t += 0.005) peak = std::max(peak, CollapseSpring::progress(t));
    EXPECT_GT(peak, 1);
    EXPECT_LT(peak, 1.05);
}

}  // namespace
}  // namespace wharfside
