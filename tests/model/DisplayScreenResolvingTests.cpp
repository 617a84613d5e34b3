// The dock model resolving its screen over the platform's in-process screens and the real resolver.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../displays/DisplaysTestSupport.h"
#include "DockStateTestSupport.h"
#include "displays/ScreenRegistry.h"
#include "model/DisplayScreenResolving.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimScreens.h"

namespace wharfside::testing {
namespace {

// Each test gets a fresh fixture whose resolver reads the same screens object the test edits, so
// plugging and unplugging through setScreens, add and remove shows in the next resolveScreen call
// without rebuilding the dock. Members are built in declaration order, so the resolver has to stay
// below the screens and the clock that its constructor takes.
class ResolvingOverScreens : public ::testing::Test {
  protected:
    ResolvingOverScreens() : resolving(screens, clock) {}

    // A null argument gives the dock the fixture's own resolver, which has no screen registry
    // behind it. The services carry plain pointers, so a resolver passed in must outlive the dock
    // that is returned.
    std::unique_ptr<DockState> dock(const ScreenResolving* over = nullptr) {
        DockStateServices services;
        services.notifications = &notifications;
        services.screens = over ? over : &resolving;
        return makeDockState(services);
    }
    // Stores what a dock knows of an assigned monitor: its fingerprint, its name and the instance
    // key that separates units with equal fingerprints. The fingerprint is dereferenced unchecked,
    // so use this only for a screen that has an EDID.
    void assign(DockState& state, const platform::ScreenInfo& screen) {
        state.upsertScreenAssignment(*resolving.edidFingerprint(screen), screen.name,
                                     resolving.instanceKey(screen), std::nullopt, std::nullopt);
    }

    platform::sim::ManualClock clock{Date{7.0e8}};
    platform::SimScreens screens;
    platform::NotificationCenter notifications;
    DisplayScreenResolving resolving;
};

// A monitor that reports its serial text, so its fingerprint is an EDID one.
platform::ScreenInfo withSerial(platform::ScreenInfo screen, std::string serial) {
    screen.serial = std::move(serial);
    return screen;
}

// The two frames share the edge x = 1920 and do not overlap. The right one runs on to x = 4480 and
// is 360 taller, which the overlap and distance cases further down rely on.
const Rect kLeft(0, 0, 1920, 1080);
const Rect kRight(1920, 0, 2560, 1440);

TEST_F(ResolvingOverScreens, AnAssignedMonitorIsFoundWhereverItIsPluggedIn) {
    const auto office =
        withSerial(monitor("11", "DP-1", kLeft, makeEdid(0x4100, 1001, "Office"), true), "OF1001");
    const auto studio =
        withSerial(monitor("12", "HDMI-1", kRight, makeEdid(0x4200, 2002, "Studio")), "ST2002");
    // Pins the kind of fingerprint first, so that the exact match expected below really rests on
    // the EDID and not on some weaker key.
    ASSERT_TRUE(resolving.edidFingerprint(studio)->starts_with("edid-v1:"));
    screens.setScreens({office, studio});
    auto state = dock();
    assign(*state, studio);

    // The result is a variant, and get_if gives null for another alternative. The two assertions
    // therefore have to come before the screen is dereferenced.
    const auto result = state->resolveScreen(std::nullopt, ScreenResolutionContext::general);
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    ASSERT_TRUE(resolved);
    ASSERT_TRUE(resolved->screen);
    EXPECT_EQ(resolved->screen->runtimeId, "12");
    EXPECT_EQ(resolved->reason, ScreenResolutionReason::edidExactMatch);

    // Unplugged: missing, not some other screen.
    screens.remove("12");
    // Monitor 11 is still connected here, so a resolver that fell back to whatever screen is left
    // would be caught.
    EXPECT_TRUE(std::holds_alternative<ScreenMissing>(
        state->resolveScreen(std::nullopt, ScreenResolutionContext::general)));
    EXPECT_TRUE(state->isAssignedScreenMissing());

    // Back on another connector with a new runtime id: found again by its EDID.
    auto moved = studio;
    // The copy keeps the EDID and the serial text and changes only the runtime id and the name, so
    // neither of the changed values can be what finds it again.
    moved.runtimeId = "31";
    moved.name = "DP-3";
    screens.add(moved);
    const auto again = state->resolveScreen(std::nullopt, ScreenResolutionContext::displayReconfiguration);
    ASSERT_TRUE(std::holds_alternative<ScreenResolved>(again));
    EXPECT_EQ(std::get<ScreenResolved>(again).screen->runtimeId, "31");
}

// The twins share EDID bytes and serial text and differ only in runtime id, name and frame. The
// resolver has to admit that it cannot choose, instead of taking the first match.
TEST_F(ResolvingOverScreens, TwoMonitorsWithOneEdidAreAmbiguousWithoutMoreToGoOn) {
    const auto edid = makeEdid(0x4300, 0);
    const auto a = withSerial(monitor("21", "DP-1", kLeft, edid, true), "TWIN");
    const auto b = withSerial(monitor("22", "DP-2", kRight, edid), "TWIN");
    screens.setScreens({a, b});
    const auto fingerprint = *resolving.edidFingerprint(a);
    EXPECT_EQ(resolving.edidFingerprint(b), fingerprint);
    EXPECT_EQ(resolving.screensMatchingFingerprint(fingerprint).size(), 2u);

    // Asks the resolver directly, with an empty third argument and no dock, so that no stored
    // assignment can settle the tie.
    const auto result =
        resolving.resolveScreen(fingerprint, resolving.makeDisplayIdentitySnapshots(screens.screens()), {},
                                ScreenResolutionContext::general);
    ASSERT_TRUE(std::holds_alternative<ScreenAmbiguous>(result));
    EXPECT_EQ(std::get<ScreenAmbiguous>(result).candidates.size(), 2u);

    // The instance key recorded with the assignment tells the twins apart.
    auto state = dock();
    // Assigns the second twin on purpose: monitor 21 stands first in the list, so taking the first
    // match would give the wrong answer.
    assign(*state, b);
    const auto picked = state->resolveScreen(std::nullopt, ScreenResolutionContext::general);
    ASSERT_TRUE(std::holds_alternative<ScreenResolved>(picked));
    EXPECT_EQ(std::get<ScreenResolved>(picked).screen->runtimeId, "22");
}

TEST_F(ResolvingOverScreens, ANewDockOnScreensWithoutEdidFindsItsScreenInEverySituation) {
    // Virtual machines and Xvfb: no EDID, so a new dock records its screen by name and id only.
    const auto side = platform::simScreen(2, "Side", kRight);
    screens.setScreens({platform::simScreen(1, "Main", kLeft, true), side});
    auto state = dock();
    // The dock is given only the runtime id and the preferred screen. The two assertions after
    // this prove that neither a fingerprint nor an assignment came of it, so the resolving below
    // has just those hints to work with.
    state->screenId = side.runtimeId;
    state->recordPreferredScreen(side);
    ASSERT_FALSE(state->preferredScreenFingerprint);
    ASSERT_TRUE(state->screenAssignments().empty());

    for (const auto context :
         {ScreenResolutionContext::startup, ScreenResolutionContext::positionValidation,
          ScreenResolutionContext::displayReconfiguration, ScreenResolutionContext::dragEnded,
          ScreenResolutionContext::general, ScreenResolutionContext::statusQuery}) {
        SCOPED_TRACE(toRaw(context));
        // The previous pass unplugged screen 2, so both screens are set again before each context
        // is tried.
        screens.setScreens({platform::simScreen(1, "Main", kLeft, true), side});
        const auto result = state->resolveScreen(std::nullopt, context);
        const auto* resolved = std::get_if<ScreenResolved>(&result);
        ASSERT_TRUE(resolved && resolved->screen) << toRaw(reasonOf(result));
        EXPECT_EQ(resolved->screen->runtimeId, "2");
        // A match by hints must not ask the caller to write new metadata to the dock.
        EXPECT_FALSE(resolved->shouldCommitMetadata);

        // Unplugged, the hints name no other screen: missing rather than a guess.
        screens.remove("2");
        // Comparing the whole result checks the reason along with the alternative. Screen 1 is
        // still connected and must not be offered in place of the missing one.
        EXPECT_EQ(state->resolveScreen(std::nullopt, context),
                  ScreenResolutionResult(ScreenMissing{ScreenResolutionReason::legacyMissing}));
    }
}

TEST_F(ResolvingOverScreens, BestMatchingScreenAndFingerprintEquivalents) {
    screens.setScreens({monitor("1", "DP-1", kLeft, {}, true), monitor("2", "DP-2", kRight, {})});
    // The rectangle spans x from 1800 to 2200, which puts 120 of its width on the left screen and
    // 280 on the right one. At a height of 60 that is 7200 against 16800, so screen 2 wins
    // although the rectangle starts on screen 1.
    EXPECT_EQ(resolving.screenBestMatching(Rect(1800, 100, 400, 60))->runtimeId, "2") << "largest overlap";
    // This rectangle lies below both screens and overlaps neither, so distance decides. Its centre
    // (125, 2025) is about 1704 from the left centre (960, 540) and about 3340 from the right
    // centre (3200, 720).
    EXPECT_EQ(resolving.screenBestMatching(Rect(100, 2000, 50, 50))->runtimeId, "1") << "nearest centre";
    // Without a registry a fingerprint is equivalent only to itself, with the surrounding white
    // space trimmed. Text that is nothing but white space gives an empty list, not a list with an
    // empty string.
    EXPECT_EQ(resolving.equivalentFingerprints("  edid-v1:abc \n"), std::vector<std::string>{"edid-v1:abc"});
    EXPECT_TRUE(resolving.equivalentFingerprints(" \t").empty());
    screens.setScreens({});
    EXPECT_FALSE(resolving.screenBestMatching(kLeft));
}

// A dock that stored an older key of its monitor finds the monitor through the fingerprints the
// screen registry records for the same display.
TEST_F(ResolvingOverScreens, AnOlderStoredKeyFindsItsMonitorThroughTheScreenRegistry) {
    const auto studio =
        withSerial(monitor("12", "HDMI-1", kRight, makeEdid(0x4200, 2002, "Studio")), "ST2002");
    screens.setScreens({studio});
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.json").toStdString());
    platform::sim::ManualScheduler scheduler;
    ScreenRegistry registry({screens, defaults, notifications, scheduler, clock});
    // Records the older key as another fingerprint of the monitor's present one. This record is
    // the only link between the two texts.
    registry.upsertIdentityRecord(*resolving.edidFingerprint(studio), {"heuristic-v1:0ld"}, std::nullopt,
                                  std::nullopt, nullptr, false, false, std::nullopt);
    const DisplayScreenResolving withRegistry(screens, clock, &registry);

    // The first pass uses the resolver without a registry and must fail to find monitor 12; the
    // second must find it. Running both shows that the registry makes the difference, and not the
    // stored name or the fact that only one screen is connected.
    for (const bool known : {false, true}) {
        auto state = dock(known ? &withRegistry : nullptr);
        state->upsertScreenAssignment("heuristic-v1:0ld", "Studio", std::nullopt, std::nullopt, std::nullopt);
        const auto result = state->resolveScreen(std::nullopt, ScreenResolutionContext::general);
        const auto* resolved = std::get_if<ScreenResolved>(&result);
        EXPECT_EQ(resolved && resolved->screen && resolved->screen->runtimeId == "12", known) << known;
    }
}

}  // namespace
}  // namespace wharfside::testing
