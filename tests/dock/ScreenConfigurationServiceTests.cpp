#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>

#include "DockWorld.h"
#include "dock/motion/MouseTrackingController.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/screens/DockScreens.h"
#include "dock/screens/ScreenConfigurationService.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDisplayReconfigurations.h"
#include "platform/sim/SimPointer.h"
#include "platform/sim/SimPowerEvents.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;

constexpr const char* kCategory = "ScreenConfiguration";

// A monitor that reports its numbers, so that it has a stable id and a fingerprint of its own.
platform::ScreenInfo monitor(int runtime, const Rect& frame, bool primary = false) {
    auto screen = platform::simScreen(runtime, "Monitor " + std::to_string(runtime), frame, primary);
    screen.vendorNumber = 4268;
    screen.modelNumber = 16674;
    screen.serialNumber = static_cast<std::uint32_t>(100 + runtime);
    return screen;
}

const platform::ScreenInfo kMain = monitor(1, Rect(0, 0, 1440, 900), true);
const platform::ScreenInfo kSide = monitor(2, Rect(1440, 0, 2560, 1440));

// Records the registrations the service asks for.
class RecordingRegistry final : public KnownScreenRegistry {
  public:
    std::vector<KnownScreen> knownScreens() const override { return {}; }
    std::optional<std::string> label(const std::string&) const override { return std::nullopt; }
    void forgetScreen(const std::string&) override {}
    void addUserConfirmedAlias(const std::string&, const platform::ScreenInfo&, const std::string&) override {
    }
    void setUserLabel(const std::string&, const std::string&) override {}
    void autoRegisterConnectedScreens() override { ++registrations; }
    int registrations = 0;
};

// The service on a dock world, with its three sources as stand-ins and a clock that moves with the
// scheduler.
struct ServiceWorld {
    explicit ServiceWorld(std::vector<platform::ScreenInfo> screens = {kMain, kSide})
        : world(std::move(screens)) {
        world.context.environment.clock = &clock;
        // The delegate puts a dock where it is asked to, relative to the screen's origin.
        world.delegate.onReposition = [this](const testing::FakeAppDelegate::Reposition& r) {
            for (const auto& screen : world.screens.screens())
                if (r.runtimeID && screen.runtimeId == *r.runtimeID)
                    r.window->setFrameOrigin(
                        {screen.frame.minX() + r.position.x, screen.frame.minY() + r.position.y});
        };
        service.startMonitoring();
    }
    // Moves time forwards, the clock first.
    void advance(double seconds) {
        clock.advance(seconds);
        world.scheduler.advance(seconds);
    }
    std::size_t linesStartingWith(const std::string& prefix) const {
        const auto lines = log.messages(kCategory);
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(prefix); }));
    }

    LogCapture log;
    DockWorld world;
    platform::sim::ManualClock clock{Date{1000}};
    platform::SimDisplayReconfigurations reconfigurations;
    platform::SimPowerEvents power;
    RecordingRegistry registry;
    ScreenConfigurationService service{
        {world.context, world.scheduler.manual, clock, &reconfigurations, &world.screens, &power, &registry}};
};

// MARK: debounce and the settled test

TEST(ScreenConfiguration, OneChangeIsLookedAtTwiceAndReconciledOnce) {
    ServiceWorld w;
    w.world.screens.remove(kSide.runtimeId);
    EXPECT_EQ(w.world.delegate.lastScreenChange, Date{1000});
    EXPECT_TRUE(w.service.hasPendingReconciliation());

    w.advance(1.2);
    EXPECT_EQ(w.linesStartingWith("Screen snapshot unsettled"), 0u);
    w.advance(0.1);  // the first look, at 1.25 s
    EXPECT_TRUE(w.log.contains(
        "Screen snapshot unsettled for appKitScreenParametersChanged; scheduling follow-up reconciliation",
        kCategory));
    EXPECT_TRUE(w.world.delegate.screenReconciles.empty());
    // The follow-up is a request too: it stamps the change time again.
    EXPECT_GT(w.world.delegate.lastScreenChange->secondsSinceReferenceDate, 1001);

    w.advance(1.2);  // the second look, at 2.5 s, finds the same screens
    EXPECT_TRUE(
        w.log.contains("Running settled screen reconciliation for snapshotUnsettledFollowUp", kCategory));
    EXPECT_EQ(w.world.delegate.screenReconciles, std::vector<bool>{true});
    EXPECT_EQ(w.world.delegate.scheduledSaves, std::vector<bool>{true});
    EXPECT_EQ(w.registry.registrations, 1);
    EXPECT_FALSE(w.service.hasPendingReconciliation());

    w.advance(10);
    EXPECT_EQ(w.linesStartingWith("Running settled screen reconciliation"), 1u);
    EXPECT_EQ(w.linesStartingWith("Screen snapshot unsettled"), 1u);
}

TEST(ScreenConfiguration, RequestsWithoutEndStillGetAFirstLookWithinTheSettleWindow) {
    ServiceWorld w;
    std::optional<double> firstLook;
    for (int i = 0; i < 16 && !firstLook; ++i) {
        w.service.handleDisplayReconfiguration(7, 1);
        w.advance(0.5);
        if (w.linesStartingWith("Screen snapshot unsettled for coreGraphicsReconfiguration") > 0)
            firstLook = 0.5 * (i + 1);
    }
    ASSERT_TRUE(firstLook);
    EXPECT_LE(*firstLook, 4.0);
    // Past the window the follow-up runs without delay and, the screens being the same, settles.
    EXPECT_EQ(w.linesStartingWith("Running settled screen reconciliation"), 1u);
}

TEST(ScreenConfiguration, AScreenThatChangesBetweenLooksIsLookedAtAgain) {
    ServiceWorld w;
    w.reconfigurations.report(3, 4);
    w.advance(1.3);  // first look
    auto moved = kSide;
    moved.frame = Rect(1440, 0, 1920, 1080);
    w.world.screens.update(moved);  // a new request; the stored signature stays
    w.advance(1.3);                 // second look: differs from the first
    EXPECT_EQ(w.linesStartingWith("Running settled screen reconciliation"), 0u);
    EXPECT_EQ(w.linesStartingWith("Screen snapshot unsettled"), 2u);
    w.advance(1.3);
    EXPECT_TRUE(
        w.log.contains("Running settled screen reconciliation for snapshotUnsettledFollowUp", kCategory));
    EXPECT_EQ(w.world.delegate.screenReconciles.size(), 1u);
}

TEST(ScreenConfiguration, AWakeAloneReconcilesOnce) {
    ServiceWorld w;
    w.power.wake();
    EXPECT_TRUE(w.log.contains("System woke - scheduling debounced reconciliation", kCategory));
    w.advance(2.4);
    EXPECT_TRUE(w.world.delegate.screenReconciles.empty());
    w.advance(0.2);
    EXPECT_EQ(w.world.delegate.screenReconciles, std::vector<bool>{true});
    w.advance(10);
    EXPECT_EQ(w.linesStartingWith("Running settled screen reconciliation"), 1u);
}

TEST(ScreenConfiguration, AfterTheStopOnlyTheDisplayServersReportsStillCount) {
    ServiceWorld w;
    w.service.stopMonitoring();
    w.world.screens.remove(kSide.runtimeId);
    w.power.wake();
    w.advance(5);
    EXPECT_TRUE(w.world.delegate.screenReconciles.empty());
    EXPECT_FALSE(w.world.delegate.lastScreenChange);

    w.reconfigurations.report(9, 2);
    w.advance(3);
    EXPECT_EQ(w.world.delegate.screenReconciles.size(), 1u);
    // Starting again does not listen to the reports twice.
    w.service.startMonitoring();
    w.service.startMonitoring();
    w.reconfigurations.report(9, 2);
    w.advance(3);
    EXPECT_EQ(w.linesStartingWith("Display 9 changed"), 2u);
}

TEST(ScreenConfiguration, WithoutADelegateTheScreensAreStillRegistered) {
    ServiceWorld w;
    w.world.context.delegate = nullptr;
    w.power.wake();
    w.advance(3);
    EXPECT_EQ(w.registry.registrations, 1);
    EXPECT_TRUE(w.world.delegate.scheduledSaves.empty());
    w.world.context.delegate = &w.world.delegate;
}

// MARK: the signature

TEST(ScreenConfiguration, ASignatureEntryHasFourteenFieldsWithWholeFrameValues) {
    DisplayIdentitySnapshot snapshot;
    snapshot.runtimeID = "3";
    snapshot.fingerprint = "edid-v1:DEL-16674-ABC";
    snapshot.instanceKey = "instance-v1:00ff";
    snapshot.frame = Rect(-1440.75, 0.5, 1512.5, 982);
    snapshot.isVirtualOrMirrored = true;
    EXPECT_EQ(ScreenConfigurationService::snapshotSignature(snapshot),
              "3|edid-v1:DEL-16674-ABC||instance-v1:00ff||||||virtualOrMirrored|-1440|0|1512|982");

    DisplayTopologyAnchor anchor;
    anchor.stableServicePathHash = "abcd";
    anchor.serviceLocation = "DP-2";
    anchor.portID = 5;
    anchor.displayIndex = 1;
    anchor.confidence = TopologyAnchorConfidence::servicePath;
    snapshot.topologyAnchor = anchor;
    snapshot.isVirtualOrMirrored = false;
    const auto entry = ScreenConfigurationService::snapshotSignature(snapshot);
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '|'), 13);
    EXPECT_EQ(
        entry,
        "3|edid-v1:DEL-16674-ABC||instance-v1:00ff|abcd|DP-2|5|1|servicePath|physical|-1440|0|1512|982");
}

TEST(ScreenConfiguration, TheSignatureHasOneSortedEntryPerScreen) {
    ServiceWorld w({kSide, kMain});
    const auto signature = w.service.currentScreenSnapshotSignature();
    ASSERT_EQ(signature.size(), 2u);
    EXPECT_TRUE(std::is_sorted(signature.begin(), signature.end()));
    EXPECT_TRUE(signature[0].starts_with("1|"));
    EXPECT_TRUE(signature[1].ends_with("|1440|0|2560|1440"));
    w.world.screens.setScreens({});
    EXPECT_TRUE(w.service.currentScreenSnapshotSignature().empty());
}

// MARK: the passes

// A floating dock on the side screen that remembers it as its preferred screen.
testing::TestDock& floatingOnSide(ServiceWorld& w, bool attached) {
    auto& dock = w.world.addDock({}, {}, Rect(1440 + 640 - 100, 720 - 50, 200, 100));
    auto& state = *dock.state;
    state.setMode(DockMode::floating);
    state.setCustomName("Side");
    state.recordPreferredScreen(kSide);
    state.screenId = kSide.runtimeId;
    state.positionPercentage = Point{0.25, 0.5};
    state._attachedToScreen = attached;
    return dock;
}

// A dock that is not attached waits on the main screen at its fraction of the screen it left. The
// delegate's reconciliation puts it there; moved here by its offset, it would be taken for at home
// on the main screen, and its fraction measured there would be carried back to its own screen.
TEST(ScreenConfiguration, AnUnattachedDockOfAScreenThatWentAwayIsLeftToTheDelegate) {
    ServiceWorld w;
    auto& dock = floatingOnSide(w, false);
    const Rect before = dock.window->frame();
    w.world.screens.remove(kSide.runtimeId);
    w.advance(3);
    EXPECT_EQ(w.linesStartingWith("➡️"), 0u);
    EXPECT_TRUE(w.world.delegate.repositions.empty());
    EXPECT_EQ(dock.window->frame(), before);
    EXPECT_EQ(dock.state->screenId, kSide.runtimeId);
    EXPECT_EQ(w.world.delegate.screenReconciles, std::vector<bool>{true});
}

TEST(ScreenConfiguration, ADockOnNoScreenReturnsToItsPreferredScreenAtItsFraction) {
    ServiceWorld w;
    auto& dock = floatingOnSide(w, false);
    const auto preferred = dock.state->preferredScreenID;
    dock.window->setBaseFrame(Rect(9000, 9000, 200, 100));
    ASSERT_FALSE(dock.window->screen());
    w.service.returnDocksToPreferredScreens();
    EXPECT_TRUE(w.log.contains("🔄 Dock 'Side' returning to preferred screen", kCategory));
    ASSERT_EQ(w.world.delegate.repositions.size(), 1u);
    // The stored fraction of the screen's size, relative to its origin.
    EXPECT_EQ(w.world.delegate.repositions[0].position, (Point{640, 720}));
    EXPECT_EQ(w.world.delegate.repositions[0].runtimeID, kSide.runtimeId);
    EXPECT_EQ(w.world.delegate.repositions[0].stableID, preferred);
    EXPECT_EQ(dock.state->screenId, kSide.runtimeId);
    EXPECT_EQ(dock.window->screen()->runtimeId, kSide.runtimeId);

    // On its screen already: no move and no line.
    w.power.wake();
    w.advance(3);
    EXPECT_EQ(w.world.delegate.repositions.size(), 1u);
    EXPECT_EQ(w.linesStartingWith("🔄"), 1u);
}

TEST(ScreenConfiguration, AnAttachedDockIsNotMovedToTheMainScreen) {
    ServiceWorld w;
    floatingOnSide(w, true);
    w.world.screens.remove(kSide.runtimeId);
    w.advance(3);
    EXPECT_EQ(w.linesStartingWith("➡️"), 0u);
    EXPECT_TRUE(w.world.delegate.repositions.empty());
    // Hiding it is the delegate's reconcile, which the service runs after its passes.
    EXPECT_EQ(w.world.delegate.screenReconciles, std::vector<bool>{true});
}

TEST(ScreenConfiguration, ADockWhoseAssignedScreenIsMissingIsHiddenInPlace) {
    ServiceWorld w;
    auto& dock = floatingOnSide(w, false);
    const auto fingerprint = w.world.resolver.edidFingerprint(kSide);
    ASSERT_TRUE(fingerprint);
    dock.state->upsertScreenAssignment(*fingerprint, "Side", std::nullopt, std::nullopt, std::nullopt);
    dock.window->show();
    const Rect before = dock.window->frame();
    w.world.screens.remove(kSide.runtimeId);
    w.advance(3);
    EXPECT_EQ(w.linesStartingWith("⏸️ Dock 'Side' hidden (assigned screen missing: "), 1u);
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_EQ(dock.window->frame(), before);
    EXPECT_TRUE(w.world.delegate.repositions.empty());
}

TEST(ScreenConfiguration, AnAutoHiddenDockIsRevealedOnlyWhenItsScreenResolves) {
    ServiceWorld w;
    auto& resolvable = floatingOnSide(w, false);
    resolvable.state->setAutohideEnabled(true);
    resolvable.state->setIsAutoHidden(true);
    auto& lost = w.world.addDock({}, {}, Rect(100, 100, 200, 100));
    lost.state->setCustomName("");
    lost.state->setAutohideEnabled(true);
    lost.state->setIsAutoHidden(true);
    lost.state->upsertScreenAssignment("edid-v1:GSM-1-GONE", std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt);
    w.power.wake();
    w.advance(3);
    EXPECT_FALSE(resolvable.state->isAutoHidden());
    EXPECT_TRUE(w.log.contains("👀 Dock 'Side' cleared from autohide after screen change", kCategory));
    EXPECT_TRUE(lost.state->isAutoHidden());
    EXPECT_EQ(w.linesStartingWith("👀 Dock 'Unnamed Dock'"), 0u);
}

// Revealed by the change (a panel that came, a window manager started after the program), a dock
// the pointer is far from hides again after its delay; one the pointer rests on stays.
TEST(ScreenConfiguration, ADockRevealedAfterAScreenChangeHidesAgainUnlessThePointerIsNear) {
    for (const bool near : {false, true}) {
        SCOPED_TRACE(near ? "the pointer on the dock" : "the pointer away");
        ServiceWorld w;
        platform::SimPointer pointer;
        w.world.context.environment.pointer = &pointer;
        w.world.context.environment.makeMouseTracking =
            [&w](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, w.world.context);
        };
        auto& dock = floatingOnSide(w, false);
        dock.state->setAutohideEnabled(true);
        dock.state->setAutohideDelay(4);
        dock.state->setIsAutoHidden(true);
        const Rect frame = dock.window->frame();
        pointer.moveTo(near ? Point{frame.midX(), frame.midY()} : Point{frame.midX(), frame.maxY() + 300});
        w.power.wake();
        w.advance(3);
        ASSERT_FALSE(dock.state->isAutoHidden());
        // The hide waits the dock's own delay (its timer's firing is the dock state's own behaviour).
        const QTimer* hide = dock.state->autohideTimer();
        ASSERT_EQ(hide != nullptr, !near);
        if (hide) {
            EXPECT_TRUE(hide->isActive());
            EXPECT_EQ(hide->interval(), 4000);
        }
    }
}

TEST(ScreenConfiguration, TheReconciliationAsksForAGeometryPassAndSaves) {
    ServiceWorld w;
    w.world.addDock({}, {}, Rect(100, 100, 200, 100));
    w.power.wake();
    w.advance(2.6);
    EXPECT_TRUE(w.log.mentions("screen reconciliation (snapshotUnsettledFollowUp)", "PositionValidation"));
    ASSERT_FALSE(w.world.delegate.scheduledSaves.empty());
    EXPECT_TRUE(w.world.delegate.scheduledSaves.back());
}

}  // namespace
}  // namespace wharfside
