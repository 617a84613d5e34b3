/*
 * Checks on a real X server what widget state alone cannot prove: that confetti is drawn above the
 * cell and lets clicks through, and that a click elsewhere closes the panel. Both tests skip
 * unless an environment variable turns them on and X and xdotool allow them to run. They then show
 * a cell at a fixed place, wait for the server to expose it, and judge by screen grabs, window
 * geometry and clicks sent by xdotool. Drawing and input arrive asynchronously, so results are
 * awaited by spinning the event loop.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <cstdlib>

#include "../../desktop/ScreenGrabs.h"
#include "../../desktop/XSession.h"
#include "../../support/Spin.h"
#include "LiveServiceFixture.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"
#include "widgets/core/GoalCelebrationView.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/WorldCupCompactPieces.h"
#include "widgets/worldcup/WorldCupWidgetView.h"

namespace wharfside {
namespace {

using testing::grabScreen;
using testing::XSession;

// A dock cell on its own: the world cup's ground, counting the presses that reach it.
class DesktopCell : public QWidget {
  public:
    // Without a frame or focus the window stays as bare as a dock cell, and showing it does not
    // activate it.
    DesktopCell() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* background = new WorldCupCompactBackground(false, false, this);
        background->setGeometry(rect());
        background_ = background;
    }
    int presses = 0;

  protected:
    // The background is a plain child without a layout, so it has to be stretched by hand whenever
    // the cell changes size.
    void resizeEvent(QResizeEvent*) override { background_->setGeometry(rect()); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }

  private:
    QWidget* background_;
};

// True only if the program ran, ended normally within ten seconds and returned 0. A program that
// cannot be started gives false as well, because there is nothing to wait for.
bool runDesktopTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Pixels that are plainly coloured: far from grey, and so neither the root's black nor a shade.
int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
            const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
            // The gap between the strongest and weakest channel measures colour: any grey has 0,
            // (90, 60, 50) has 40 and is passed over, (200, 150, 120) has 80 and counts.
            if (high - low > 60) ++count;
        }
    return count;
}

TEST(GoalCelebrationOnTheDesktop, ABurstRisesAboveTheCellEndsAndLetsClicksThrough) {
    const char* desktop = std::getenv("WHARFSIDE_WORLDCUP_DESKTOP");
    if (!desktop || !*desktop) GTEST_SKIP() << "runs in the desktop run only";
    // A missing X server fails the test where the run demands one and skips it elsewhere.
    if (!XSession::shared().isRunning() || QGuiApplication::platformName() != "xcb") {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    QProcess compositor;
    // The compositor blends translucent windows with what lies below. It is optional: without it
    // the process is never started and the test still runs.
    if (!QStandardPaths::findExecutable("xcompmgr").isEmpty()) compositor.start("xcompmgr", {});

    DesktopCell cell;
    // 201.6 × 48 in whole pixels.
    cell.setGeometry(600, 600, 202, 48);
    cell.show();
    ASSERT_TRUE(testing::spinUntil([&] { return cell.windowHandle() && cell.windowHandle()->isExposed(); }));
    // Asks for the place the window really got, since a window manager may have moved it from the
    // one requested.
    const QRect onScreen(cell.mapToGlobal(QPoint(0, 0)), cell.size());
    // Exposed does not yet mean painted, so this waits until a pixel inside the cell is no longer
    // the root's black.
    ASSERT_TRUE(testing::spinUntil([&] {
        const QImage shot = grabScreen(onScreen.x(), onScreen.y(), 40, 40);
        return !shot.isNull() && shot.pixelColor(20, 20) != QColor(Qt::black);
    }));
    // The 300 rows directly above the cell, reaching 250 pixels past it on both sides: for a cell
    // at 600, 600 that is 702 by 300 pixels, ending at row 599.
    const QRect above(onScreen.x() - 250, onScreen.y() - 300, onScreen.width() + 500, 300);
    const QImage before = grabScreen(above.x(), above.y(), above.width(), above.height());
    // The area must hold no colour beforehand, or colour found during the burst would prove
    // nothing.
    ASSERT_EQ(colouredPixels(before), 0);

    GoalCelebrationView confetti(&cell);
    QElapsedTimer since;
    confetti.setTrigger(1);
    since.start();
    ASSERT_TRUE(confetti.celebration().isActive());

    // Used as a delay that keeps the event loop turning, so the animation goes on; the result is
    // not needed.
    testing::spinUntil([&] { return since.elapsed() >= 500; }, 2000);
    const QImage during = grabScreen(above.x(), above.y(), above.width(), above.height());
    if (const QByteArray shots = qgetenv("WHARFSIDE_WORLDCUP_SHOTS"); !shots.isEmpty())
        during.save(QString::fromLocal8Bit(shots) + "/confetti-0.5s.png");
    EXPECT_GT(colouredPixels(during), 10);

    // A click through the flying confetti reaches the cell.
    ASSERT_TRUE(confetti.isVisible());
    const QPoint centre = onScreen.center();
    ASSERT_TRUE(runDesktopTool(
        "xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
    EXPECT_TRUE(testing::spinUntil([&] { return cell.presses == 1; }));

    // Waits until 2.2 seconds after the trigger, by when the burst has to be over.
    testing::spinUntil([&] { return since.elapsed() >= 2200; }, 4000);
    EXPECT_FALSE(confetti.celebration().isActive());
    // The window is gone once the server has taken its unmapping.
    EXPECT_TRUE(testing::spinUntil([&] {
        const QImage after = grabScreen(above.x(), above.y(), above.width(), above.height());
        return colouredPixels(after) == 0;
    }));
    compositor.terminate();
    compositor.waitForFinished(3000);
}

TEST(WorldCupPanelOnTheDesktop, OpensAbove420WideCellAndAClickOutsideClosesIt) {
    const char* desktop = std::getenv("WHARFSIDE_WORLDCUP_DESKTOP");
    if (!desktop || !*desktop) GTEST_SKIP() << "runs in the desktop run only";
    if (!XSession::shared().isRunning() || QGuiApplication::platformName() != "xcb") {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    testing::LiveServiceFixture live;
    platform::NotificationCenter notifications;
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock");
    dock.setIconSize(48);
    WorldCupCellServices services{
        {*live.schedule.store, *live.service, live.schedule.clock, FlagAssetManager::shared()},
        live.schedule.scheduler,
        notifications,
        {},
        {}};
    WorldCupWidgetView cell(WorldCupWidget{Uuid::generate(), WorldCupConfiguration{}}, dock,
                            std::move(services));
    // Turns the cell into a bare window of its own. This comes before show(), because changing the
    // flags of a visible widget hides it.
    cell.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    cell.setGeometry(700, 800, 202, 48);
    cell.show();
    ASSERT_TRUE(testing::spinUntil([&] { return cell.windowHandle() && cell.windowHandle()->isExposed(); }));
    cell.togglePanel();
    // The panel state is tested first, so the popup is asked for its window only once it is open.
    ASSERT_TRUE(
        testing::spinUntil([&] { return cell.isPanelShown() && cell.popup()->windowHandle()->isExposed(); }));
    const QRect popup = cell.popup()->frameGeometry();
    EXPECT_EQ(popup.width(), 420);
    EXPECT_LE(popup.height(), 540);
    // bottom() is the popup's last row, which may not lie below the cell's top row: the panel
    // opens upwards without covering the cell.
    EXPECT_LE(popup.bottom(), cell.mapToGlobal(QPoint(0, 0)).y());
    // A click elsewhere on the screen closes it, as a menu would.
    ASSERT_TRUE(runDesktopTool("xdotool", {"mousemove", "1500", "200", "click", "1"}));
    EXPECT_TRUE(testing::spinUntil([&] { return !cell.isPanelShown(); }));
}

}  // namespace
}  // namespace wharfside
