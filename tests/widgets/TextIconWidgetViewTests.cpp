/*
 * Checks the sizes and drawing of the icon-and-text widget, using a probe configuration in place
 * of a real one. A style taken from the configuration, a dock icon size and an orientation go into
 * TextIconLayout, which measures the text and works out the frame; the view adds its padded box,
 * its pixels and its handling of clicks. Expected widths are built from the measured text width,
 * because fixed numbers would vary with the font.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>

#include "model/DockState.h"
#include "widgets/core/BaseTextIconWidgetView.h"

namespace wharfside {
namespace {

// The fields the IP address and Stripe configurations share, and nothing else.
struct TextIconProbeConfiguration {
    Uuid id = Uuid::generate();
    std::string text = "10.0.0.1";
    Color textColor = Color::white();
    bool showText = true;
    std::string iconName = "star.fill";
    Color iconColor = {1, 0, 0, 1};
    bool showIcon = true;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    // Left empty by default, which the clear-box check relies on.
    std::optional<Color> backgroundColor;
    double refreshInterval = 60;
};
// Fails the build as soon as the shared concept asks for a field this struct lacks.
static_assert(BaseTextIconConfiguration<TextIconProbeConfiguration>);

std::unique_ptr<DockState> dockState(double iconSize,
                                     DockOrientation orientation = DockOrientation::horizontal) {
    auto state = std::make_unique<DockState>(Uuid::generate(), orientation, Color{0.2, 0.2, 0.2, 1}, "Dock");
    state->setIconSize(iconSize);
    return state;
}

TextIconStyle style(const TextIconProbeConfiguration& c) {
    return TextIconStyle::of(c);
}

TEST(TextIconLayout, TextAndIconSizesFollowTheIconSizeAndThePreset) {
    struct Case {
        FontSizePreset preset;
        double iconSize, text, icon;
    };
    // The icon takes 0.3, 0.5 or 0.7 of the dock's icon size for small, medium and large, and the
    // text 0.7 of the icon: small at 64 gives 64 * 0.3 = 19.2 and 19.2 * 0.7 = 13.44. A size of 0
    // gives zeros.
    const Case cases[] = {{FontSizePreset::small, 64, 13.44, 19.2},
                          {FontSizePreset::medium, 64, 22.4, 32},
                          {FontSizePreset::large, 48, 23.52, 33.6},
                          {FontSizePreset::large, 0, 0, 0}};
    for (const auto& c : cases) {
        TextIconProbeConfiguration configuration;
        configuration.fontSizePreset = c.preset;
        const auto layout = TextIconLayout::of(style(configuration), c.iconSize, DockOrientation::horizontal);
        EXPECT_DOUBLE_EQ(layout.textSize, c.text) << toRaw(c.preset) << " at " << c.iconSize;
        EXPECT_DOUBLE_EQ(layout.iconSize, c.icon) << toRaw(c.preset) << " at " << c.iconSize;
    }
}

TEST(TextIconLayout, TheFrameCountsTheTextAlwaysAndTheIconWhenShown) {
    TextIconProbeConfiguration both;
    const auto full = TextIconLayout::of(style(both), 48, DockOrientation::horizontal);
    ASSERT_GT(full.measuredWidth, 0);
    // At 48 and the medium preset the icon is 24, so the text's width grows by 24 + 8, the 8 being
    // the gap between the two.
    EXPECT_DOUBLE_EQ(full.width, full.measuredWidth + full.iconSize + 8);
    // 16 of padding at each end of the width, and 8 in all across the height.
    EXPECT_DOUBLE_EQ(full.paddedWidth(), full.width + 32);
    EXPECT_DOUBLE_EQ(full.paddedHeight(), full.height + 8);

    TextIconProbeConfiguration noIcon = both;
    noIcon.showIcon = false;
    EXPECT_DOUBLE_EQ(TextIconLayout::of(style(noIcon), 48, DockOrientation::horizontal).width,
                     full.measuredWidth)
        << "exactly the text's width";

    TextIconProbeConfiguration noText = both;
    noText.showText = false;
    EXPECT_DOUBLE_EQ(TextIconLayout::of(style(noText), 48, DockOrientation::horizontal).width, full.width)
        << "a hidden text still takes its room";

    TextIconProbeConfiguration neither = noText;
    neither.showIcon = false;
    const auto empty = TextIconLayout::of(style(neither), 48, DockOrientation::horizontal);
    // With both parts hidden the text's width remains, and the height is the dock's icon size.
    EXPECT_DOUBLE_EQ(empty.width, full.measuredWidth);
    EXPECT_DOUBLE_EQ(empty.height, 48);
}

TEST(TextIconLayout, TheCrossAxisIsRaisedToTheIconSizeByOrientation) {
    TextIconProbeConfiguration shortText;
    shortText.text = "1";
    shortText.showIcon = false;
    const auto horizontal = TextIconLayout::of(style(shortText), 64, DockOrientation::horizontal);
    const auto vertical = TextIconLayout::of(style(shortText), 64, DockOrientation::vertical);
    // Both text measures must stay below 64, or the raising would not show in either direction.
    // The 8 is added to the text's height before it is compared with the icon size.
    ASSERT_LT(horizontal.measuredHeight + 8, 64);
    ASSERT_LT(horizontal.measuredWidth, 64);
    EXPECT_DOUBLE_EQ(horizontal.height, 64);
    EXPECT_DOUBLE_EQ(horizontal.width, horizontal.measuredWidth) << "only the height is raised";
    EXPECT_DOUBLE_EQ(vertical.width, 64);
    EXPECT_DOUBLE_EQ(vertical.height, vertical.measuredHeight + 8) << "only the width is raised";
}

TEST(TextIconLayout, MonospaceMeasuresWithAFixedPitchAndRoundedLikeTheSystemFont) {
    const auto width = [](const char* text, ClockFontFamily family) {
        TextIconProbeConfiguration c;
        c.text = text;
        c.fontFamily = family;
        return TextIconLayout::of(style(c), 64, DockOrientation::horizontal).measuredWidth;
    };
    // Four narrow letters are as wide as four wide ones when the pitch is fixed.
    EXPECT_DOUBLE_EQ(width("iiii", ClockFontFamily::monospace), width("MMMM", ClockFontFamily::monospace));
    EXPECT_LT(width("iiii", ClockFontFamily::system), width("MMMM", ClockFontFamily::system));
    EXPECT_DOUBLE_EQ(width("10.0.0.1", ClockFontFamily::rounded), width("10.0.0.1", ClockFontFamily::system));
    // QFontInfo describes the font that was actually matched, while a QFont repeats what was asked
    // for.
    EXPECT_TRUE(QFontInfo(makeTextIconFont(20, ClockFontFamily::monospace)).fixedPitch());
    EXPECT_EQ(makeTextIconFont(20, ClockFontFamily::system).pixelSize(), 20);
}

TEST(BaseTextIconWidgetView, DrawsItsPaddedBoxCentredWithRoundedCornersAndTheIconLeftOfTheText) {
    auto state = dockState(64);
    TextIconProbeConfiguration configuration;
    // Navy, which the red symbol stands out from as it is.
    configuration.backgroundColor = Color{0, 0, 128.0 / 255, 1};
    BaseTextIconWidgetView view(configuration, *state);
    const QSize hint = view.sizeHint();
    // The extra 40 by 20 leaves a margin around the box, so that centring and the clear outside
    // can be seen.
    view.resize(hint + QSize(40, 20));
    const QRectF box = view.box();
    EXPECT_EQ(box.center(), QRectF(view.rect()).center());
    const auto layout = view.currentLayout();
    const QRectF icon = *layout.iconRect(view.style(), box);
    const QRectF text = *layout.textRect(view.style(), box);
    EXPECT_DOUBLE_EQ(icon.left(), box.left() + 16);
    EXPECT_DOUBLE_EQ(text.left(), icon.right() + 8);
    EXPECT_DOUBLE_EQ(text.right(), box.right() - 16);
    // One text line is lower than the dock's icon size, so the height is 64 plus 8 of padding.
    EXPECT_DOUBLE_EQ(box.height(), 64 + 8);

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the window's own background, which only a top-level view has.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto at = [&image](QPointF p) { return image.pixelColor(p.toPoint()); };
    // 3 px inside the left edge lies within the 16 of padding, where neither icon nor text covers
    // the background.
    EXPECT_EQ(at(box.topLeft() + QPointF(3, box.height() / 2)), QColor(0, 0, 128)) << "the background";
    EXPECT_LT(at(box.topLeft() + QPointF(0.5, 0.5)).alpha(), 40) << "a rounded corner";
    EXPECT_EQ(at(QPointF(2, 2)).alpha(), 0) << "nothing outside the box";
    EXPECT_EQ(at(icon.center()), QColor(Qt::red)) << "the symbol";

    // Without a background the box is clear.
    BaseTextIconWidgetView clear(TextIconProbeConfiguration{}, *state);
    clear.resize(hint);
    QImage clearImage(clear.size(), QImage::Format_ARGB32_Premultiplied);
    clearImage.fill(Qt::transparent);
    clear.render(&clearImage, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(clearImage.pixelColor(4, clear.height() / 2).alpha(), 0);
}

TEST(BaseTextIconWidgetView, AClickRunsOnTapOrIsLeftToTheHost) {
    auto state = dockState(48);
    int taps = 0;
    BaseTextIconWidgetView tappable(TextIconProbeConfiguration{}, *state, [&taps] { ++taps; });
    BaseTextIconWidgetView plain(TextIconProbeConfiguration{}, *state);
    for (auto* view : {&tappable, &plain}) {
        view->resize(view->sizeHint());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        // A mouse event starts out accepted, so false means that the plain view ignored the press,
        // and Qt then offers an ignored press to the parent widget.
        EXPECT_EQ(press.isAccepted(), view == &tappable);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    // Both views had the same press and release; the one tap comes from the view with a callback.
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace wharfside
