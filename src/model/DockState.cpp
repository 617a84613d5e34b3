/*
 * Runs the live state of one dock: it stores and announces settings, decides which screen the dock
 * belongs to, and times its hiding and hover expansion. Generated setters write to settings_ or
 * view_ and then call announce, which signals each write at once and queues one merged update, so
 * an event loop has to run. Screen questions go to a resolver together with hints from the
 * assignments and the last recorded screen, and the answer feeds into whether the dock counts as
 * hidden. Each schedule method starts a one-shot timer whose handler checks its conditions again
 * before it changes state and tells others.
 */
#include "DockState.h"

#include "displays/IdentityText.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

namespace {

// A fingerprint with this prefix is looked up exactly as it stands; others are first widened to
// their equivalent forms in resolveAssignment.
constexpr std::string_view kEdidPrefix = "edid-v1:";

bool isEdidFingerprint(const std::string& fingerprint) {
    return fingerprint.starts_with(kEdidPrefix);
}

// No result and an empty result both come back as "", so callers need to test only for empty.
std::string trimmed(const std::string& text) {
    return trimmedIdentityText(std::string_view(text)).value_or("");
}

bool isBlank(const std::optional<std::string>& text) {
    return !text || trimmed(*text).empty();
}

std::optional<std::string> screenRuntimeID(const platform::ScreenInfo& screen) {
    if (screen.runtimeId.empty()) return std::nullopt;
    return screen.runtimeId;
}

// Without a resolver no screen is connected and nothing resolves.
class NoScreens final : public ScreenResolving {
  public:
    std::vector<platform::ScreenInfo> connectedScreens() const override { return {}; }
    std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>&) const override {
        return {};
    }
    ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                         const std::vector<DisplayIdentitySnapshot>&,
                                         const LegacyScreenHints&, ScreenResolutionContext) const override {
        // The same pair of reasons as resolveAssignment's own fallback, so callers see no
        // difference between having no resolver and finding no screen.
        return ScreenMissing{isEdidFingerprint(fingerprint) ? ScreenResolutionReason::edidMissingNoFallback
                                                            : ScreenResolutionReason::legacyMissing};
    }
    std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const override {
        // A fingerprint is its own sole equivalent, so resolveAssignment still asks once; a blank
        // one gives no candidates and takes its fallback.
        auto t = trimmed(fingerprint);
        if (t.empty()) return {};
        return {t};
    }
    std::vector<platform::ScreenInfo> screensMatchingFingerprint(const std::string&) const override {
        return {};
    }
    std::optional<platform::ScreenInfo> screenBestMatching(const Rect&) const override {
        return std::nullopt;
    }
    std::string enhancedStableID(const platform::ScreenInfo& screen) const override { return screen.name; }
    std::string uniqueName(const platform::ScreenInfo& screen) const override { return screen.displayName; }
    std::optional<std::string> edidFingerprint(const platform::ScreenInfo&) const override {
        return std::nullopt;
    }
    std::optional<std::string> instanceKey(const platform::ScreenInfo&) const override {
        return std::nullopt;
    }
};

// A result can be resolved and still carry no screen; that counts as unresolved here. The pointer
// points into `result`, so callers keep the result in a local variable for as long as they use it.
const ScreenResolved* resolvedWithScreen(const ScreenResolutionResult& result) {
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    return resolved && resolved->screen ? resolved : nullptr;
}

}  // namespace

DockState::DockState(Uuid id, DockOrientation orientation, Color color, std::string customName,
                     DockStateServices services, QObject* parent)
    : QObject(parent), id_(id), services_(services) {
    // Written directly, so construction announces nothing and leaves the write count alone. The
    // services may be null; each use in this file checks first.
    settings_.orientation = orientation;
    settings_.color = color;
    settings_.customName = std::move(customName);
}

DockState::~DockState() {
    // Stopped in this order before anything else goes, so none of them fires into a half-gone state.
    autohideTimer_.reset();
    hotkeyAutoHideTimer_.reset();
    hoverExpandTimer_.reset();
    hoverCollapseTimer_.reset();
}

// The value is stored before it is announced, so a listener on propertyWritten already reads the
// new one. Nothing is compared or clamped: writing an equal value is announced too.
#define WHARFSIDE_X(Type, name, setter, initial) \
    void DockState::setter(Type value) {         \
        settings_.name = std::move(value);       \
        announce(Property::name);                \
    }
WHARFSIDE_DOCK_SETTINGS(WHARFSIDE_X)
#undef WHARFSIDE_X
#define WHARFSIDE_X(Type, name, setter, initial) \
    void DockState::setter(Type value) {         \
        view_.name = std::move(value);           \
        announce(Property::name);                \
    }
WHARFSIDE_DOCK_VIEW_STATE(WHARFSIDE_X)
#undef WHARFSIDE_X

double DockState::iconSize() const {
    // Tested first because every comparison with NaN is false, so std::clamp would hand NaN back.
    // Infinities need no such care and end at a limit.
    if (std::isnan(settings_.storedIconSize)) return defaultIconSize;
    return std::clamp(settings_.storedIconSize, minimumIconSize, maximumIconSize);
}

void DockState::setHideOnWindowHover(bool value) {
    // The old value is kept so that the observer can tell a real change from a repeated write. The
    // announcement comes first, so listeners hear of this option before the reservation it may
    // switch off.
    const bool oldValue = std::exchange(settings_.hideOnWindowHover, value);
    announce(Property::hideOnWindowHover);
    hideOnWindowHoverDidSet(oldValue);
}

// Emits propertyWritten for each write but changed() once per turn: fifty setters called in a row
// give fifty of the first and one of the second.
void DockState::announce(Property property) {
    ++publishedWriteCount_;
    emit propertyWritten(property);
    if (changePending_) return;
    changePending_ = true;
    // Many writes in one turn give views one update.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal goes out, so a write made by a changed() handler queues
            // another update instead of being lost. With `this` as the context, Qt drops the
            // queued call if the state is destroyed first.
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void DockState::hideOnWindowHoverDidSet(bool oldValue) {
    // From here on only a real flip counts. Turning the option on ends space reservation; turning
    // it off does not bring reservation back. The overlap controller and the reserved space are
    // updated in both directions.
    if (settings_.hideOnWindowHover == oldValue) return;
    if (settings_.hideOnWindowHover) setRespectDockSpace(false);
    if (auto w = window.lock()) w->configureOverlapController();
    if (auto* reservation = services_.spaceReservation) {
        reservation->cancelPendingRefresh();
        reservation->refresh(0.2);
    }
}

std::string DockState::hotkeyShortcutName() const {
    // Built from the id, so it survives a rename of the dock.
    return "dock_" + id_.toString();
}

bool DockState::isLiquidGlassActive() const {
    return settings_.liquidGlassEnabled && settings_.layoutMode != DockLayoutMode::notch;
}

DockEdgePadding DockState::resolvedEdgeInsets(std::optional<DockEdge> edge) const {
    return settings_.fixedEdgePadding.addingEdgeSpacing(edge, settings_.spaceFromEdges ? kEdgeSpacing : 0.0);
}

void DockState::applyItemSpacingPreset(DockItemSpacingPreset preset) {
    // Two announced writes. The spacing is a setting of its own and can later move away from the
    // preset through setIconSpacing.
    setItemSpacingPreset(preset);
    setIconSpacing(itemSpacing(preset));
}

std::optional<Point> DockState::positionFraction(const platform::ScreenInfo& screen) const {
    // A fixed dock has no free position to express. The size test is written as a negation so that
    // a NaN size is refused along with zero and negative ones, before the division.
    if (settings_.mode == DockMode::fixed || !positionOnScreen) return std::nullopt;
    const Size size = screen.frame.size;
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    const auto clamp = [](double v) {
        // NaN is caught explicitly because std::min(NaN, 1.0) would return NaN. So 1.3 gives 1,
        // -0.2 gives 0 and NaN gives 1.
        v = std::isnan(v) ? 1.0 : std::min(v, 1.0);
        return v < 0 ? 0.0 : v;
    };
    return Point{clamp(positionOnScreen->x / size.width), clamp(positionOnScreen->y / size.height)};
}

bool DockState::fractionPlaces(Point fraction, Point offset, Size screen) {
    // True when the fraction lands less than one unit from the offset on both axes. On a width of
    // 1920, 0.5 gives 960, which matches an offset of 960.6 but not 961; NaN never matches.
    return std::fabs(fraction.x * screen.width - offset.x) < 1 &&
           std::fabs(fraction.y * screen.height - offset.y) < 1;
}

// ---- Screen assignments ----

const ScreenResolving& DockState::screens() const {
    // Static, so the returned reference stays valid; it holds no state and can be shared by all
    // docks.
    static const NoScreens none;
    return services_.screens ? *services_.screens : none;
}

std::string DockState::identityKey(const platform::ScreenInfo& screen) const {
    // The key by which two screen values are judged to be the same display throughout this class.
    // The stable ID stands in when there is no runtime id.
    return screen.runtimeId.empty() ? screens().enhancedStableID(screen) : screen.runtimeId;
}

std::optional<std::size_t> DockState::indexForAssignmentUpsert(const std::optional<std::string>& instanceKey,
                                                               const std::string& fingerprint) const {
    const auto& list = settings_.screenAssignments;
    const auto unkeyed = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].fingerprint == fingerprint &&
                (!list[i].preferredInstanceKey || list[i].preferredInstanceKey->empty()))
                return i;
        return std::nullopt;
    };
    // An entry with the same fingerprint and key comes first, then one with the fingerprint and no
    // key. For key "B", a list holding "A" and an unkeyed entry gives the unkeyed one; a list
    // holding only "A" gives none, so a twin display gets its own entry.
    if (instanceKey && !instanceKey->empty()) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].fingerprint == fingerprint && list[i].preferredInstanceKey == instanceKey) return i;
    }
    return unkeyed();
}

void DockState::upsertScreenAssignment(const std::string& fingerprint, std::optional<std::string> label,
                                       std::optional<std::string> instanceKey,
                                       std::optional<DisplayTopologyAnchor> anchor,
                                       std::optional<Date> confirmedAt) {
    // From now on the assignments decide where the dock belongs, not the recorded screen.
    _attachedToScreen = false;
    // Stored trimmed also when new, so the next upsert with the same key finds it.
    if (instanceKey) instanceKey = trimmed(*instanceKey);
    // Edited as a copy and put back through the setter, so listeners get one announcement with the
    // finished list.
    auto list = settings_.screenAssignments;
    if (const auto index = indexForAssignmentUpsert(instanceKey, fingerprint)) {
        auto& existing = list[*index];
        // The label is replaced even by none, while key, anchor and confirmation date are replaced
        // only when given. An unkeyed entry that was matched takes on the new key here.
        existing.label = std::move(label);
        if (instanceKey && !instanceKey->empty()) existing.preferredInstanceKey = instanceKey;
        if (anchor) existing.topologyAnchor = std::move(anchor);
        if (confirmedAt) existing.userConfirmedAt = confirmedAt;
    } else {
        list.push_back(
            {fingerprint, std::move(label), std::move(instanceKey), std::move(anchor), confirmedAt});
    }
    setScreenAssignments(std::move(list));
}

void DockState::removeScreenAssignment(std::ptrdiff_t index) {
    // A signed index lets a negative one, such as "nothing selected", be ignored like one past the
    // end.
    if (index < 0 || static_cast<std::size_t>(index) >= settings_.screenAssignments.size()) return;
    auto list = settings_.screenAssignments;
    list.erase(list.begin() + index);
    const bool emptied = list.empty();
    setScreenAssignments(std::move(list));
    // Otherwise a dock that lost its last assignment could fall back to its recorded screen and be
    // hidden while that one is disconnected.
    if (emptied) _attachedToScreen = false;
}

std::vector<platform::ScreenInfo> DockState::matchingScreens(const ScreenAssignment& assignment) const {
    // Gives at most one screen. A single candidate is taken as it is, and an EDID fingerprint
    // without candidates counts as disconnected. The resolver decides between several candidates,
    // such as two identical monitors, or searches by hints for an older fingerprint that matched
    // none.
    const auto candidates = screens().screensMatchingFingerprint(assignment.fingerprint);
    if (candidates.size() == 1) return candidates;
    if (candidates.empty() && isEdidFingerprint(assignment.fingerprint)) return {};
    const auto result = resolveAssignment(assignment, std::nullopt, ScreenResolutionContext::general);
    const auto* resolved = resolvedWithScreen(result);
    if (!resolved) return {};
    if (candidates.empty()) return {*resolved->screen};
    // The resolver may settle on a screen by its hints alone; one that is not among the
    // fingerprint's candidates is dropped.
    const auto key = identityKey(*resolved->screen);
    for (const auto& candidate : candidates)
        if (identityKey(candidate) == key) return {*resolved->screen};
    return {};
}

std::vector<platform::ScreenInfo> DockState::assignedConnectedScreens() const {
    std::vector<platform::ScreenInfo> result;
    std::vector<std::string> keys;
    for (const auto& assignment : settings_.screenAssignments) {
        for (auto& screen : matchingScreens(assignment)) {
            auto key = identityKey(screen);
            // Two assignments can lead to the same display; it is listed once, at the place of the
            // first.
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(std::move(key));
            result.push_back(std::move(screen));
        }
    }
    return result;
}

std::size_t DockState::connectedAssignmentCount() const {
    // Counts assignments, not displays: two that lead to one screen count as 2, while
    // assignedConnectedScreens lists that screen once.
    return static_cast<std::size_t>(
        std::count_if(settings_.screenAssignments.begin(), settings_.screenAssignments.end(),
                      [&](const auto& a) { return !matchingScreens(a).empty(); }));
}

std::vector<std::size_t> DockState::screenAssignments(const std::string& matchingFingerprint) const {
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < settings_.screenAssignments.size(); ++i)
        if (settings_.screenAssignments[i].fingerprint == matchingFingerprint) result.push_back(i);
    if (!result.empty()) return result;
    // No entry has this very fingerprint, so look for entries that lead to a connected screen
    // which has it, though they were stored under another. The indices returned hold until the
    // list changes.
    const auto connected = screens().screensMatchingFingerprint(matchingFingerprint);
    if (connected.empty()) return {};
    std::vector<std::string> keys;
    for (const auto& screen : connected) keys.push_back(identityKey(screen));
    for (std::size_t i = 0; i < settings_.screenAssignments.size(); ++i) {
        const auto r =
            resolveAssignment(settings_.screenAssignments[i], std::nullopt, ScreenResolutionContext::general);
        if (const auto* resolved = resolvedWithScreen(r);
            resolved && std::find(keys.begin(), keys.end(), identityKey(*resolved->screen)) != keys.end())
            result.push_back(i);
    }
    return result;
}

bool DockState::hasAssignment(const platform::ScreenInfo& matching) const {
    // Compares where each assignment leads, not its fingerprint, so of two identical monitors only
    // the one actually resolved to counts as assigned.
    const auto key = identityKey(matching);
    return std::any_of(
        settings_.screenAssignments.begin(), settings_.screenAssignments.end(), [&](const auto& assignment) {
            const auto r = resolveAssignment(assignment, std::nullopt, ScreenResolutionContext::general);
            const auto* resolved = resolvedWithScreen(r);
            return resolved && identityKey(*resolved->screen) == key;
        });
}

ScreenResolutionResult DockState::resolveAssignment(const ScreenAssignment& assignment,
                                                    const std::optional<platform::ScreenInfo>& currentScreen,
                                                    ScreenResolutionContext context) const {
    const auto& resolver = screens();
    const bool edid = isEdidFingerprint(assignment.fingerprint);
    // An EDID fingerprint always gives one candidate; an older one is tried in each equivalent
    // form, in the resolver's order.
    const auto candidates = edid ? std::vector<std::string>{assignment.fingerprint}
                                 : resolver.equivalentFingerprints(assignment.fingerprint);
    std::optional<ScreenResolutionResult> firstMissing;
    for (const auto& candidate : candidates) {
        LegacyScreenHints hints;
        hints.preferredInstanceKey = assignment.preferredInstanceKey;
        // Only an assignment without a key borrows the dock's recorded one, and as a separate,
        // legacy hint, so the resolver can tell it from a key of the assignment's own.
        if (!assignment.preferredInstanceKey) hints.legacyPreferredInstanceKey = preferredScreenInstanceKey;
        hints.topologyAnchor = assignment.topologyAnchor;
        hints.userConfirmedAt = assignment.userConfirmedAt;
        hints.preferredID = preferredScreenID;
        hints.preferredName = preferredScreenName;
        hints.runtimeID = screenId;
        if (currentScreen) hints.currentRuntimeID = screenRuntimeID(*currentScreen);
        const auto snapshots = resolver.makeDisplayIdentitySnapshots(resolver.connectedScreens());
        auto result = resolver.resolveScreen(trimmed(candidate), snapshots, hints, context);
        // Any answer other than missing ends the search. If all candidates are missing, the reason
        // given for the first is returned.
        if (!std::holds_alternative<ScreenMissing>(result)) return result;
        if (!firstMissing) firstMissing = std::move(result);
    }
    if (firstMissing) return *firstMissing;
    // Reached when there was no candidate to try, as with a blank older fingerprint.
    return ScreenMissing{edid ? ScreenResolutionReason::edidMissingNoFallback
                              : ScreenResolutionReason::legacyMissing};
}

ScreenResolutionResult DockState::resolveScreen(const std::optional<platform::ScreenInfo>& currentScreen,
                                                ScreenResolutionContext context) const {
    const auto& resolver = screens();
    if (settings_.screenAssignments.empty()) {
        LegacyScreenHints hints;
        hints.preferredInstanceKey = preferredScreenInstanceKey;
        hints.preferredID = preferredScreenID;
        hints.preferredName = preferredScreenName;
        hints.runtimeID = screenId;
        if (currentScreen) hints.currentRuntimeID = screenRuntimeID(*currentScreen);
        const auto fingerprint =
            preferredScreenFingerprint ? trimmed(*preferredScreenFingerprint) : std::string();
        // The recorded screen is all such a dock has to go on, and on a screen without an EDID it
        // has no fingerprint: every situation falls back to its hints, as the general one does.
        return resolver.resolveScreen(fingerprint,
                                      resolver.makeDisplayIdentitySnapshots(resolver.connectedScreens()),
                                      hints, ScreenResolutionContext::general);
    }
    // After a drag, or for a status query, an assigned screen the dock is already on wins over
    // list order. With A and B assigned and the dock dropped on B, the loop below would answer A
    // whenever A is connected. If no snapshot can be made, the loop decides after all.
    if ((context == ScreenResolutionContext::dragEnded || context == ScreenResolutionContext::statusQuery) &&
        currentScreen && hasAssignment(*currentScreen)) {
        const auto snapshots = resolver.makeDisplayIdentitySnapshots({*currentScreen});
        if (!snapshots.empty())
            return ScreenResolved{*currentScreen, snapshots.front(), snapshots.front().sourceConfidence,
                                  ScreenResolutionReason::heuristicExactUnique, false};
    }
    std::optional<ScreenResolutionResult> firstMissing;
    // A copy: the resolver must not see the list change under it.
    const auto assignments = settings_.screenAssignments;
    // List order is priority: the first assignment with an answer other than missing decides.
    for (const auto& assignment : assignments) {
        auto result = resolveAssignment(assignment, currentScreen, context);
        if (!std::holds_alternative<ScreenMissing>(result)) return result;
        if (!firstMissing) firstMissing = std::move(result);
    }
    if (firstMissing) return *firstMissing;
    return ScreenMissing{allAssignmentsAreEDIDBased() ? ScreenResolutionReason::edidMissingNoFallback
                                                      : ScreenResolutionReason::legacyMissing};
}

bool DockState::allAssignmentsAreEDIDBased() const {
    // The empty test is needed because all_of is true for an empty list.
    return !settings_.screenAssignments.empty() &&
           std::all_of(settings_.screenAssignments.begin(), settings_.screenAssignments.end(),
                       [](const auto& a) { return isEdidFingerprint(a.fingerprint); });
}

void DockState::recordPreferredScreen(const platform::ScreenInfo& screen) {
    const auto& resolver = screens();
    // All four are overwritten, also with none, so nothing of an earlier screen stays behind to
    // mislead the next resolve.
    preferredScreenID = resolver.enhancedStableID(screen);
    preferredScreenName = resolver.uniqueName(screen);
    preferredScreenFingerprint = resolver.edidFingerprint(screen);
    preferredScreenInstanceKey = resolver.instanceKey(screen);
}

bool DockState::commitResolvedScreen(const ScreenResolutionResult& result) {
    const auto* resolved = resolvedWithScreen(result);
    // A result not meant to be recorded leaves the earlier record in place, so later resolves
    // still look for that screen. The return value says whether the record was written.
    if (!resolved || !resolved->shouldCommitMetadata) return false;
    recordPreferredScreen(*resolved->screen);
    return true;
}

bool DockState::isAssignedScreenMissing() const {
    if (settings_.showOnAllScreens) return false;
    // One connected assignment is enough for the dock to count as present.
    if (!settings_.screenAssignments.empty()) return assignedConnectedScreens().empty();
    if (!_attachedToScreen) return false;
    // An attached dock without a single usable hint has no screen that could be missing, so it
    // stays visible.
    if (isBlank(preferredScreenID) && isBlank(preferredScreenFingerprint) && isBlank(preferredScreenName) &&
        isBlank(screenId))
        return false;
    std::optional<platform::ScreenInfo> current;
    if (auto w = window.lock()) {
        // A window that reports no screen is placed by its frame instead. Without a window the
        // query goes ahead with no current screen.
        current = w->screen();
        if (!current) current = screens().screenBestMatching(w->frame());
    }
    return resolvedWithScreen(resolveScreen(current, ScreenResolutionContext::statusQuery)) == nullptr;
}

// ---- Visibility and timers ----

platform::NotificationCenter& DockState::notifications() const {
    return services_.notifications ? *services_.notifications : platform::NotificationCenter::shared();
}

void DockState::post(const char* name) {
    notifications().post(name, this);
}

bool DockState::windowSuppressesDock() const {
    const auto w = window.lock();
    // A dock without a window counts as not suppressed.
    return w && w->isOverlapSuppressed();
}

std::unique_ptr<QTimer> DockState::startTimer(double seconds, void (DockState::*fired)()) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Zero, negative, infinite and NaN delays all become 0 ms, which fires on the next pass of the
    // event loop; 0.16 s becomes 160 ms. The cap is the largest int, since QTimer takes its
    // interval as one.
    const double ms = std::isfinite(seconds) && seconds > 0 ? seconds * 1000 : 0;
    timer->setInterval(static_cast<int>(std::llround(std::min(ms, 2147483647.0))));
    // The timer holds the state weakly and hands its work to the main queue.
    QObject::connect(timer.get(), &QTimer::timeout, [self = QPointer<DockState>(this), fired] {
        // Because of this extra hop a handler can run after its timer was stopped or replaced, so
        // each handler has to check its conditions again. It also means a handler can destroy its
        // timer without doing so inside that timer's own signal.
        platform::MainQueue::async([self, fired] {
            if (self) (self.data()->*fired)();
        });
    });
    timer->start();
    return timer;
}

void DockState::scheduleAutohide() {
    if (!settings_.autohideEnabled) return;
    // Each call starts the delay over, so repeated calls push the hiding back.
    autohideTimer_.reset();
    autohideTimer_ = startTimer(settings_.autohideDelay, &DockState::autohideTimerFired);
}

void DockState::autohideTimerFired() {
    if (!settings_.autohideEnabled) return;
    if (view_.isDraggingWindow) {
        platform::Log("Autohide").info("Skipping - dock is being dragged");
        return;
    }
    // Neither a drag nor a nearby pointer sets a new timer here; hiding then waits for the next
    // scheduleAutohide.
    if (isMouseNearDock) return;
    setIsAutoHidden(true);
    post(kAutohideStateChanged);
}

void DockState::revealFromAutohide() {
    // While the window is suppressed for overlap, the dock keeps its auto-hidden state.
    if (windowSuppressesDock()) return;
    if (!view_.isAutoHidden) return;
    setIsAutoHidden(false);
    // A hide still pending would otherwise follow the reveal.
    autohideTimer_.reset();
    post(kAutohideStateChanged);
}

void DockState::applyFullscreenHide() {
    // Repeated calls change and post nothing, so listeners hear one notification per real change.
    if (!settings_.hideOnFullscreen || view_.isHiddenForFullscreen) return;
    setIsHiddenForFullscreen(true);
    post(kFullscreenHideStateChanged);
}

void DockState::clearFullscreenHide() {
    // The hideOnFullscreen setting is not asked here, so a dock hidden before the option was
    // turned off can still come back.
    if (!view_.isHiddenForFullscreen) return;
    setIsHiddenForFullscreen(false);
    post(kFullscreenHideStateChanged);
}

void DockState::scheduleHoverExpand() {
    if (windowSuppressesDock()) return;
    if (!(settings_.hoverToExpand && settings_.isCollapsed && !isHoverExpanded && !isRepositioningNotch))
        return;
    hoverExpandTimer_.reset();
    hoverExpandTimer_ = startTimer(settings_.hoverExpandDelay, &DockState::hoverExpandTimerFired);
}

void DockState::hoverExpandTimerFired() {
    // The conditions of the schedule again, plus the pointer: if it left the collapsed dock during
    // the delay, nothing opens.
    if (!(settings_.hoverToExpand && settings_.isCollapsed && !isHoverExpanded && !isRepositioningNotch &&
          isMouseOverCollapsed))
        return;
    // Marks the expansion as temporary. Hover collapse acts only on docks with this mark, so one
    // expanded in another way stays open.
    isHoverExpanded = true;
    setIsCollapsed(false);
    post(kCollapsedStateChanged);
}

void DockState::scheduleHoverCollapse() {
    if (!(settings_.hoverToExpand && isHoverExpanded)) return;
    hoverCollapseTimer_.reset();
    hoverCollapseTimer_ = startTimer(settings_.hoverCollapseDelay, &DockState::hoverCollapseTimerFired);
}

void DockState::cancelHoverCollapse() {
    hoverCollapseTimer_.reset();
}

void DockState::hoverCollapseTimerFired() {
    // A pointer back over the dock keeps it open; the next scheduleHoverCollapse starts a new
    // wait.
    if (!(settings_.hoverToExpand && isHoverExpanded && !isMouseOverCollapsed)) return;
    isHoverExpanded = false;
    setIsCollapsed(true);
    post(kCollapsedStateChanged);
}

void DockState::scheduleHotkeyAutoHide() {
    // Zero, the default, turns this off; written as a negation, the test also refuses NaN.
    if (!(settings_.hotkeyAutoHideDelay > 0)) return;
    hotkeyAutoHideTimer_.reset();
    hotkeyAutoHideTimer_ = startTimer(settings_.hotkeyAutoHideDelay, &DockState::hotkeyAutoHideTimerFired);
}

void DockState::hotkeyAutoHideTimerFired() {
    if (!(settings_.hotkeyAutoHideDelay > 0) || isMouseNearDock) return;
    // Goes by id through the dock settings service instead of setting a flag here, so
    // isEffectivelyHidden is not changed by this method itself.
    if (services_.dockSettings) services_.dockSettings->setVisibility(false, id_);
}

void DockState::stopAutohideTimer() {
    // Destroying the timer stops it, but a handler already handed to the main queue still runs and
    // relies on its own checks.
    autohideTimer_.reset();
}

void DockState::stopHoverExpandTimer() {
    hoverExpandTimer_.reset();
}

void DockState::stopHoverCollapseTimer() {
    hoverCollapseTimer_.reset();
}

void DockState::stopHotkeyAutoHideTimer() {
    hotkeyAutoHideTimer_.reset();
}

bool DockState::isEffectivelyHidden() const {
    // Any one reason is enough, and each is cleared separately. The screen check stands last
    // because it may ask the resolver, which is skipped when a flag already decides. Overlap
    // suppression is not counted here.
    return view_.isAutoHidden || view_.isHiddenForFullscreen || isAssignedScreenMissing();
}

}  // namespace wharfside
