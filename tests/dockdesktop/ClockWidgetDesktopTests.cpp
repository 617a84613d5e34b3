/*
 * Shows a neon clock widget in a real dock on an X server and judges it by pixels grabbed from the
 * screen. The test first runs with the window manager alone, where the dock's window is shaped,
 * then starts a compositing manager and repeats the same checks. Each pass takes two pictures more
 * than a second apart: the first is checked for corners, plate and digits, and its right part is
 * compared with that of the second. The order of the passes matters, because the compositing
 * manager keeps running until the fixture is torn down.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "DockOnXTest.h"
#include "dock/views/WidgetView.h"
#include "platform/JsonCoding.h"
#include "widgets/clock/ClockFamily.h"
#include "widgets/clock/ClockView.h"
#include "widgets/clock/ClockWidget.h"
#include "widgets/clock/ClockWidgetView.h"

namespace wharfside {
namespace {

using testing::spinFor;
using testing::spinUntil;

// Far from the other colours looked for: by distance() it is 200 from black and 390 from pure
// cyan, so the limits used below cannot confuse them.
const QColor kBar(40, 120, 40);

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class ClockWidgetOnX : public testing::CanvasDockOnXTest {
  protected:
    // The compositing manager is stopped before the base class takes down what it was drawing.
    void TearDown() override {
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished(3000);
        }
        CanvasDockOnXTest::TearDown();
    }

    // Grabs the screen and does not render the widget, because only the screen shows what lies
    // behind the cut corners. The common format has no alpha, so two pictures differ only in
    // colour.
    QImage shotOf(const QWidget& view) {
        const QPoint at = view.mapToGlobal(QPoint(0, 0));
        return testing::grabScreen(at.x(), at.y(), view.width(), view.height())
            .convertToFormat(QImage::Format_RGB32);
    }

    QProcess compositor_;
};

// Neon's black plate on a green bar, with and without a compositing manager: round corners that show
// the bar, never black ones, cyan digits, and seconds that move.
TEST_F(ClockWidgetOnX, ItsPlateIsRoundOnTheBarAndItsSecondsMoveWithAndWithoutACompositingManager) {
    registerClockWidgetViews();
    ClockConfiguration configuration;
    configuration.themePreset = ClockThemePreset::neon;
    configuration.timeFormat = ClockTimeFormat::twentyFour;
    configuration.cornerRadiusPreset = ClockCornerRadiusPreset::rounded;
    const AnyDockWidget widget(ClockWidget{Uuid::generate(), configuration});
    DockStateServices services;
    services.screens = resolver_.get();
    state_ =
        std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock", services);
    state_->setIconSize(64);
    // Without blur and border and at full opacity, the bar around the plate has exactly the colour
    // kBar.
    state_->setCollapseMode(CollapseMode::none);
    state_->setBlurEnabled(false);
    state_->setBorderEnabled(false);
    state_->setBackgroundOpacity(1);
    state_->setBackgroundColor({kBar.redF(), kBar.greenF(), kBar.blueF(), 1});
    ContentView* view = showDock(Rect(700, 100, 320, 76), {widget});
    ASSERT_TRUE(view);
    // The widget's view may not exist yet, so it is tested for null before its visibility is read.
    ASSERT_TRUE(spinUntil(
        [&] { return view->widgetView(widget.id()) && view->widgetView(widget.id())->isVisible(); }, 3000));
    auto* content = dynamic_cast<ClockWidgetView*>(view->widgetView(widget.id())->content());
    ASSERT_TRUE(content);
    const ClockView& clock = *content->clock();
    QTemporaryDir dir;
    const QString folder = qEnvironmentVariableIsSet("WHARFSIDE_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("WHARFSIDE_SCREENSHOT_DIR")
                               : dir.path();

    for (const bool composited : {false, true}) {
        const std::string when = composited ? "with a compositing manager" : "without one";
        SCOPED_TRACE(when);
        if (composited) {
            // The skip leaves the test here, after the pass without a compositing manager has
            // already been checked.
            if (QStandardPaths::findExecutable("xcompmgr").isEmpty())
                GTEST_SKIP() << "xcompmgr is not installed";
            compositor_.start("xcompmgr", {});
            ASSERT_TRUE(compositor_.waitForStarted(3000));
            // The dock notices the compositing manager only some time after it has started, and
            // then drops its shape.
            ASSERT_TRUE(spinUntil([&] { return !canvas_->isShaped(); }, 5000));
        } else {
            ASSERT_TRUE(canvas_->isShaped()) << "openbox alone composites nothing";
        }
        spinFor(400);
        const QImage before = shotOf(clock);
        // Longer than a second, so the displayed second changes at least once between the
        // pictures.
        spinFor(1100);
        const QImage after = shotOf(clock);
        const QString name = folder + (composited ? "/clock-neon-composited" : "/clock-neon-shaped");
        before.save(name + "-1.png");
        after.save(name + "-2.png");
        const std::string where = " in " + name.toStdString() + "-1.png";

        EXPECT_LT(distance(before.pixel(1, 1), kBar), 40)
            << "the bar shows outside the rounded corner" << where;
        EXPECT_LT(distance(before.pixel(before.width() - 2, before.height() - 2), kBar), 40) << where;
        EXPECT_LT(distance(before.pixel(before.width() / 2, 2), Qt::black), 30) << "the plate" << where;
        // The limit of 90 also admits the softened edges of digits: (0, 230, 230) is 50 away and
        // counts.
        int cyan = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (distance(before.pixel(x, y), QColor(0, 255, 255)) < 90) ++cyan;
        EXPECT_GT(cyan, 60) << "the digits" << where;
        // The seconds are the time's last digits, in its right part; the hours on the left stay.
        const int seconds = before.width() * 6 / 10;
        // For a view 200 wide this compares columns 120 to 199.
        EXPECT_NE(before.copy(seconds, 0, before.width() - seconds, before.height()),
                  after.copy(seconds, 0, after.width() - seconds, after.height()))
            << "the seconds moved" << where;
    }
    // After a failure the folder stays, so the pictures named in the messages can still be opened.
    dir.setAutoRemove(!HasFailure());
}

}  // namespace
}  // namespace wharfside
