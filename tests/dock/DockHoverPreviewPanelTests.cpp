// Where the hover preview panel goes beside an icon, and how it takes its content and goes away.
#include <gtest/gtest.h>

#include <QPointer>

#include "../platform/ServiceTestSupport.h"
#include "dock/previews/DockHoverPreviewPanel.h"

namespace wharfside {
namespace {

// Coordinates grow upwards from the bottom left, so an icon's top is its y plus its height. Along
// the dock the panel is centred on the icon and then held 8 inside the visible frame; across the
// dock the gap is added on the side facing the screen's middle. In the first case x is 900 + 30 -
// 400 / 2 = 730 and y is 10 + 60 + 12 = 82.
TEST(HoverPreviewPlacement, BesideTheIconAwayFromTheDocksEdgeAndInsideTheVisibleFrame) {
    const Rect visible(0, 0, 1920, 1080);
    const Size panel{400, 300};
    const struct {
        const char* what;
        Rect icon;
        DockOrientation orientation;
        Rect dock;
        Point origin;
    } cases[] = {
        {"bottom dock: 12 above the icon, centred on it", Rect(900, 10, 60, 60), DockOrientation::horizontal,
         Rect(600, 0, 700, 80), Point{730, 82}},
        {"bottom dock near the left edge: 8 inside", Rect(20, 10, 60, 60), DockOrientation::horizontal,
         Rect(0, 0, 700, 80), Point{8, 82}},
        {"bottom dock near the right edge: 8 inside", Rect(1880, 10, 40, 40), DockOrientation::horizontal,
         Rect(1200, 0, 720, 60), Point{1512, 62}},
        {"top dock: 12 below the icon", Rect(900, 1010, 60, 60), DockOrientation::horizontal,
         Rect(600, 1000, 700, 80), Point{730, 698}},
        {"a dock exactly in the middle counts as lower", Rect(900, 510, 60, 60), DockOrientation::horizontal,
         Rect(600, 500, 700, 80), Point{730, 582}},
        {"left dock: right of the icon, centred", Rect(10, 500, 60, 60), DockOrientation::vertical,
         Rect(0, 200, 80, 700), Point{82, 380}},
        {"right dock: left of the icon", Rect(1850, 500, 60, 60), DockOrientation::vertical,
         Rect(1840, 200, 80, 700), Point{1438, 380}},
        {"a vertical dock in the middle counts as left", Rect(930, 500, 60, 60), DockOrientation::vertical,
         Rect(920, 200, 80, 700), Point{1002, 380}},
        {"left dock near the bottom: 8 above the bottom", Rect(10, 0, 60, 60), DockOrientation::vertical,
         Rect(0, 0, 80, 700), Point{82, 8}},
        {"the side follows the dock, not the icon", Rect(900, 1010, 60, 60), DockOrientation::horizontal,
         Rect(0, 0, 1920, 1080), Point{730, 1080 - 300 - 8}},
    };
    // The last case has a dock as large as the screen. Its centre, 540, is exactly the middle and
    // counts as lower, so the panel is aimed above the icon at 1010 + 60 + 12 = 1082 and then
    // pulled down to 1080 - 300 - 8 = 772.
    for (const auto& c : cases)
        EXPECT_EQ(dockHoverPreviewOrigin(c.icon, panel, c.orientation, c.dock, visible, 12), c.origin)
            << c.what;

    // Larger than the frame: pinned to the left and bottom margins.
    EXPECT_EQ(dockHoverPreviewOrigin(Rect(900, 10, 60, 60), {3000, 2000}, DockOrientation::horizontal,
                                     Rect(600, 0, 700, 80), visible, 12),
              (Point{8, 8}));
    // On a second screen with its own origin, and another gap.
    EXPECT_EQ(dockHoverPreviewOrigin(Rect(2900, 10, 60, 60), panel, DockOrientation::horizontal,
                                     Rect(2600, 0, 700, 80), Rect(1920, 0, 2560, 1440), 20),
              (Point{2730, 90}));
}

// Window ids start at 1, and the preview size is fixed at 200 x 120 so that the panel's width can
// be worked out by hand.
std::unique_ptr<DockHoverPreviewContentView> contentWith(std::size_t windows) {
    DockHoverPreviewContent content;
    content.appName = "Terminal";
    for (std::size_t i = 1; i <= windows; ++i) {
        DockHoverPreviewWindow w;
        w.id = static_cast<std::uint32_t>(i);
        w.title = "Window";
        content.windows.push_back(w);
    }
    DockHoverPreviewViewSettings settings;
    settings.previewWidth = 200;
    settings.previewHeight = 120;
    return std::make_unique<DockHoverPreviewContentView>(std::move(content), settings);
}

TEST(HoverPreviewPanel, TakesItsContentsSizeAndNeverTheFocus) {
    auto first = contentWith(1);
    // Read before the move below, which leaves the pointer empty.
    const QSize oneSize = first->fittingSize();
    DockHoverPreviewPanel panel(std::move(first));
    EXPECT_EQ(panel.QWidget::size(), oneSize);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel.canBecomeKeyWindow());

    // A QPointer turns null when its object is destroyed, so it can watch the replaced content
    // without owning it.
    QPointer<DockHoverPreviewContentView> old = panel.content();
    panel.updateContent(contentWith(3));
    // Three cards of 200, two gaps of 10 and 24 of margins make 644.
    EXPECT_EQ(panel.size().width, 3 * 200 + 2 * 10 + 24);
    EXPECT_EQ(panel.QWidget::size(), panel.content()->fittingSize());
    EXPECT_NE(panel.content(), old.data());
    // The old content may outlive the call that replaced it, so the event loop is run until it is
    // gone.
    EXPECT_TRUE(testing::spinUntil([&] { return old.isNull(); }, 2000));
}

TEST(HoverPreviewPanel, FadesOutThenIsOpaqueForItsNextShowing) {
    DockHoverPreviewPanel panel(contentWith(1));
    panel.show({100, 100});
    ASSERT_TRUE(panel.isShown());

    panel.hide(0);
    EXPECT_FALSE(panel.isShown()) << "a fade of 0 orders it out at once";

    panel.show({100, 100});
    panel.hide(0.15);
    // While it fades the panel still counts as shown; only the end of the fade takes it off the
    // screen.
    EXPECT_TRUE(panel.isFading());
    EXPECT_TRUE(panel.isShown());
    EXPECT_TRUE(testing::spinUntil([&] { return !panel.isShown(); }, 3000));
    // The fade has to put the opacity back once the panel is out of sight, or the next show would
    // bring up an invisible panel.
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);

    // Shown again while fading: the fade is called off and the panel stays.
    panel.show({100, 100});
    panel.hide(0.15);
    panel.show({120, 100});
    EXPECT_FALSE(panel.isFading());
    // Twice the length of the fade, so a fade that was still running would have hidden the panel
    // by now.
    testing::spinFor(300);
    EXPECT_TRUE(panel.isShown());
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);
}

}  // namespace
}  // namespace wharfside
