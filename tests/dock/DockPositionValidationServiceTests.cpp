/*
 * Checks when docks are put back in place after launch, screen changes and manual requests. Each
 * window remembers a text signature of the screen geometry it was last placed for, and an unforced
 * pass skips windows whose signature still matches. A forced request runs one pass at once and
 * queues follow-ups on the simulated scheduler, so tests move the clock and count log lines to see
 * which passes ran.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/screens/DockScreens.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;

// The validation lines that begin with the prefix.
std::size_t countLines(const LogCapture& log, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& line : log.messages("PositionValidation"))
        if (line.starts_with(prefix)) ++n;
    return n;
}

TEST(DockPositionValidation, TheScreenSignatureNamesItsGeometry) {
    DockContext context;
    const auto& service = context.validation();
    auto screen = platform::simScreen(7, "Built-in", Rect(0, 0, 1512, 982), true);
    screen.visibleFrame = Rect(0, 0, 1512, 949);
    screen.scaleFactor = 2;
    const std::string signature = service.screenGeometrySignature(screen);
    // The numbers are the frame, then the visible frame, then the scale with two decimals. The two
    // checks leave open what stands between the id and the first number.
    EXPECT_TRUE(signature.ends_with("|0|0|1512|982|0|0|1512|949|2.00")) << signature;
    EXPECT_TRUE(signature.starts_with(screen.runtimeId + "|")) << signature;
    // Fractions are cut off toward zero: -1.7 becomes -1, 0.9 becomes 0 and 1512.6 becomes 1512.
    // Rounding would give -2, 1 and 1513.
    screen.frame = Rect(-1.7, 0.9, 1512.6, 982);
    EXPECT_TRUE(service.screenGeometrySignature(screen).find("|-1|0|1512|982|") != std::string::npos);
}

TEST(DockPositionValidation, PostLaunchPassesAreScheduledOnceAndRevealTheDocks) {
    DockWorld world;
    DockPositionValidationService service(world.context);
    service.schedulePostLaunchValidation();
    service.schedulePostLaunchValidation();
    // Five entries after two calls, not ten: the second call adds nothing.
    EXPECT_EQ(world.scheduler.pendingCount(), 5u);
    world.scheduler.advance(2.4);
    EXPECT_EQ(world.delegate.deferredReveals, 0);
    // The clock now stands at 2.46 s, so the reveal falls due after 2.4 s and no later than this.
    world.scheduler.advance(0.06);
    EXPECT_EQ(world.delegate.deferredReveals, 1);
}

TEST(DockPositionValidation, AnUnforcedPassLeavesDocksOnUnchangedScreensAlone) {
    DockWorld world;
    world.addDock({}, {}, Rect(100, 100, 200, 60));
    DockPositionValidationService service(world.context);
    LogCapture log;
    // The pass is not forced, but the window has no recorded geometry yet, so it counts as changed
    // and is placed once.
    EXPECT_EQ(service.geometryPass("first", DockPositionValidationService::Scope::none()).size(), 1u);
    // Drops the saves of the first pass, so that the list shows only what the next request causes.
    world.delegate.scheduledSaves.clear();

    service.requestGeometryPass("screen reconciliation (test)", false);
    EXPECT_EQ(countLines(log, "Re-applied"), 1u);  // only the first pass
    EXPECT_EQ(service.pendingGeometryPassCount(), 0u);
    EXPECT_TRUE(world.delegate.scheduledSaves.empty());
}

TEST(DockPositionValidation, AManualRepositionForcesEveryDockAndItsFollowUps) {
    DockWorld world;
    auto& floating = world.addDock({}, {}, Rect(100, 100, 200, 60));
    auto& dragged = world.addDock(
        {}, [](DockState& s) { s.setIsDraggingWindow(true); }, Rect(500, 100, 200, 60));
    // Dragged, folding and all-screens docks are passed over even by a forced request, so of the
    // four docks only the plain floating one is logged.
    world.addDock({}, [](DockState& s) { s.setIsAnimatingCollapse(true); });
    world.addDock({}, [](DockState& s) { s.setShowOnAllScreens(true); });
    DockPositionValidationService service(world.context);
    LogCapture log;
    service.requestGeometryPass("manual reposition", true);
    EXPECT_EQ(countLines(log, "Re-applied"), 1u);
    EXPECT_TRUE(log.contains("Re-applied position for dock " + floating.state->id().toString() + " on " +
                                 world.context.screens().uniqueName(world.screens.screens()[0]) + " (manual reposition)",
                             "PositionValidation"));
    EXPECT_EQ(world.delegate.scheduledSaves, (std::vector<bool>{true}));
    EXPECT_EQ(service.pendingGeometryPassCount(), 3u);
    // A dock without a stored place would be centred at x = 620, so staying at 500 proves that the
    // dragged one was left alone.
    EXPECT_EQ(dragged.window->frame().origin, (Point{500, 100}));

    world.scheduler.advance(0.4);
    EXPECT_TRUE(log.contains("Re-applied position for dock " + floating.state->id().toString() + " on " +
                                 world.context.screens().uniqueName(world.screens.screens()[0]) +
                                 " (manual reposition +0.35s)",
                             "PositionValidation"));
    // A second request cancels the follow-ups still waiting.
    world.scheduler.advance(0.1);
    service.requestGeometryPass("manual reposition", true);
    const std::size_t before = countLines(log, "Re-applied");
    world.scheduler.advance(0.3);  // the first request's 1.0 s follow-up would fall due here
    EXPECT_EQ(countLines(log, "Re-applied"), before);
    // Long enough for the three follow-ups of the second request. Had the two left from the first
    // request survived, the count would rise by five.
    world.scheduler.advance(3);
    EXPECT_EQ(countLines(log, "Re-applied"), before + 3);
}

TEST(DockPositionValidation, AFloatingDockWithoutAStoredPlaceIsCentredAndRemembersIt) {
    DockWorld world;
    auto& dock = world.addDock({}, {}, Rect(0, 0, 200, 100));
    DockPositionValidationService service(world.context);
    LogCapture log;
    ASSERT_TRUE(service.reapplyPosition(*dock.window, "test", true));
    const Rect frame = dock.window->frame();
    // Centring uses the whole screen of 1440 x 900, which gives (620, 400); the visible frame
    // would give y = 412.5.
    EXPECT_EQ(frame.origin, (Point{(1440 - 200) / 2.0, (900 - 100) / 2.0}));
    ASSERT_TRUE(dock.state->positionPercentage);
    // The place is stored as a fraction of the screen's width, about 0.43, and not as a number up
    // to 100.
    EXPECT_DOUBLE_EQ(dock.state->positionPercentage->x, 620.0 / 1440);
    EXPECT_EQ(dock.window->lastAppliedScreenGeometry,
              service.screenGeometrySignature(world.screens.screens()[0]));
    EXPECT_EQ(dock.state->screenId, world.screens.screens()[0].runtimeId);
    // The signature recorded by the forced call matches the screen now, so without force the call
    // does nothing and returns false.
    EXPECT_FALSE(service.reapplyPosition(*dock.window, "test", false));  // same geometry: nothing to do
}

}  // namespace
}  // namespace wharfside
