/*
 * Checks how a dock's screen assignments are reported, removed, repaired and added when monitors
 * come and go. AssignmentFixture connects two monitors with fake identities and puts docks into
 * the fake delegate; a test then calls DockScreenAssignments and reads the result from the dock
 * state, the captured log and the saves and reconciles the delegate recorded. Where a change may
 * queue work, the test pumps the scheduler before it checks. A table of labels at the end
 * separates generated names from a screen's own.
 */
#include <gtest/gtest.h>

#include "../model/DockStateTestSupport.h"
#include "DockWorld.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/window/CustomWindow.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::FakeScreenResolver;
using testing::ManualScheduler;
using Status = ScreenAssignmentDiagnosticStatus;

const std::string kLeft = "edid-v1:AAA-1", kRight = "edid-v1:BBB-2", kGone = "edid-v1:CCC-3";

DisplayIdentitySnapshot snapshotFor(const platform::ScreenInfo& screen, std::set<std::string> aliases,
                                    std::optional<std::string> instance = {}, bool mirrored = false) {
    auto s = testing::snapshotOf(screen);
    s.friendlyName = screen.displayName;
    // The set is sorted, so the fingerprint is the smallest alias, and an empty set gives none
    // instead of reading begin(). This has to come before the aliases are moved away on the next
    // line.
    s.fingerprint = aliases.empty() ? std::nullopt : std::optional(*aliases.begin());
    s.fingerprintAliases = std::move(aliases);
    s.instanceKey = std::move(instance);
    s.isVirtualOrMirrored = mirrored;
    return s;
}

// A registry that knows what the test says it knows.
struct ScriptedRegistry final : KnownScreenRegistry {
    std::vector<KnownScreen> known;
    std::map<std::string, std::string> labels;
    std::vector<KnownScreen> knownScreens() const override { return known; }
    // Looks in labels alone and not in known, so a test can supply a name through one source
    // without the other.
    std::optional<std::string> label(const std::string& fingerprint) const override {
        const auto found = labels.find(fingerprint);
        return found == labels.end() ? std::nullopt : std::optional(found->second);
    }
    void forgetScreen(const std::string&) override {}
    void addUserConfirmedAlias(const std::string&, const platform::ScreenInfo&, const std::string&) override {
    }
};

// Two connected monitors with fake identities, docks on the fake application delegate.
struct AssignmentFixture {
    AssignmentFixture() : registry(resolver), assignments(context, resolver, registry) {
        left = testing::screenNamed("1", "DP-1");
        right = testing::screenNamed("2", "DP-2");
        right.frame = right.visibleFrame = Rect{1920, 0, 1920, 1080};
        resolver.screens = {left, right};
        resolver.aliasesByRuntimeId = {{"1", {kLeft}}, {"2", {kRight}}};
        resolver.edidByRuntimeId = {{"1", kLeft}, {"2", kRight}};
        context.environment.screens = &resolver;
    }
    // The windows were made with factory, which is declared after delegate and so destroyed before
    // it. Closing and dropping them here ends them while the factory and the context still exist.
    ~AssignmentFixture() {
        for (auto& w : delegate.primaryWindows) w->close();
        delegate.primaryWindows.clear();
    }
    // The returned reference stays good as long as the window in primaryWindows holds on to the
    // state, since the local shared pointer ends with this call.
    DockState& addDock(const std::string& name, std::vector<ScreenAssignment> list = {}) {
        DockStateServices services;
        services.screens = &resolver;
        auto state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, name,
                                                 services);
        state->setScreenAssignments(std::move(list));
        // Read back from the state rather than from the list, which has been moved from by now.
        state->_attachedToScreen = !state->screenAssignments().empty();
        delegate.primaryWindows.push_back(CustomWindow::create(Rect(0, 0, 200, 60), state, factory, context));
        return *state;
    }

    // Declaration order matters: registry, delegate and assignments are built from members that
    // stand above them.
    FakeScreenResolver resolver;
    ConnectedScreenRegistry registry;
    DockContext context;
    testing::FakeAppDelegate delegate{context};
    DockScreenAssignments assignments;
    platform::SimDockWindowFactory factory;
    platform::ScreenInfo left, right;
};

TEST(ScreenAssignmentDiagnostics, StatusLabelAndDetailFollowTheResolver) {
    AssignmentFixture f;
    EXPECT_TRUE(f.assignments.diagnostics(f.addDock("Empty")).empty());
    f.resolver.answers[kLeft] =
        ScreenResolved{f.left, snapshotFor(f.left, {kLeft}), ScreenIdentityConfidence::authoritativeEDID,
                       ScreenResolutionReason::edidExactMatch, true};
    // The assignment says kGone, but the screen found carries kRight. That mismatch is what makes
    // the row recovered instead of connected.
    f.resolver.answers[kGone] = ScreenResolved{f.right, snapshotFor(f.right, {kRight}, "port-2", true),
                                               ScreenIdentityConfidence::topologyRecovered,
                                               ScreenResolutionReason::heuristicAliasUnique, false};
    f.resolver.answers[kRight] = ScreenAmbiguous{{snapshotFor(f.left, {}), snapshotFor(f.right, {})},
                                                 ScreenResolutionReason::ambiguousDuplicateEDID};
    // A generated own label ("Built-in Display") gives way to what is known of the screen.
    DockState& dock = f.addDock("Dock", {{kLeft, std::string("Built-in Display"), {}, {}, {}},
                                         {kGone, std::string("Studio"), {}, {}, {}},
                                         {kRight, {}, {}, {}, {}},
                                         {"edid-v1:DDD-4", {}, {}, {}, {}}});
    ScriptedRegistry registry;
    registry.known = {{.fingerprint = kLeft, .label = "Left Monitor"}};
    registry.labels = {{"edid-v1:DDD-4", "Display 2 (DP-4)"}};  // generated: not used
    const auto rows = DockScreenAssignments(f.context, f.resolver, registry).diagnostics(dock);
    ASSERT_EQ(rows.size(), 4u);
    // The position is part of the row id, so two assignments with the same fingerprint still get
    // different ids.
    EXPECT_EQ(rows[0].id, "0:" + kLeft);
    EXPECT_EQ(rows[0].status, Status::connected);
    EXPECT_EQ(rows[0].label, "Left Monitor");
    EXPECT_FALSE(rows[0].needsAttention());
    EXPECT_EQ(rows[1].status, Status::recovered);  // found again, but not under its own fingerprint
    EXPECT_EQ(rows[1].label, "Studio");
    EXPECT_EQ(rows[1].detail, "DP-2 Display, port-2, virtual/mirrored");
    EXPECT_EQ(rows[2].status, Status::ambiguous);
    EXPECT_EQ(rows[2].detail, "2 matching screens");
    EXPECT_TRUE(rows[2].needsAttention());
    EXPECT_EQ(rows[3].status, Status::missing);
    // With no label of its own and a generated one in the registry, the row falls back to the
    // fingerprint.
    EXPECT_EQ(rows[3].label, "edid-v1:DDD-4");
    EXPECT_EQ(rows[3].reason, ScreenResolutionReason::edidMissingNoFallback);
    EXPECT_TRUE(rows[3].needsAttention());
    EXPECT_EQ(fromRaw<Status>("unsettled"), Status::unsettled);
    EXPECT_EQ(fromRaw<Status>("gone"), std::nullopt);
}

TEST(ScreenAssignmentDiagnostics, TheSummaryNamesEachAssignmentAndItsConnection) {
    AssignmentFixture f;
    EXPECT_EQ(f.assignments.summary(f.addDock("Empty")), "Any screen");
    DockState& dock =
        f.addDock("Dock", {{kLeft, std::string("  Desk  "), {}, {}, {}}, {kGone, {}, {}, {}, {}}});
    // The label loses its outer spaces, and an assignment without one shows its fingerprint.
    // Missing values print as none, while an empty stable id leaves a gap before the comma.
    EXPECT_EQ(
        f.assignments.summary(dock),
        "Desk (runtime 1, stable , fingerprint none, instance none, connected), edid-v1:CCC-3 (offline)");
}

TEST(ScreenAssignmentChanges, RemovingWithABadIndexChangesNothingAndTheLastClearsTheBinding) {
    AssignmentFixture f;
    DockState& dock = f.addDock("Dock", {{kLeft, std::string("Left"), {}, {}, {}}});
    LogCapture log;
    // With one assignment in the list, -1 and 1 are the nearest indexes outside the range. The
    // pump below gives queued work its turn, so the empty log and save list show that nothing was
    // put off either.
    f.assignments.removeScreenAssignment(-1, dock.id());
    f.assignments.removeScreenAssignment(1, dock.id());
    ManualScheduler::pump();
    EXPECT_EQ(dock.screenAssignments().size(), 1u);
    EXPECT_TRUE(log.messages("wharfSide").empty());
    EXPECT_TRUE(f.delegate.scheduledSaves.empty());

    f.assignments.removeScreenAssignment(0, dock.id());
    ManualScheduler::pump();
    EXPECT_TRUE(dock.screenAssignments().empty());
    EXPECT_FALSE(dock._attachedToScreen);
    EXPECT_TRUE(log.contains("Removed screen assignment 'Left' from dock 'Dock'", "wharfSide"));
    EXPECT_EQ(f.delegate.scheduledSaves, (std::vector<bool>{true}));
    EXPECT_EQ(f.delegate.screenReconciles, (std::vector<bool>{true}));
}

// Dock One uses the left screen twice but counts once, so the log says 2 docks for three removed
// assignments. Its entry for the right screen stays.
TEST(ScreenAssignmentChanges, ForgettingAScreenCountsTheDocksThatUsedIt) {
    AssignmentFixture f;
    DockState& one =
        f.addDock("One", {{kLeft, {}, {}, {}, {}}, {kRight, {}, {}, {}, {}}, {kLeft, {}, {}, {}, {}}});
    DockState& two = f.addDock("Two", {{kLeft, {}, {}, {}, {}}});
    LogCapture log;
    f.assignments.forgetScreen(kLeft);
    EXPECT_TRUE(log.contains("Forgot screen " + kLeft + ". Removed assignment from 2 dock(s)", "wharfSide"));
    ASSERT_EQ(one.screenAssignments().size(), 1u);
    EXPECT_EQ(one.screenAssignments()[0].fingerprint, kRight);
    EXPECT_TRUE(two.screenAssignments().empty());
    EXPECT_FALSE(two._attachedToScreen);
    EXPECT_EQ(f.registry.label(kLeft), std::nullopt);  // the record is gone

    f.assignments.forgetScreen("edid-v1:unused");
    EXPECT_TRUE(log.contains("Forgot screen edid-v1:unused. Removed assignment from 0 dock(s)", "wharfSide"));
}

TEST(ScreenAssignmentChanges, RepairNeedsOneScreenForTheReplacement) {
    AssignmentFixture f;
    // Two identical monitors answer to the same fingerprint; their instance keys tell them apart.
    f.resolver.aliasesByRuntimeId = {{"1", {kRight}}, {"2", {kRight}}};
    f.resolver.edidByRuntimeId = {{"1", kRight}, {"2", kRight}};
    f.resolver.instanceKeyByRuntimeId = {{"1", "port-1"}, {"2", "port-2"}};
    DockState& dock = f.addDock("Dock", {{kGone, std::string("Old"), {}, {}, {}}});
    LogCapture log;
    // Without an instance key both monitors match kRight, so the repair is refused and the old
    // assignment stays in place.
    f.assignments.repairScreenAssignment(0, dock.id(), kRight, std::nullopt);
    ManualScheduler::pump();
    EXPECT_TRUE(
        log.contains("repairScreenAssignment refused ambiguous/missing "
                     "replacement for " +
                         kRight + ", instance none",
                     "DockSettingsService"));
    EXPECT_EQ(dock.screenAssignments()[0].fingerprint, kGone);

    f.assignments.repairScreenAssignment(3, dock.id(), kRight, std::nullopt);
    EXPECT_TRUE(
        log.contains("repairScreenAssignment failed: invalid assignment index 3", "DockSettingsService"));

    // The spaces around the key are trimmed, and port-2 then singles out the monitor with runtime
    // id 2. The entry is replaced where it stands, so the list keeps its length of one.
    f.assignments.repairScreenAssignment(0, dock.id(), kRight, std::string(" port-2 "));
    ASSERT_EQ(dock.screenAssignments().size(), 1u);
    EXPECT_EQ(dock.screenAssignments()[0].fingerprint, kRight);
    EXPECT_TRUE(dock.screenAssignments()[0].userConfirmedAt.has_value());
    EXPECT_TRUE(log.contains("Repaired screen assignment '" + kGone + "' as '" + kRight + "' for dock 'Dock'",
                             "wharfSide"));
    // Three repairs were tried and one alias is recorded, so a refused repair leaves no trace in
    // the registry.
    ASSERT_EQ(f.registry.confirmedAliases().size(), 1u);
    EXPECT_EQ(f.registry.confirmedAliases()[0].oldFingerprint, kGone);
    EXPECT_EQ(f.registry.confirmedAliases()[0].screenRuntimeId, "2");
}

TEST(ScreenAssignmentChanges, AssigningAScreenThatIsNotConnectedRemembersItAsPreferred) {
    AssignmentFixture f;
    DockState& dock = f.addDock("Dock");
    LogCapture log;
    f.assignments.assignScreen(dock.id(), kGone, "Studio", std::string("port-9"));
    ASSERT_EQ(dock.screenAssignments().size(), 1u);
    EXPECT_EQ(dock.screenAssignments()[0].fingerprint, kGone);
    // The confirmation time stays unset for a screen that is not connected, in contrast to a
    // successful repair.
    EXPECT_FALSE(dock.screenAssignments()[0].userConfirmedAt);
    EXPECT_EQ(dock.preferredScreenFingerprint, kGone);
    EXPECT_EQ(dock.preferredScreenInstanceKey, "port-9");
    EXPECT_TRUE(
        log.contains("Assigned screen 'Studio' (" + kGone + ") to dock 'Dock' via registry", "wharfSide"));
    // An unknown dock id changes nothing: the one reconcile counted below comes from the first
    // call.
    f.assignments.assignScreen(Uuid::generate(), kGone, "Studio", std::nullopt);
    EXPECT_EQ(f.delegate.screenReconciles.size(), 1u);
}

// A plain comparison of characters would put Gamma before beta, as capitals sort first. The blank
// name is listed as Unnamed Dock, and the dock on the other screen is left out.
TEST(ScreenAssignmentChanges, DockNamesForAScreenAreSortedWithoutRegardToCase) {
    AssignmentFixture f;
    f.addDock("Gamma", {{kLeft, {}, {}, {}, {}}});
    f.addDock("   ", {{kLeft, {}, {}, {}, {}}});
    f.addDock("beta", {{kLeft, {}, {}, {}, {}}});
    f.addDock("Elsewhere", {{kRight, {}, {}, {}, {}}});
    EXPECT_EQ(f.assignments.dockNames(kLeft), (std::vector<std::string>{"beta", "Gamma", "Unnamed Dock"}));
}

}  // namespace
}  // namespace wharfside

namespace wharfside {
namespace {

// Labels the system made up itself are not shown as a screen's own name.
TEST(ScreenAssignmentLabels, GeneratedLabelsAreRecognised) {
    // After trimming, a generated label is Display, optionally with Primary in front, then a
    // single space, optionally a number and another space, and a part in parentheses. So "Display
    // 2" fails for want of parentheses, "Display 2(a)" for want of a space, and "My Display 2 (a)"
    // because of what comes first.
    const std::pair<const char*, bool> cases[] = {
        {"Built-in Display", true},
        {"  Display 2 (1920x1080)  ", true},
        {"Display 12 (left)", true},
        {"Display (DP-1)", true},
        {"Primary Display (HDMI-1)", true},
        {"Display  (x)", false},
        {"Display 2", false},
        {"Display x2 (a)", false},
        {"Display 2(a)", false},
        {"My Display 2 (a)", false},
        {"Dell U2720Q", false},
        {"", false},
        {"Display ", false},
    };
    // The quotes make an empty label or outer spaces visible in a failure message.
    for (const auto& [label, generated] : cases)
        EXPECT_EQ(KnownScreenRegistry::isGeneratedLabel(label), generated) << '"' << label << '"';
}

}  // namespace
}  // namespace wharfside
