/*
 * Shows a probe widget in a dock on a real X server, then judges its layout by the pixels of a
 * screenshot and its input by a click from xdotool. The probe builds its view and its width from
 * one configuration and counts taps in a counter the test also holds. The layout is measured
 * before the pointer moves, and the click is sent only once the canvas accepts the mouse and has
 * stopped animating.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include "DockOnXTest.h"
#include "dock/views/WidgetView.h"
#include "platform/JsonCoding.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

// A text-and-icon widget as the address and revenue widgets show theirs, counting its taps.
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
    // Navy, which the red symbol and the white text stand out from as they are.
    std::optional<Color> backgroundColor = Color{0, 0, 128.0 / 255, 1};
    double refreshInterval = 60;
};
template <>
struct Coder<TextIconProbeConfiguration> {
    // Ignores its input: the result has the default values and a freshly generated id, not the id
    // that encode wrote.
    static TextIconProbeConfiguration decode(JsonView, const CodingPath&) { return {}; }
    static Json encode(const TextIconProbeConfiguration& c) { return Json{{"id", encodeJson(c.id)}}; }
};

struct TextIconProbeWidget {
    using Configuration = TextIconProbeConfiguration;
    Uuid id;
    Configuration configuration;
    // Shared by every copy of the probe, so a tap handled by a copy inside the type-erased widget
    // still shows in the pointer the test kept.
    std::shared_ptr<int> taps = std::make_shared<int>(0);

    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.texticonprobe", "Probe", "", "", "", "1"};
        return m;
    }
    QWidget* makeView(DockState& state, QWidget* parent) const {
        return new BaseTextIconWidgetView(configuration, state, {}, parent);
    }
    // Takes the width from the same style and layout types that describe the widget's text and
    // icon, padding included, so it follows the configuration.
    double renderSize(double iconSize, DockOrientation orientation) const {
        return TextIconLayout::of(TextIconStyle::of(configuration), iconSize, orientation).paddedWidth();
    }
    void handleAction(const WidgetAction& action) {
        // Actions of other kinds are dropped, so the count stands for taps alone.
        if (action.kind == WidgetAction::Kind::tap) ++*taps;
    }
};

namespace {

using testing::pointerReaches;
using testing::runTool;
using testing::spinFor;
using testing::spinUntil;

class TextIconWidgetOnX : public testing::CanvasDockOnXTest {};

TEST_F(TextIconWidgetOnX, ShowsTheIconLeftOfTheTextInsideItsPaddingAndTakesAClickAsOneTap) {
    registerWidgetView<TextIconProbeWidget>();
    const TextIconProbeWidget probe{Uuid::generate(), {}};
    const auto taps = probe.taps;
    const AnyDockWidget widget(probe);
    DockStateServices services;
    services.screens = resolver_.get();
    state_ =
        std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock", services);
    state_->setIconSize(64);
    state_->setCollapseMode(CollapseMode::none);
    ContentView* view = showDock(Rect(700, 100, 320, 76), {widget});
    ASSERT_TRUE(view);
    // The view is looked up anew on each turn, since it may not exist yet when the dock is first
    // shown.
    ASSERT_TRUE(spinUntil(
        [&] { return view->widgetView(widget.id()) && view->widgetView(widget.id())->isVisible(); }, 3000));
    auto* content = dynamic_cast<BaseTextIconWidgetView*>(view->widgetView(widget.id())->content());
    ASSERT_TRUE(content);
    spinFor(500);

    const QImage shot = testing::grabScreen();
    QTemporaryDir dir;
    // With the variable set the picture outlives the test; otherwise it goes into the temporary
    // directory, which is deleted when the test ends.
    const QString saved = qEnvironmentVariableIsSet("WHARFSIDE_SCREENSHOT_DIR")
                              ? qEnvironmentVariable("WHARFSIDE_SCREENSHOT_DIR") + "/text-icon-widget.png"
                              : dir.filePath("text-icon-widget.png");
    shot.save(saved);
    // Moved from the widget's own coordinates to global ones, which are used below directly as
    // pixel positions in the screenshot.
    const QRectF box = content->box().translated(content->mapToGlobal(QPointF(0, 0)));
    // Columns of the box's middle row that hold the symbol (red) and the text (light).
    int iconLeft = -1, iconRight = -1, textLeft = -1, textRight = -1;
    const int middle = static_cast<int>(box.center().y());
    // Scans 29 rows around the middle, column by column from the left: the first hit fixes the
    // left edge and each later one moves the right edge on. An edge left at -1 means that nothing
    // of that colour was found.
    for (int x = static_cast<int>(box.left()); x <= static_cast<int>(box.right()); ++x)
        for (int y = middle - 14; y <= middle + 14; ++y) {
            const QColor c = shot.pixelColor(x, y);
            // The thresholds leave out blended edge pixels, and the navy background (0, 0, 128)
            // matches neither branch because its red is 0.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                if (iconLeft < 0) iconLeft = x;
                iconRight = x;
            } else if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                if (textLeft < 0) textLeft = x;
                textRight = x;
            }
        }
    const std::string where = " in " + saved.toStdString();
    ASSERT_GE(iconLeft, 0) << "no symbol" << where;
    ASSERT_GE(textLeft, 0) << "no text" << where;
    EXPECT_LT(iconRight, textLeft) << "the symbol left of the text" << where;
    // 16 points of padding on each side: the symbol's box starts 16 in (the star's points reach
    // almost to its box), the text ends at most 16 from the right edge.
    EXPECT_GE(iconLeft - box.left(), 16 - 1) << where;
    // With the box's left edge at 700, for example, the symbol's first column must lie from 715 to
    // 720.
    EXPECT_LE(iconLeft - box.left(), 16 + 4) << where;
    EXPECT_LE(box.right() - textRight, 16 + 4) << where;
    EXPECT_GE(box.right() - textRight, 16 - 1) << where;
    // Eight pixels in is the middle of the left padding, where only the background is painted.
    EXPECT_EQ(shot.pixelColor(static_cast<int>(box.left()) + 8, middle), QColor(0, 0, 128)) << where;

    // A click on the widget reaches it once, through the dock's canvas.
    const QPoint center = content->mapToGlobal(content->rect().center());
    runTool("xdotool", {"mousemove", QString::number(center.x()), QString::number(center.y())});
    // The pointer has to be over the widget first: a click sent while the canvas still ignores
    // mouse events would not reach it.
    ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
    ASSERT_TRUE(spinUntil([&] { return !canvas_->root()->isAnimating(); }, 2000));
    ASSERT_TRUE(pointerReaches(canvas_->canvas().window().widget()->winId()));
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return *taps > 0; }, 3000));
    // Leaves time for a second delivery of the same click to be counted before the exact
    // comparison.
    spinFor(200);
    EXPECT_EQ(*taps, 1);
}

}  // namespace
}  // namespace wharfside
