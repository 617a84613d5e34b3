/*
 * Puts docks back on their screens along two paths. A validation pass resolves each dock's home
 * screen and repositions the dock only when it currently sits on another one. A geometry pass
 * compares a text signature of the target screen with the one last applied to the window, and
 * places the dock again when they differ or when the pass is forced for it. Both paths take the
 * position from the dock's state: the pinned edge in fixed mode, otherwise the remembered fraction
 * or offset. Both record a preferred screen only when the resolution asks for it.
 */
#include "dock/screens/DockPositionValidationService.h"

#include <fmt/format.h>

#include <cmath>

#include "dock/context/DockAppDelegate.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace {

const platform::Log validationLog{"PositionValidation"};

// "0.3", "1", "2.4": the delay as a decimal number.
std::string seconds(double value) {
    return fmt::format("{:g}", value);
}

// Non-finite values are caught before the cast, because converting NaN or infinity to an integer
// is undefined behaviour.
std::string truncated(double value) {
    return std::isfinite(value) ? std::to_string(static_cast<long long>(value)) : "0";
}

// Null covers both the other outcomes and a ScreenResolved that carries no screen, so a non-null
// result can have its screen dereferenced. The pointer refers into `result` and must not outlive
// it.
const ScreenResolved* resolvedWithScreen(const ScreenResolutionResult& result) {
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    return resolved && resolved->screen ? resolved : nullptr;
}

// A dock's offset on a screen from what it remembers: the stored fraction, else the stored offset.
std::optional<Point> rememberedOffset(const DockState& state, const Rect& screenFrame) {
    // The fraction wins because it scales with the screen: {0.5, 0.25} gives {960, 270} on a 1920
    // by 1080 frame and {1280, 360} on 2560 by 1440. The stored offset is returned unscaled, and
    // is empty when nothing is remembered.
    if (state.positionPercentage)
        return Point{state.positionPercentage->x * screenFrame.width(),
                     state.positionPercentage->y * screenFrame.height()};
    return state.positionOnScreen;
}

void commitIfAsked(DockState& state, const ScreenResolutionResult& result) {
    if (const auto* resolved = resolvedWithScreen(result); resolved && resolved->shouldCommitMetadata)
        state.recordPreferredScreen(*resolved->screen);
}

}  // namespace

// reapplyPosition compares this text for equality. A width going from 1919.2 to 1919.8 leaves it
// unchanged, while a scale going from 1 to 1.25 alters it. The visible frame is part of it, so a
// change in the usable area alone also counts as new geometry.
std::string DockPositionValidationService::screenGeometrySignature(const platform::ScreenInfo& screen) const {
    const std::string id =
        screen.runtimeId.empty() ? context_.screens().enhancedStableID(screen) : screen.runtimeId;
    const Rect& f = screen.frame;
    const Rect& v = screen.visibleFrame;
    const std::string scale = fmt::format("{:.2f}", screen.scaleFactor);
    std::string text = id;
    for (double value : {f.origin.x, f.origin.y, f.size.width, f.size.height, v.origin.x, v.origin.y,
                         v.size.width, v.size.height})
        text += "|" + truncated(value);
    return text + "|" + scale;
}

void DockPositionValidationService::schedulePostLaunchValidation() {
    // One-shot: the flag is set before anything is scheduled, so a second call adds no further
    // passes and no second reveal.
    if (hasScheduled_) return;
    hasScheduled_ = true;
    for (double delay : kPostLaunchDelays)
        context_.scheduler().after(
            delay, [this, delay] { runValidationPass("post-launch " + seconds(delay) + "s"); });
    // The docks are revealed once the last pass is through.
    context_.scheduler().after(kPostLaunchDelays[3] + 0.05, [this] {
        // Fires at 2.4 + 0.05 = 2.45 s. The delegate is looked up then, not when the task is
        // scheduled.
        if (auto* delegate = context_.delegate) delegate->performPostDeferredReveal();
    });
}

std::optional<platform::ScreenInfo> DockPositionValidationService::currentScreen(
    const CustomWindow& window) const {
    // Where the window's frame lies decides first; the screen the window itself reports is only
    // the fallback.
    if (auto screen = context_.screens().bestMatching(window.frame())) return screen;
    return window.screen();
}

void DockPositionValidationService::runValidationPass(const std::string& reason) {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        const auto current = currentScreen(*window);
        const auto result =
            window->dockState().resolveScreen(DockScreens::forResolvingHome(window->dockState(), current),
                                              ScreenResolutionContext::positionValidation);
        const auto* resolved = resolvedWithScreen(result);
        // Without a resolved home screen the dock stays where it is.
        if (!resolved) continue;
        // No current screen counts as the empty id, so a dock lying on no matching screen is still
        // moved when its home screen has a runtime id.
        const std::string here = current ? current->runtimeId : std::string();
        if (here != resolved->screen->runtimeId) repositionDock(*window, *resolved->screen, result, reason);
    }
}

void DockPositionValidationService::repositionDock(CustomWindow& window, const platform::ScreenInfo& screen,
                                                   const ScreenResolutionResult& resolution,
                                                   const std::string& reason) {
    DockState& state = window.dockState();
    const Rect& f = screen.frame;
    Point offset{f.width() / 2, f.height() / 2};
    std::optional<Point> origin;
    if (state.mode() == DockMode::fixed && state.pinnedEdge()) {
        if (const auto result = DockPositionCalculator::calculatePosition(
                context_, DockPositionRequest::fixed(state, screen), window.frame())) {
            origin = result->origin;
            // The calculator's origin is global while the stored offset is relative to the screen:
            // {2000, 100} on a screen starting at {1920, 0} is stored as {80, 100}.
            offset = {result->origin.x - f.origin.x, result->origin.y - f.origin.y};
            if (result->noRoomOnEdge) context_.lifecycle().floatOffEdge(window, *origin, screen);
        }
    } else if (const auto remembered = rememberedOffset(state, f)) {
        offset = *remembered;
    }
    if (!origin) origin = Point{f.origin.x + offset.x, f.origin.y + offset.y};
    window.applyDockOrigin(*origin, screen);
    // A screen without a runtime id clears the field, so the state does not go on naming the
    // screen the dock has left.
    state.screenId = screen.runtimeId.empty() ? std::nullopt : std::optional(screen.runtimeId);
    state.positionOnScreen = offset;
    commitIfAsked(state, resolution);
    validationLog.info(fmt::format("Repositioned dock {} to {} ({})", state.id().toString(),
                                   context_.screens().uniqueName(screen), reason));
}

// On the main thread the pass has run by the time this returns; from another thread it is only
// queued. The queued call holds its own copy of `reason`, since the caller's string may be gone by
// then.
void DockPositionValidationService::requestGeometryPass(const std::string& reason, bool force) {
    if (platform::MainQueue::isMainThread()) {
        performGeometryPass(reason, force);
        return;
    }
    platform::MainQueue::async([this, reason, force] { performGeometryPass(reason, force); });
}

void DockPositionValidationService::performGeometryPass(const std::string& reason, bool force) {
    // Repeats left from an earlier request are cancelled, so requests in quick succession do not
    // pile up.
    for (auto& pending : pendingGeometryPasses_) pending.cancel();
    pendingGeometryPasses_.clear();
    const auto applied = geometryPass(reason, force ? Scope::all() : Scope::none());
    // The first pass stores the new signature, so an unforced repeat would skip the docks it has
    // just moved. An unforced request therefore forces exactly those docks in its repeats, while
    // the others are still checked by signature. A forced request forces every dock again.
    Scope followUp = Scope::all();
    if (!force) {
        if (applied.empty()) return;
        followUp = Scope{false, applied};
    }
    for (double delay : kFollowUpDelays) {
        const std::string label = reason + " +" + seconds(delay) + "s";
        pendingGeometryPasses_.push_back(
            context_.scheduler().schedule(delay, [this, label, followUp] { geometryPass(label, followUp); }));
    }
}

std::size_t DockPositionValidationService::pendingGeometryPassCount() const {
    std::size_t count = 0;
    // Tasks that have run stay in the vector until the next request clears it, so its size alone
    // would count too many.
    for (const auto& pending : pendingGeometryPasses_)
        if (pending.isPending()) ++count;
    return count;
}

std::set<Uuid> DockPositionValidationService::geometryPass(const std::string& reason, const Scope& scope) {
    std::set<Uuid> applied;
    auto* delegate = context_.delegate;
    if (!delegate) return applied;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        const Uuid id = window->dockState().id();
        const bool force = scope.allForced || scope.forced.count(id) > 0;
        if (reapplyPosition(*window, reason, force)) applied.insert(id);
    }
    // One save request covers the whole pass, and a pass that moved nothing makes none.
    if (!applied.empty()) delegate->scheduleSaveDocks(true);
    return applied;
}

bool DockPositionValidationService::reapplyPosition(CustomWindow& window, const std::string& reason,
                                                    bool force) {
    DockState& state = window.dockState();
    // Docks shown on all screens, their replicas, and docks in the middle of a drag or collapse
    // are left alone even when forced. Their signature is not updated, so a later pass can still
    // pick up the change.
    if (state.showOnAllScreens() || window.isAllScreensReplica || window.isDragging ||
        state.isDraggingWindow() || state.isAnimatingCollapse())
        return false;
    const auto current = currentScreen(window);
    const auto result = state.resolveScreen(DockScreens::forResolvingHome(state, current),
                                            ScreenResolutionContext::positionValidation);
    std::optional<platform::ScreenInfo> target;
    if (const auto* resolved = resolvedWithScreen(result)) {
        target = resolved->screen;
    } else if (state.screenAssignments().empty() &&
               (!state.preferredScreenID || state.preferredScreenID->empty())) {
        // A dock with no assignments and no preferred screen is placed again on the screen it
        // occupies. One that names a home which does not resolve is left untouched instead.
        target = current;
        if (!target) return false;
    } else {
        return false;
    }
    const std::string signature = screenGeometrySignature(*target);
    if (!force && window.lastAppliedScreenGeometry == signature) return false;
    if (state.mode() == DockMode::fixed && state.pinnedEdge())
        reapplyFixedPosition(window, *target);
    else
        reapplyFloatingPosition(window, *target);
    // Stored after placing, so the next unforced pass skips this dock until the geometry or the
    // target screen changes.
    window.lastAppliedScreenGeometry = signature;
    if (!target->runtimeId.empty()) state.screenId = target->runtimeId;
    commitIfAsked(state, result);
    validationLog.info(fmt::format("Re-applied position for dock {} on {} ({})", state.id().toString(),
                                   context_.screens().uniqueName(*target), reason));
    return true;
}

void DockPositionValidationService::reapplyFixedPosition(CustomWindow& window,
                                                         const platform::ScreenInfo& screen) {
    DockState& state = window.dockState();
    if (state.isCollapsed() && state.layoutMode() != DockLayoutMode::notch) {
        // A collapsed dock keeps its collapsed size; only its place follows the screen.
        const auto result = DockPositionCalculator::calculatePosition(
            context_, DockPositionRequest::fixed(state, screen), window.frame());
        if (!result) return;
        if (result->noRoomOnEdge) {
            context_.lifecycle().floatOffEdge(window, result->origin, screen);
            return;
        }
        window.applyDockOrigin(result->origin, screen);
        const Rect frame = window.frame();
        // Read back from the window instead of taken from the result, so the stored offset matches
        // the frame the window really has.
        state.positionOnScreen =
            Point{frame.minX() - screen.frame.minX(), frame.minY() - screen.frame.minY()};
        return;
    }
    context_.lifecycle().applyLayout(window, false);
}

void DockPositionValidationService::reapplyFloatingPosition(CustomWindow& window,
                                                            const platform::ScreenInfo& screen) {
    DockState& state = window.dockState();
    const Rect& f = screen.frame;
    const Rect before = window.frame();
    // With nothing remembered the dock is centred: a 400 by 100 dock on a 1920 by 1080 screen gets
    // {760, 490}.
    const Point offset = rememberedOffset(state, f).value_or(
        Point{(f.width() - before.width()) / 2, (f.height() - before.height()) / 2});
    window.applyDockOrigin({f.origin.x + offset.x, f.origin.y + offset.y}, screen);
    const Rect after = window.frame();
    state.positionOnScreen = Point{after.minX() - f.origin.x, after.minY() - f.origin.y};
    // Fills in a missing fraction only, never replacing one already stored: an x offset of 480 on
    // a width of 1920 becomes 0.25. The lower bound of 1 avoids a division by zero on an empty
    // frame.
    if (state.mode() == DockMode::floating && !state.positionPercentage)
        state.positionPercentage = Point{state.positionOnScreen->x / std::max(f.width(), 1.0),
                                         state.positionOnScreen->y / std::max(f.height(), 1.0)};
}

}  // namespace wharfside
