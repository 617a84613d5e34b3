/*
 * Carries a dock to a new placement as a chain of steps: plan, fold if open, fade out, move while
 * transparent, fade in, then complete. Each dock has one session in sessions_, which owns it;
 * scheduled work and callbacks hold it weakly, so erasing the entry also cancels what is pending.
 * Steps call proceeds first and stop when the session is no longer current or its window is gone.
 * A target changed on the way is noticed after the move or after the fade in, and sends the
 * session back to an earlier step.
 */
#include "dock/layout/NotchPositionTransitionCoordinator.h"

#include <fmt/format.h>

#include "dock/motion/DockAnimation.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"

namespace wharfside {

// The mutable state of one dock's transition. The target may be replaced by begin at any time, so
// steps that need a stable value copy it. The step number tells a watchdog whether its step is
// still the running one.
struct NotchPositionTransitionCoordinator::Session {
    Uuid id;
    std::weak_ptr<CustomWindow> dock;
    NotchPlacement target;
    bool unfoldAfter = false;
    long step = 0;
    // The fade under way, kept while it runs.
    std::shared_ptr<DockAnimation> fade;
};

// The checks go in order of precedence, so a dock already in place gets none even when motion is
// reduced. An open dock that idles shown gives fold and unfold both true; an open one that idles
// as a pill is folded and stays so; one already collapsed gets neither.
NotchPositionTransitionPlan NotchPositionTransitionPlan::choose(bool atTarget, bool effectivelyVisible,
                                                                bool reduceMotion, NotchIdleMode idleMode,
                                                                bool isCollapsed) {
    if (atTarget) return {Kind::none, false, false};
    if (!effectivelyVisible || reduceMotion || idleMode == NotchIdleMode::hidden)
        return {Kind::instant, false, false};
    return {Kind::animated, !isCollapsed, idleMode == NotchIdleMode::show && !isCollapsed};
}

std::string_view NotchPositionTransitionPlan::kindName(Kind kind) {
    switch (kind) {
        case Kind::none:
            return "none";
        case Kind::instant:
            return "instant";
        case Kind::animated:
            return "animated";
    }
    return "none";
}

// self_ is a lifetime token: callbacks hold it weakly, and it expires with the coordinator, so a
// late callback finds nothing to lock and returns.
NotchPositionTransitionCoordinator::NotchPositionTransitionCoordinator(Collaborators collaborators)
    : c_(std::move(collaborators)), self_(std::make_shared<NotchPositionTransitionCoordinator*>(this)) {}

NotchPositionTransitionCoordinator::~NotchPositionTransitionCoordinator() = default;

void NotchPositionTransitionCoordinator::begin(CustomWindow& window, NotchPlacement target) {
    const Uuid id = window.dockState().id();
    if (const auto found = sessions_.find(id); found != sessions_.end()) {
        if (found->second->dock.lock().get() == &window) {
            // The running transition picks the new target up at its next check.
            found->second->target = target;
            return;
        }
        // Its window went (the dock was closed and opened again): the new window starts afresh, and
        // what the old transition still waits for finds it gone.
        const SessionPtr stale = found->second;
        // The copy matters: finish erases the map entry that found points to, and with it the
        // pointer stored there.
        finish(stale);
    }
    auto session = std::make_shared<Session>();
    session->id = id;
    session->dock = window.weak_from_this();
    session->target = target;
    sessions_[id] = session;
    // Planning goes through the scheduler, so a second begin that arrives before it merely
    // replaces the target and one plan covers both.
    later(0, session, [this](const SessionPtr& s) { plan(s); });
}

void NotchPositionTransitionCoordinator::later(double seconds, const SessionPtr& session,
                                               std::function<void(const SessionPtr&)> work) {
    c_.scheduler.after(seconds,
                       [self = std::weak_ptr(self_), weak = std::weak_ptr(session), work = std::move(work)] {
                           // Holding both locks during the call keeps the session alive even when
                           // the work finishes it and erases its map entry.
                           const auto alive = self.lock();
                           const auto s = weak.lock();
                           if (alive && s) work(s);
                       });
}

// A true result lets the caller dereference dock.lock(). Finishing a superseded session leaves its
// successor alone, because finish erases only a matching entry.
bool NotchPositionTransitionCoordinator::proceeds(const SessionPtr& session) {
    const auto found = sessions_.find(session->id);
    if (found != sessions_.end() && found->second == session && !session->dock.expired()) return true;
    finish(session);
    return false;
}

void NotchPositionTransitionCoordinator::plan(const SessionPtr& session) {
    if (!proceeds(session)) return;
    auto window = session->dock.lock();
    auto& state = window->dockState();
    // Visibility, idle mode and collapse are read now, not when the move was requested. An empty
    // reduceMotion function counts as motion allowed.
    const auto plan = NotchPositionTransitionPlan::choose(
        NotchPlacement::of(state) == session->target, window->isEffectivelyVisible(),
        c_.reduceMotion && c_.reduceMotion(), notchIdleMode(state), state.isCollapsed());
    log_.notice(fmt::format("layout.position.plan dock={} kind={} fold={} unfold={}", session->id.toString(),
                            NotchPositionTransitionPlan::kindName(plan.kind),
                            plan.foldFirst ? "true" : "false", plan.unfoldAfter ? "true" : "false"));
    switch (plan.kind) {
        case NotchPositionTransitionPlan::Kind::none:
            finish(session);
            return;
        case NotchPositionTransitionPlan::Kind::instant:
            applyInstantly(session);
            return;
        case NotchPositionTransitionPlan::Kind::animated:
            break;
    }
    session->unfoldAfter = plan.unfoldAfter;
    state.isRepositioningNotch = true;
    if (!plan.foldFirst) {
        fadeOut(session);
        return;
    }
    // The watchdog covers the 0.45 s fold wait as well; fadeOut replaces it with its own long
    // before the 2 s are up.
    fold(*window);
    armWatchdog(session);
    later(kFoldWait, session, [this](const SessionPtr& s) { fadeOut(s); });
}

void NotchPositionTransitionCoordinator::fold(CustomWindow& window) {
    auto& state = window.dockState();
    if (state.isCollapsed()) return;
    // Hover timers and flags are cleared before the collapse, so a timer started earlier cannot
    // fire into the transition.
    state.stopHoverExpandTimer();
    state.stopHoverCollapseTimer();
    state.isHoverExpanded = false;
    state.isMouseOverCollapsed = false;
    state.setIsCollapsed(true);
    c_.notifications.post(DockNotifications::dockCollapsedStateChanged, &state);
}

void NotchPositionTransitionCoordinator::applyTarget(
    const SessionPtr& session, bool keepCollapsed,
    void (NotchPositionTransitionCoordinator::*arrived)(const SessionPtr&),
    void (NotchPositionTransitionCoordinator::*retarget)(const SessionPtr&)) {
    // Copied because begin may change the session's target during the move. If right was applied
    // and left was chosen meanwhile, the comparison fails and retarget runs. Callers must have
    // passed proceeds, since the window is dereferenced unchecked.
    const NotchPlacement applied = session->target;
    c_.applyPosition(
        *session->dock.lock(), applied, keepCollapsed,
        [self = std::weak_ptr(self_), weak = std::weak_ptr(session), applied, arrived, retarget] {
            const auto alive = self.lock();
            const auto s = weak.lock();
            if (!alive || !s) return;
            // A target chosen while the move ran is gone to next.
            ((**alive).*(s->target == applied ? arrived : retarget))(s);
        });
}

void NotchPositionTransitionCoordinator::applyInstantly(const SessionPtr& session) {
    if (!proceeds(session)) return;
    // Ends in finish, not complete: this path changed neither the opacity nor the repositioning
    // flag, so there is nothing to restore.
    applyTarget(session, false, &NotchPositionTransitionCoordinator::finish,
                &NotchPositionTransitionCoordinator::applyInstantly);
}

void NotchPositionTransitionCoordinator::fade(const SessionPtr& session, double target,
                                              std::function<void(const SessionPtr&)> then) {
    auto window = session->dock.lock();
    // Starting from the current opacity avoids a jump. From 1 to 0, a progress of 0.25 gives 0.75.
    const double from = window->alphaValue();
    std::weak_ptr<CustomWindow> weakWindow = window;
    session->fade = DockAnimation::start(
        c_.scheduler, kFadeSeconds, DockAnimation::Timing::easeInEaseOut,
        [weakWindow, from, target](double progress) {
            if (auto w = weakWindow.lock()) w->setAlphaValue(from + (target - from) * progress);
        },
        [self = std::weak_ptr(self_), weak = std::weak_ptr(session), weakWindow, target,
         then = std::move(then)] {
            const auto alive = self.lock();
            const auto s = weak.lock();
            const auto w = weakWindow.lock();
            if (!alive || !s || !w) return;
            auto& coordinator = **alive;
            const auto found = coordinator.sessions_.find(s->id);
            if (found == coordinator.sessions_.end()) {
                // No transition any more: the dock is not left faded out.
                w->setAlphaValue(1);
                return;
            }
            // Another session now runs for this dock, so the opacity is left to it.
            if (found->second != s) return;
            w->setAlphaValue(target);
            then(s);
        });
}

void NotchPositionTransitionCoordinator::fadeOut(const SessionPtr& session) {
    if (!proceeds(session)) return;
    armWatchdog(session);
    fade(session, 0, [this](const SessionPtr& s) { moveHidden(s); });
}

void NotchPositionTransitionCoordinator::moveHidden(const SessionPtr& session) {
    if (!proceeds(session)) return;
    armWatchdog(session);
    // A dock folded only for the move is kept collapsed through it, and complete unfolds it later.
    // On a changed target this step runs again while the dock is still transparent.
    applyTarget(session, session->unfoldAfter, &NotchPositionTransitionCoordinator::fadeIn,
                &NotchPositionTransitionCoordinator::moveHidden);
}

void NotchPositionTransitionCoordinator::fadeIn(const SessionPtr& session) {
    if (!proceeds(session)) return;
    armWatchdog(session);
    const NotchPlacement remembered = session->target;
    // A target changed during the fade starts another round from fadeOut, without planning or
    // folding again.
    fade(session, 1, [this, remembered](const SessionPtr& s) {
        if (s->target == remembered)
            complete(s);
        else
            fadeOut(s);
    });
}

void NotchPositionTransitionCoordinator::armWatchdog(const SessionPtr& session) {
    // Each arming outdates the one before. With a fold, the steps are numbered 1 for the fold, 2
    // for fading out, 3 for the move and 4 for fading in; the timer of step 2 finds 3 and does
    // nothing.
    const long step = ++session->step;
    later(kWatchdogSeconds, session, [this, step](const SessionPtr& s) {
        const auto found = sessions_.find(s->id);
        if (s->step != step || found == sessions_.end() || found->second != s) return;
        log_.error(fmt::format("layout.position.watchdog dock={} step={}", s->id.toString(), step));
        complete(s);
    });
}

void NotchPositionTransitionCoordinator::finish(const SessionPtr& session) {
    // Raising the step disarms the pending watchdog even if something still holds the session.
    ++session->step;
    const auto found = sessions_.find(session->id);
    if (found != sessions_.end() && found->second == session) sessions_.erase(found);
}

void NotchPositionTransitionCoordinator::complete(const SessionPtr& session) {
    const auto found = sessions_.find(session->id);
    // Read before finish erases the entry. A superseded session must not touch the window below.
    const bool current = found != sessions_.end() && found->second == session;
    // Must precede the interrupt: a fade callback that runs then finds no session, and so does not
    // start the next step.
    finish(session);
    // A fade still under way (the watchdog's case) ends here and leaves the dock shown.
    if (auto fade = std::move(session->fade)) fade->interrupt();
    const auto window = session->dock.lock();
    if (!current || !window) return;
    window->setAlphaValue(1);
    auto& state = window->dockState();
    state.isRepositioningNotch = false;
    // The mode is read again because it may have changed on the way: a dock switched from show to
    // pill meanwhile stays folded.
    if (session->unfoldAfter && notchIdleMode(state) == NotchIdleMode::show && state.isCollapsed()) {
        state.setIsCollapsed(false);
        c_.notifications.post(DockNotifications::dockCollapsedStateChanged, &state);
    }
}

}  // namespace wharfside
