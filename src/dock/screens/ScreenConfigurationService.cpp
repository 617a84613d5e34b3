/*
 * Turns bursts of display and wake reports into one placement run over the docks, started once the
 * connected screens have stopped changing. Each report goes through scheduleReconciliation, which
 * replaces the pending timer; when that fires, runSettledReconciliation takes a signature of the
 * screens and either stores it and schedules another look or, if it equals the stored one,
 * reconciles. The burst's start time and the stored signature are the state that links one look to
 * the next, and reconcile clears both before the passes run.
 */
#include "dock/screens/ScreenConfigurationService.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "displays/IdentityText.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/ScreenResolving.h"
#include "platform/DisplayReconfigurations.h"
#include "platform/PowerEvents.h"
#include "platform/Screens.h"

namespace wharfside {

namespace {

// The resolver's fallback policies the passes ask for: only a confirmed screen for docks with
// assignments, any hint for a dock that only remembers its preferred screen.
constexpr auto kUserConfirmedPolicy = ScreenResolutionContext::dragEnded;
constexpr auto kLowConfidencePolicy = ScreenResolutionContext::general;

// A frame value as a whole number, truncated toward zero; 0 where it has none.
std::string truncatedText(double value) {
    // Casting a double outside the range of long long is undefined, so NaN, infinities and
    // magnitudes from 9.2e18 up, just under 2^63, are caught first. Within range the fraction is
    // dropped: 1919.9 gives "1919" and -0.5 gives "0".
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return "0";
    return std::to_string(static_cast<long long>(value));
}

std::string displayName(const DockState& state) {
    return state.customName().empty() ? "Unnamed Dock" : state.customName();
}

// A resolved result that carries no screen counts as unresolved. The pointer leads into the result
// passed in, so callers keep that result in a local for as long as they use it.
const ScreenResolved* resolvedToScreen(const ScreenResolutionResult& result) {
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    return resolved && resolved->screen ? resolved : nullptr;
}

std::string reasonText(const ScreenResolutionResult& result) {
    return std::string(toRaw(reasonOf(result)));
}

std::optional<std::string> nonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

}  // namespace

// The service's own address sits in a shared handle that only the service owns. Timer callbacks
// hold it weakly, so the handle expires together with the service.
ScreenConfigurationService::ScreenConfigurationService(Collaborators collaborators)
    : c_(std::move(collaborators)), self_(std::make_shared<ScreenConfigurationService*>(this)) {}

// stopMonitoring leaves the display server's connection in place, and does nothing at all when
// monitoring is already off, so that connection has to be cut separately here. Its lambda captures
// this and must not fire afterwards.
ScreenConfigurationService::~ScreenConfigurationService() {
    stopMonitoring();
    QObject::disconnect(reconfigurationObserver_);
    pendingReconciliation_.cancel();
}

// MARK: sources

void ScreenConfigurationService::startMonitoring() {
    if (isMonitoring_) return;
    log_.debug("Starting screen configuration monitoring");
    // This connection survives a stop, so a restart finds it already made. Without the second test
    // each stop and start would add another one, and a single report would then be handled several
    // times.
    if (c_.reconfigurations && !reconfigurationObserver_)
        reconfigurationObserver_ =
            QObject::connect(c_.reconfigurations, &platform::DisplayReconfigurations::displayReconfigured,
                             [this](std::uint32_t display, std::uint32_t flags) {
                                 handleDisplayReconfiguration(display, flags);
                             });
    if (c_.screens)
        observers_.push_back(QObject::connect(c_.screens, &platform::Screens::screensChanged,
                                              [this] { screenParametersChanged(); }));
    if (c_.power)
        observers_.push_back(
            QObject::connect(c_.power, &platform::PowerEvents::didWake, [this] { systemDidWake(); }));
    isMonitoring_ = true;
    log_.debug("Screen configuration monitoring started");
}

void ScreenConfigurationService::stopMonitoring() {
    if (!isMonitoring_) return;
    log_.debug("Stopping screen configuration monitoring");
    // The display server's reports stay connected; the notices go.
    for (auto& connection : observers_) QObject::disconnect(connection);
    observers_.clear();
    isMonitoring_ = false;
}

// The display and the flags are only logged. Every report leads to the same request, whatever it
// says has changed.
void ScreenConfigurationService::handleDisplayReconfiguration(std::uint32_t display, std::uint32_t flags) {
    log_.debug(fmt::format("Display {} changed with flags: {}", display, flags));
    scheduleReconciliation(ScreenReconciliationReason::coreGraphicsReconfiguration);
}

void ScreenConfigurationService::screenParametersChanged() {
    log_.info("Screen parameters changed - scheduling debounced reconciliation");
    scheduleReconciliation(ScreenReconciliationReason::appKitScreenParametersChanged);
}

void ScreenConfigurationService::systemDidWake() {
    log_.info("System woke - scheduling debounced reconciliation");
    scheduleReconciliation(ScreenReconciliationReason::systemWake);
}

// MARK: debounce and the settled test

void ScreenConfigurationService::scheduleReconciliation(ScreenReconciliationReason reason) {
    const double now = c_.scheduler.uptime();
    // Set by the first request of a burst and kept until reconcile clears it. Follow-up looks
    // therefore count against the same 4 s window as the reports that caused them.
    if (!reconciliationStartedAt_) reconciliationStartedAt_ = now;
    if (auto* delegate = c_.dock.delegate) delegate->setLastScreenConfigurationChangeTime(c_.clock.now());
    pendingReconciliation_.cancel();
    const double elapsed = now - *reconciliationStartedAt_;
    // The delay is the smaller of 1.25 s and what is left of the 4 s window, never below zero. A
    // request at the start of a burst waits 1.25 s, one 3.5 s into it waits 0.5 s, and from 4 s on
    // the delay is 0, so steady reports cannot keep pushing the look back.
    const double delay =
        std::min(std::max(kMaxReconciliationSettleWindow - elapsed, 0.0), kReconciliationDelay);
    // The callback goes through the weak handle instead of capturing this, so a task that still
    // runs after the service is gone finds nothing to lock and does nothing.
    pendingReconciliation_ = c_.scheduler.schedule(delay, [weak = std::weak_ptr(self_), reason] {
        if (auto self = weak.lock()) (*self)->runSettledReconciliation(reason);
    });
}

void ScreenConfigurationService::runSettledReconciliation(ScreenReconciliationReason reason) {
    // The first look of a burst has no stored signature to compare with, so at least two looks are
    // needed. After a single report at 0 s the first look comes at about 1.25 s and only stores
    // the signature; the second comes at about 2.5 s and reconciles if nothing has changed. A
    // report that arrives between them delays the second look but keeps the stored signature.
    auto signature = currentScreenSnapshotSignature();
    if (lastScreenSnapshotSignature_ && *lastScreenSnapshotSignature_ == signature) {
        reconcile(reason);
        return;
    }
    log_.info(
        fmt::format("Screen snapshot unsettled for {}; scheduling follow-up reconciliation", toRaw(reason)));
    // The newest signature replaces the old one, so each look is compared with the one just before
    // it and not with the start of the burst. The follow-up carries its own reason, which is then
    // the one reconcile logs unless another report replaces the request.
    lastScreenSnapshotSignature_ = std::move(signature);
    scheduleReconciliation(ScreenReconciliationReason::snapshotUnsettledFollowUp);
}

void ScreenConfigurationService::reconcile(ScreenReconciliationReason reason) {
    log_.info(fmt::format("Running settled screen reconciliation for {}", toRaw(reason)));
    // The burst's state is cleared before any work is done. A display change reported while the
    // passes run then opens a new burst, with a full window and a first look of its own.
    reconciliationStartedAt_.reset();
    pendingReconciliation_.cancel();
    pendingReconciliation_ = {};
    lastScreenSnapshotSignature_.reset();
    // Done ahead of the delegate test, so connected screens are registered even when there are no
    // docks to move.
    if (c_.registry) c_.registry->autoRegisterConnectedScreens();
    auto* delegate = c_.dock.delegate;
    // The passes move the delegate's docks; without a delegate there are none.
    if (!delegate) return;
    // Docks that can go home are moved first. The hiding pass then deals with those whose screen
    // cannot be found, and the reveal pass comes last, when the docks stand where the first two
    // left them.
    returnDocksToPreferredScreens();
    handleDocksWithUnavailableScreens();
    clearAutohideAfterScreenChange();
    delegate->reconcileDocksWithScreens(true);
    c_.dock.validation().requestGeometryPass("screen reconciliation (" + std::string(toRaw(reason)) + ")",
                                             false);
    delegate->scheduleSaveDocks(true);
}

// MARK: signature

std::vector<std::string> ScreenConfigurationService::currentScreenSnapshotSignature() const {
    std::vector<std::string> signature;
    // Without a screen resolver the signature is an empty list. Two empty lists are equal, so the
    // second look still reconciles.
    if (const auto* screens = c_.dock.environment.screens)
        for (const auto& snapshot : screens->makeDisplayIdentitySnapshots(screens->connectedScreens()))
            signature.push_back(snapshotSignature(snapshot));
    // Sorting takes the order of enumeration out of the comparison: the same screens listed in
    // another order still count as settled.
    std::sort(signature.begin(), signature.end());
    return signature;
}

// Absent values keep their place as empty text, so a value that moves from one field to another
// changes the signature. A physical screen with runtime ID 7, fingerprint ab, no other identity,
// no anchor and a 1920 by 1080 frame at the origin gives 7|ab||||||||physical|0|0|1920|1080. Frame
// values are whole numbers, so a change from 1920.0 to 1920.4 does not unsettle the screens.
std::string ScreenConfigurationService::snapshotSignature(const DisplayIdentitySnapshot& s) {
    const auto& anchor = s.topologyAnchor;
    const auto number = [](const std::optional<std::int64_t>& value) {
        return value ? std::to_string(*value) : std::string();
    };
    const std::vector<std::string> fields = {
        s.runtimeID.value_or(""),
        s.fingerprint.value_or(""),
        s.baseFingerprint.value_or(""),
        s.instanceKey.value_or(""),
        anchor ? anchor->stableServicePathHash.value_or("") : "",
        anchor ? anchor->serviceLocation.value_or("") : "",
        anchor ? number(anchor->portID) : "",
        anchor ? number(anchor->displayIndex) : "",
        anchor ? std::string(toRaw(anchor->confidence)) : "",
        s.isVirtualOrMirrored ? "virtualOrMirrored" : "physical",
        truncatedText(s.frame.origin.x),
        truncatedText(s.frame.origin.y),
        truncatedText(s.frame.size.width),
        truncatedText(s.frame.size.height),
    };
    return fmt::format("{}", fmt::join(fields, "|"));
}

// MARK: the passes

void ScreenConfigurationService::returnDocksToPreferredScreens() {
    auto* delegate = c_.dock.delegate;
    if (!delegate) return;
    for (const auto& window : delegate->docks()) {
        auto& state = window->dockState();
        const auto current = window->screen();
        const bool assigned = !state.screenAssignments().empty();
        const auto policy = assigned ? kUserConfirmedPolicy : kLowConfidencePolicy;
        // A dock with neither an assignment nor a usable preferred ID has no home to return to and
        // stays where it is.
        if (!assigned && !trimmedIdentityText(state.preferredScreenID)) continue;
        const auto result = state.resolveScreen(current, policy);
        // Committed before the outcome is looked at, so a missing or ambiguous result is passed on
        // to the state as well. A dock that only remembers a preferred screen commits nothing
        // until it has actually moved.
        if (assigned) state.commitResolvedScreen(result);
        const auto* resolved = resolvedToScreen(result);
        if (!resolved) continue;
        const platform::ScreenInfo target = *resolved->screen;
        // A dock already on its target keeps its exact position; the computation below would
        // otherwise move it.
        if (current && c_.dock.screens().isSameScreen(*current, target)) continue;
        log_.info(fmt::format("🔄 Dock '{}' returning to preferred screen", displayName(state)));
        // The stored fraction wins over the stored offset, and the centre is used when there is
        // neither. The frame's origin is not added, so the position is relative to the target
        // screen. A fraction of 0.25 by 0.5 on a 2560 by 1440 screen gives 640, 720, and it keeps
        // its proportion if the resolution has changed; an offset is used as it stands.
        Point position{target.frame.width() * 0.5, target.frame.height() * 0.5};
        if (state.positionPercentage)
            position = {state.positionPercentage->x * target.frame.width(),
                        state.positionPercentage->y * target.frame.height()};
        else if (state.positionOnScreen)
            position = *state.positionOnScreen;
        // A stored preferred ID is passed on unchanged. Only a dock without one, such as a dock
        // known by its assignments alone, gets an ID derived from the target.
        const auto preferred = state.preferredScreenID
                                   ? state.preferredScreenID
                                   : std::optional(c_.dock.screens().enhancedStableID(target));
        delegate->repositionDock(*window, nonEmpty(target.runtimeId), preferred, position);
        state.screenId = nonEmpty(target.runtimeId);
        // Resolved once more with the target as the current screen, because the earlier result was
        // worked out from the screen the dock has just left.
        state.commitResolvedScreen(state.resolveScreen(target, policy));
    }
}

void ScreenConfigurationService::handleDocksWithUnavailableScreens() {
    auto* delegate = c_.dock.delegate;
    if (!delegate) return;
    const auto screens = c_.dock.screens();
    for (const auto& window : delegate->docks()) {
        auto& state = window->dockState();
        const std::string name = displayName(state);
        const auto current = screens.current(*window);
        if (!state.screenAssignments().empty()) {
            // Only a definite miss hides the dock. Ambiguous and unsettled results do not prove
            // that the screen is gone, so hiding on them could take away a dock whose screen is
            // still connected. A resolved result needs nothing here, as moving docks home is the
            // work of returnDocksToPreferredScreens.
            const auto result = state.resolveScreen(current, kUserConfirmedPolicy);
            if (std::holds_alternative<ScreenAmbiguous>(result)) {
                log_.info(
                    fmt::format("Dock '{}' has ambiguous assigned screen ({}); preserving current placement",
                                name, reasonText(result)));
            } else if (std::holds_alternative<ScreenMissing>(result)) {
                log_.info(fmt::format("⏸️ Dock '{}' hidden (assigned screen missing: {})", name,
                                      reasonText(result)));
                window->hide();
            } else if (std::holds_alternative<ScreenUnsettled>(result)) {
                log_.info(
                    fmt::format("Dock '{}' screen snapshot unsettled ({}); preserving current placement",
                                name, reasonText(result)));
            }
            continue;
        }
        const auto preferredID = trimmedIdentityText(state.preferredScreenID);
        // From here on the dock has no assignments. It is left alone if it names no preferred
        // screen, or if the ID by itself, under the lenient policy, still finds a connected one.
        if (!preferredID || screen(*preferredID, std::nullopt, std::nullopt)) continue;
        // A dock that is not attached waits on the main screen, placed there by the delegate's
        // reconciliation at its fraction of the screen it left. Moved here by its offset instead, it
        // would be taken for at home on the main screen, and its fraction would be measured there
        // and carried back to its own screen.
        if (!state._attachedToScreen) continue;
        // The ID lookup has failed, so the dock's whole state is asked under the strict policy.
        // The dock is hidden only if this answer is also a miss; a resolved screen leaves it
        // untouched, and any other result keeps its placement.
        const auto result = state.resolveScreen(current, kUserConfirmedPolicy);
        if (std::holds_alternative<ScreenResolved>(result)) continue;
        if (std::holds_alternative<ScreenMissing>(result)) {
            log_.info(fmt::format("⏸️ Dock '{}' hidden (attached screen disconnected: {})", name,
                                  reasonText(result)));
            window->hide();
        } else {
            log_.info(fmt::format("Dock '{}' attached screen unresolved ({}); preserving current placement",
                                  name, reasonText(result)));
        }
    }
}

void ScreenConfigurationService::clearAutohideAfterScreenChange() {
    auto* delegate = c_.dock.delegate;
    if (!delegate) return;
    const auto screens = c_.dock.screens();
    for (const auto& window : delegate->docks()) {
        auto& state = window->dockState();
        // Both conditions are needed: a dock with autohide off, or one that is showing at the
        // moment, has nothing to be revealed from.
        if (!state.autohideEnabled() || !state.isAutoHidden()) continue;
        const auto current = screens.current(*window);
        // A dock whose screen cannot be resolved stays hidden, so it is not revealed while its
        // screen is away. The lenient policy is used here even for docks with assignments.
        if (!resolvedToScreen(state.resolveScreen(current, kLowConfidencePolicy))) continue;
        log_.info(fmt::format("👀 Dock '{}' cleared from autohide after screen change", displayName(state)));
        state.revealFromAutohide();
        // Shown for no pointer of its own, it hides again after its delay unless the pointer is near.
        window->startAutohide();
    }
}

// The fingerprint is trimmed and passed as the main key, or as empty text when there is none; the
// ID and the instance key serve only as hints. Without a resolver, or without a resolved screen,
// the answer is empty.
std::optional<platform::ScreenInfo> ScreenConfigurationService::screen(
    const std::string& preferredID, const std::optional<std::string>& fingerprint,
    const std::optional<std::string>& instanceKey) const {
    const auto* screens = c_.dock.environment.screens;
    if (!screens) return std::nullopt;
    LegacyScreenHints hints;
    hints.preferredID = preferredID;
    hints.preferredInstanceKey = instanceKey;
    const auto result = screens->resolveScreen(
        trimmedIdentityText(fingerprint).value_or(""),
        screens->makeDisplayIdentitySnapshots(screens->connectedScreens()), hints, kLowConfidencePolicy);
    if (const auto* resolved = resolvedToScreen(result)) return resolved->screen;
    return std::nullopt;
}

}  // namespace wharfside
