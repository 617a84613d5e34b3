#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "dock/views/DockGlassViews.h"
#include "platform/sim/SimPowerEvents.h"

namespace wharfside {
namespace {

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
    view.configure(VisualEffectMaterial::hudWindow, VisualEffectBlending::withinWindow, true, std::nullopt);
    EXPECT_EQ(view.cornerRadius(), 0);
    EXPECT_FALSE(view.clipsToBounds());
    EXPECT_EQ(view.material(), VisualEffectMaterial::hudWindow);
    EXPECT_EQ(view.state(), VisualEffectState::inactive);  // an update leaves the state alone
}

TEST(DockLiquidGlassSurface, BeforeVersion26ItIsAHudBlurThatIgnoresTheStyle) {
    std::unique_ptr<QWidget> surface(
        makeDockLiquidGlassSurface(DockLiquidGlassStyle::frosted, 14, 15, nullptr));
    auto* blur = qobject_cast<VisualEffectView*>(surface.get());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->material(), VisualEffectMaterial::hudWindow);
    EXPECT_EQ(blur->blending(), VisualEffectBlending::behindWindow);
    EXPECT_EQ(blur->cornerRadius(), 14);
    updateDockLiquidGlassSurface(surface.get(), DockLiquidGlassStyle::clear, 20, 15);
    EXPECT_EQ(blur->cornerRadius(), 20);
    EXPECT_EQ(blur->material(), VisualEffectMaterial::hudWindow);

    std::unique_ptr<QWidget> plate(makeDockLiquidGlassSurface(DockLiquidGlassStyle::clear, 14, 26, nullptr));
    EXPECT_NE(qobject_cast<DockLiquidGlassPlateView*>(plate.get()), nullptr);
}

TEST(DockLiquidGlassPlate, FrostedTintNeedsTheFrostedVariant) {
    DockLiquidGlassPlateView withVariant(26, nullptr);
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

    DockLiquidGlassPlateView regular(27, nullptr);  // version 27 glass is regular, without the variant
    EXPECT_EQ(regular.glassView()->style(), GlassEffectStyle::regular);
    regular.configure(DockLiquidGlassStyle::frosted, 10);
    EXPECT_FALSE(regular.fillColor());
    EXPECT_EQ(regular.configuredStyle(), DockLiquidGlassStyle::frosted);
}

TEST(DockLiquidGlassPlate, ABurstOfWindowMovesGivesOneRefreshAndLeavingStopsObserving) {
    platform::SimPowerEvents power;
    QWidget window;
    window.resize(200, 80);
    window.show();
    auto* plate = new DockLiquidGlassPlateView(26, &power, &window);
    plate->setGeometry(0, 0, 200, 80);
    EXPECT_TRUE(plate->isObserving());
    runEventLoopFor(80);
    const int afterAttach = plate->refreshCount();
    EXPECT_EQ(afterAttach, 1);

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
