/*
 * Checks the glass backing of a dock: which corner, clipping and fill settings hold after a view
 * is configured again, and when the plate refreshes itself. The first three tests configure views
 * and read the result back at once. The last one works in real time: it moves a shown window and
 * sends a wake through a simulated power source, then spins the Qt event loop so that the delayed
 * refresh can run before the count is read.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "dock/views/DockGlassViews.h"
#include "platform/sim/SimPowerEvents.h"

namespace wharfside {
namespace {

// Waits in real time while Qt still delivers timers and events, which a plain sleep would hold
// back.
void runEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(VisualEffectView, ARemovedCornerRadiusTakesRoundingAndClippingAway) {
    VisualEffectView view;
    view.configure(VisualEffectMaterial::popover, VisualEffectBlending::behindWindow, false, 12.0);
    EXPECT_EQ(view.cornerRadius(), 12);
    EXPECT_TRUE(view.clipsToBounds());
    view.setState(VisualEffectState::inactive);
    // No radius is given this time: the 12 set above must not linger, neither as rounding nor as
    // clipping.
    view.configure(VisualEffectMaterial::hudWindow, VisualEffectBlending::withinWindow, true, std::nullopt);
    EXPECT_EQ(view.cornerRadius(), 0);
    EXPECT_FALSE(view.clipsToBounds());
    EXPECT_EQ(view.material(), VisualEffectMaterial::hudWindow);
    EXPECT_EQ(view.state(), VisualEffectState::inactive);  // an update leaves the state alone
}

TEST(DockLiquidGlassSurface, IsThePlateAndAnUpdateReconfiguresIt) {
    // Made without a parent widget, so the unique_ptr owns the surface; the cast below is a second
    // pointer to the same object.
    std::unique_ptr<QWidget> surface(makeDockLiquidGlassSurface(DockLiquidGlassStyle::clear, 14, nullptr));
    auto* plate = qobject_cast<DockLiquidGlassPlateView*>(surface.get());
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->configuredStyle(), DockLiquidGlassStyle::clear);
    updateDockLiquidGlassSurface(surface.get(), DockLiquidGlassStyle::frosted, 20);
    EXPECT_EQ(plate->configuredStyle(), DockLiquidGlassStyle::frosted);
    EXPECT_EQ(plate->glassView()->cornerRadius(), 20);
}

TEST(DockLiquidGlassPlate, FrostedTintNeedsTheFrostedVariant) {
    DockLiquidGlassPlateView withVariant;
    EXPECT_EQ(withVariant.glassView()->style(), GlassEffectStyle::clear);
    EXPECT_EQ(withVariant.glassView()->variant(), DockLiquidGlassPlateView::kFrostedVariant);
    withVariant.configure(DockLiquidGlassStyle::frosted, 10);
    ASSERT_TRUE(withVariant.fillColor());
    EXPECT_NEAR(withVariant.fillColor()->alphaF(), 0.14, 0.01);
    EXPECT_EQ(withVariant.glassView()->cornerRadius(), 10);
    EXPECT_EQ(withVariant.keepAliveBlur()->cornerRadius(), 10);
    EXPECT_NEAR(withVariant.keepAliveBlur()->alphaValue(), 0.05, 1e-9);

    // Switching back and forth re-applies the fill each time.
    withVariant.configure(DockLiquidGlassStyle::clear, 10);
    EXPECT_FALSE(withVariant.fillColor());
    withVariant.configure(DockLiquidGlassStyle::frosted, 10);
    EXPECT_TRUE(withVariant.fillColor());
}

TEST(DockLiquidGlassPlate, ABurstOfWindowMovesGivesOneRefreshAndLeavingStopsObserving) {
    platform::SimPowerEvents power;
    QWidget window;
    window.resize(200, 80);
    window.show();
    auto* plate = new DockLiquidGlassPlateView(&power, &window);
    plate->setGeometry(0, 0, 200, 80);
    EXPECT_TRUE(plate->isObserving());
    // Long enough for the refresh that attaching asks for, so it is counted before the moves begin
    // and cannot blur their result.
    runEventLoopFor(80);
    const int afterAttach = plate->refreshCount();
    EXPECT_EQ(afterAttach, 1);

    // Five moves in a row, each putting the refresh off again: nothing has run after 20 ms, and
    // after 100 ms the count has gone up by one, not by five.
    for (int i = 0; i < 5; ++i) window.move(10 + i, 10);
    runEventLoopFor(20);
    EXPECT_EQ(plate->refreshCount(), afterAttach);  // not yet: 48 ms after the last move
    runEventLoopFor(80);
    EXPECT_EQ(plate->refreshCount(), afterAttach + 1);

    // Clicks on the glass reach what lies beneath it.
    EXPECT_EQ(window.childAt(100, 40), nullptr);

    power.wake();
    runEventLoopFor(80);
    EXPECT_EQ(plate->refreshCount(), afterAttach + 2) << "the desktop woke";

    // Leaving the window must cut off both causes of a refresh, so the move and the wake that
    // follow leave the count alone. The window no longer owns the plate either, hence the delete
    // at the end.
    plate->setParent(nullptr);
    EXPECT_FALSE(plate->isObserving());
    window.move(50, 50);
    power.wake();
    runEventLoopFor(80);
    EXPECT_EQ(plate->refreshCount(), afterAttach + 2);
    delete plate;
}

}  // namespace
}  // namespace wharfside
