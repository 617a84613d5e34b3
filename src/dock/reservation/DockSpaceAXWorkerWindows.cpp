// The reservation worker's observers of other applications and its adjustment pass.
#include <algorithm>

#include "dock/reservation/DockSpaceAXWorker.h"
#include "dock/reservation/DockSpaceReservationService.h"
#include "dock/screens/DockScreens.h"
#include "model/PerformanceDiagnostics.h"

namespace wharfside {

namespace {

constexpr const char* kDockSpaceCategory = "DockSpace";

using platform::WindowObserver;

}  // namespace

// MARK: observers

void DockSpaceAXWorker::ensureObserver(int pid) {
    // A process already observed still has its windows listed again, which picks up those opened
    // since the last call.
    if (observedPIDs_.contains(pid)) {
        PerformanceDiagnostics::logAXObserverEvent("axObserver.reused", pid, kDockSpaceCategory);
        registerWindowNotifications(pid);
        return;
    }
    // A process that cannot be observed now is tried again at the next sync.
    if (!c_.observer.createObserver(pid)) return;
    // Must come before the window registration below, which turns away processes missing from this
    // set.
    observedPIDs_.insert(pid);
    PerformanceDiagnostics::logAXObserverCreated(pid, static_cast<std::int64_t>(observedPIDs_.size()),
                                                 kDockSpaceCategory);
    DockSpaceReservationService::logReservationEvent(
        "reservation.axObserver", "pid=" + std::to_string(pid) + " result=created totalObservers=" +
                                      std::to_string(observedPIDs_.size()));
    for (const char* name : WindowObserver::applicationNotifications) {
        // Window 0 marks a registration for the application as a whole.
        AXNotificationRegistrationKey key{pid, 0, name};
        if (registrations_.contains(key)) {
            PerformanceDiagnostics::logAXNotificationRegistrationSkipped(pid, name, kDockSpaceCategory);
            continue;
        }
        if (WindowObserver::registered(c_.observer.addNotification(pid, 0, name)))
            registrations_.insert(std::move(key));
    }
    registerWindowNotifications(pid);
}

// Brings the registrations in line with the windows the process has now: new windows are added,
// known ones skipped, vanished ones forgotten. It can be repeated at will, because an existing key
// is not registered twice.
void DockSpaceAXWorker::registerWindowNotifications(int pid) {
    if (!observedPIDs_.contains(pid)) {
        PerformanceDiagnostics::logAXObserverEvent("axWindowNotifications.missingObserver", pid,
                                                   kDockSpaceCategory);
        return;
    }
    const bool diagnostics = PerformanceDiagnostics::isEnabled();
    const double start = diagnostics ? now() : 0;
    const auto windows = c_.reader.windows(pid);
    // No list is not the same as an empty list: here the registrations stay as they are, while an
    // empty list goes on and drops all window registrations of the process.
    if (!windows) {
        PerformanceDiagnostics::logAXObserverEvent("axWindowNotifications.noWindows", pid,
                                                   kDockSpaceCategory);
        return;
    }
    int attempts = 0;
    int skipped = 0;
    std::set<platform::WindowHandle> seen;
    for (const auto window : *windows) {
        seen.insert(window);
        for (const char* name : WindowObserver::windowNotifications) {
            AXNotificationRegistrationKey key{pid, window, name};
            if (registrations_.contains(key)) {
                ++skipped;
                PerformanceDiagnostics::logAXNotificationRegistrationSkipped(pid, name, kDockSpaceCategory);
                continue;
            }
            ++attempts;
            // Only accepted registrations are remembered, so a refused one is tried again the next
            // time the windows are listed.
            if (WindowObserver::registered(c_.observer.addNotification(pid, window, name)))
                registrations_.insert(std::move(key));
        }
        // Gives `resizeExceedsTolerance` a size to compare with when the window is next resized.
        recordObservedFrame({pid, window});
    }
    // Windows that went away take their registrations with them.
    registrations_.removeIf([&](const AXNotificationRegistrationKey& key) {
        return key.pid == pid && key.isWindow() && !seen.contains(key.window);
    });
    if (diagnostics)
        PerformanceDiagnostics::recordDuration(
            "axWindowNotifications.register", kDockSpaceCategory, 10, now() - start, [&] {
                return "pid=" + std::to_string(pid) + " windows=" + std::to_string(windows->size()) +
                       " notificationAttempts=" + std::to_string(attempts) +
                       " skippedRegistrations=" + std::to_string(skipped) +
                       " registeredNotifications=" + std::to_string(registrations_.count());
            });
}

void DockSpaceAXWorker::syncObservers(const std::set<int>& runningPIDs) {
    // Windows that name no process belong to no running application, and are watched all the same.
    const auto observed = observedPIDs_;
    // Walks a copy, because `removeObserver` erases from `observedPIDs_`.
    for (const int pid : observed)
        if (!runningPIDs.contains(pid) && pid != platform::kWindowsWithoutProcess) removeObserver(pid);
    for (const int pid : runningPIDs) ensureObserver(pid);
    ensureObserver(platform::kWindowsWithoutProcess);
}

void DockSpaceAXWorker::removeObserver(int pid) {
    // Does nothing for a process that isn't observed, so callers need not check first.
    if (!observedPIDs_.erase(pid)) return;
    c_.observer.removeObserver(pid);
    // Keys left behind would make a later observer for the same process skip these notifications
    // as already registered.
    registrations_.removeIf([&](const AXNotificationRegistrationKey& key) { return key.pid == pid; });
    std::erase_if(lastObservedFrameByWindowID_, [&](const auto& entry) { return entry.first.pid == pid; });
}

void DockSpaceAXWorker::removeAllObservers() {
    const auto observed = observedPIDs_;
    // `observed` is a copy for the same reason as in `syncObservers`: each call shrinks the set.
    for (const int pid : observed) removeObserver(pid);
    registrations_.removeAll();
}

// Turns a notification into a request for the process it came from. The kind of event decides
// whether windows are registered, a frame is noted or forgotten, and a pass is queued after the
// debounce delay.
void DockSpaceAXWorker::handleNotification(const std::string& name,
                                           const platform::ObservedElement& element) {
    const int pid = element.pid;
    // Without a snapshot, the latest accepted revision lets the request through `queueAdjustment`,
    // but a pass does nothing until a snapshot is there.
    const std::int64_t revision = latestSnapshot_ ? latestSnapshot_->revision : state_.latestRevision;
    const DockSpaceAXAdjustmentRequest request{revision, false, {pid}};
    const bool activeOnDrag = latestSnapshot_ && latestSnapshot_->activeOnDrag;
    const DockSpaceAXWindowIdentifier identifier{pid, static_cast<std::int64_t>(element.window)};
    if (name == WindowObserver::windowCreated || name == WindowObserver::focusedWindowChanged ||
        name == WindowObserver::mainWindowChanged) {
        // A new window has no registrations yet, so its later moves and resizes would go unnoticed
        // without this call.
        registerWindowNotifications(pid);
        queueAdjustment(request, adjustmentDebounce_);
        // Asks for a second look later, on top of the debounced pass.
        scheduleStabilization(request);
    } else if (name == WindowObserver::windowDeminiaturized) {
        recordObservedFrame(element);
        queueAdjustment(request, adjustmentDebounce_);
    } else if (name == WindowObserver::windowMiniaturized || name == WindowObserver::elementDestroyed) {
        // With the frame forgotten, the window's next resize counts as a first sighting and is
        // only noted.
        lastObservedFrameByWindowID_.erase(identifier);
        if (name == WindowObserver::elementDestroyed)
            registrations_.removeIf([&](const AXNotificationRegistrationKey& key) {
                return key.pid == pid && key.isWindow() && key.window == element.window;
            });
    } else if (name == WindowObserver::windowMoved || name == WindowObserver::moved) {
        // Recorded even when no pass follows, so that later resizes are compared with an
        // up-to-date frame.
        recordObservedFrame(element);
        if (activeOnDrag) queueAdjustment(request, adjustmentDebounce_);
    } else if (name == WindowObserver::windowResized || name == WindowObserver::resized) {
        // With `activeOnDrag` any resize queues a pass. Otherwise only growth beyond the tolerance
        // does, and `resizeExceedsTolerance` records the new frame itself.
        if (activeOnDrag) {
            recordObservedFrame(element);
            queueAdjustment(request, adjustmentDebounce_);
        } else if (resizeExceedsTolerance(element)) {
            queueAdjustment(request, adjustmentDebounce_);
        }
    }
}

void DockSpaceAXWorker::recordObservedFrame(const platform::ObservedElement& element) {
    if (!latestSnapshot_) return;
    const auto frame =
        platform::readFrame(c_.reader, element.window, latestSnapshot_->coordinateReferenceMaxY);
    // A frame that can't be read leaves the previous entry in place.
    if (!frame) return;
    lastObservedFrameByWindowID_[{element.pid, static_cast<std::int64_t>(element.window)}] = *frame;
}

// Compares the window with its last recorded frame and records the new one. With a tolerance of 2,
// going from 800x600 to 790x620 gives max(-10, 20) = 20, which exceeds it; shrinking in both
// directions never does.
bool DockSpaceAXWorker::resizeExceedsTolerance(const platform::ObservedElement& element) {
    if (!latestSnapshot_) return false;
    const auto frame =
        platform::readFrame(c_.reader, element.window, latestSnapshot_->coordinateReferenceMaxY);
    if (!frame) return false;
    const DockSpaceAXWindowIdentifier identifier{element.pid, static_cast<std::int64_t>(element.window)};
    const auto found = lastObservedFrameByWindowID_.find(identifier);
    const std::optional<Rect> previous =
        found == lastObservedFrameByWindowID_.end() ? std::nullopt : std::optional(found->second);
    // Stored before the early return below, so that a first sighting becomes the base for the next
    // comparison.
    lastObservedFrameByWindowID_[identifier] = *frame;
    // Only growth can push a window into a strip; a window seen for the first time is only noted.
    if (!previous) return false;
    return std::max(frame->width() - previous->width(), frame->height() - previous->height()) >
           frameTolerance_;
}

// MARK: the adjustment pass

bool DockSpaceAXWorker::needsAdjustment(const Rect& frame, const ScreenReservation& reservation) const {
    // A window too large for the available area needs work wherever it lies. With 1000 available
    // and a tolerance of 2, a width of 1001 passes this test and 1003 does not. Any other window
    // needs work only if it meets a reserved band.
    const Rect& available = reservation.availableFrame;
    if (frame.width() > available.width() + frameTolerance_ ||
        frame.height() > available.height() + frameTolerance_)
        return true;
    return std::any_of(reservation.reservedBands.begin(), reservation.reservedBands.end(),
                       [&](const Rect& band) { return intersects(frame, band); });
}

// Shrinks the window to the available size if necessary, then moves it off the reserved edges.
// With a visible area of 0..1000 by 0..800, 80 reserved at the bottom and a tolerance of 2, a
// 500x400 window at (100, 40) has 40 < 82, so it goes to (100, 80) with its size kept.
Rect DockSpaceAXWorker::targetFrame(const Rect& frame, const ScreenReservation& reservation) const {
    const ScreenInsets& insets = reservation.insets;
    const Rect& v = reservation.visibleFrame;
    const Rect& a = reservation.availableFrame;
    const double t = frameTolerance_;
    // The size never grows. The capped values are used from here on, so the right and top tests
    // judge the window as it will be, not as it was.
    const double w = std::min(frame.width(), a.width());
    const double h = std::min(frame.height(), a.height());
    // An edge counts only if it has an inset. A window within the tolerance of that edge is also
    // aligned to it exactly.
    const bool left = insets.left > 0 && frame.minX() < a.minX() + t;
    const bool right = insets.right > 0 && frame.minX() + w > a.maxX() - t;
    const bool bottom = insets.bottom > 0 && frame.minY() < a.minY() + t;
    const bool top = insets.top > 0 && frame.minY() + h > a.maxY() - t;
    // Left wins over right and bottom over top when both apply.
    double x = left ? a.minX() : right ? a.maxX() - w : frame.minX();
    double y = bottom ? a.minY() : top ? a.maxY() - h : frame.minY();
    // An axis without insets is limited by the visible frame; one with an inset on either side is
    // limited by the available frame.
    const Rect& horizontal = insets.left > 0 || insets.right > 0 ? a : v;
    const Rect& vertical = insets.top > 0 || insets.bottom > 0 ? a : v;
    // The far limit is applied last. Since the width is at most the available width, both limits
    // can be met inside the available frame.
    x = std::min(std::max(x, horizontal.minX()), horizontal.maxX() - w);
    y = std::min(std::max(y, vertical.minY()), vertical.maxY() - h);
    return Rect(x, y, w, h);
}

bool DockSpaceAXWorker::framesMatch(const Rect& a, const Rect& b, std::optional<Size> increment) const {
    const auto near = [this](double u, double v) { return std::abs(u - v) <= frameTolerance_; };
    if (near(a.minX(), b.minX()) && near(a.minY(), b.minY()) && near(a.width(), b.width()) &&
        near(a.height(), b.height()))
        return true;
    // A window that sizes itself in steps (a terminal's character cells) takes the step next to
    // the size it was given, under its top-left corner, which is where it was put: that is the
    // target met, or every pass would write it again.
    if (!increment) return false;
    // Accepts a difference smaller than a full step: with a step of 16 and a tolerance of 2, up to
    // 14 matches and 16 does not. For a step of 3, the tolerance of 2 is the larger value and
    // decides.
    const auto withinStep = [this](double u, double v, double step) {
        return std::abs(u - v) <= std::max(frameTolerance_, step - frameTolerance_);
    };
    // With y pointing up, the top edge is `maxY`, so a shorter window still matches when its top
    // stays in place.
    return near(a.minX(), b.minX()) && near(a.maxY(), b.maxY()) &&
           withinStep(a.width(), b.width(), increment->width) &&
           withinStep(a.height(), b.height(), increment->height);
}

// Picks processes from the on-screen window list alone. It is only a preselection: `adjustWindow`
// reads each window's state, type and frame again before anything is written.
std::set<int> DockSpaceAXWorker::fullScanCandidatePIDs(const std::vector<ScreenReservation>& reservations,
                                                       double coordinateReferenceMaxY) const {
    std::set<int> candidates;
    const auto windows = c_.windowList.onScreenWindows();
    // Without a window list there are no candidates, so a full pass then changes nothing.
    if (!windows) return candidates;
    for (const auto& window : *windows) {
        // Windows that name no process are candidates too, read together as the windows of none.
        const int owner = window.pid.value_or(platform::kWindowsWithoutProcess);
        if (owner == c_.ownPid) continue;
        // A window with no alpha value stays in; one that has a value needs it above zero.
        if (window.layer != 0 || (window.alpha && !(*window.alpha > 0))) continue;
        if (!window.topLeftFrame) continue;
        const Rect frame = platform::frameFromTopLeft(*window.topLeftFrame, coordinateReferenceMaxY);
        // Written as a negated test so that a frame with a NaN size is left out as well.
        if (!(frame.width() > 1.0 && frame.height() > 1.0)) continue;
        const auto reservation = reservationWithLargestOverlap(frame, reservations);
        if (reservation && needsAdjustment(frame, *reservation)) candidates.insert(owner);
    }
    return candidates;
}

// Takes the pending request, goes through its processes and windows, and stops early once the
// snapshot's revision is out of date. It returns without taking the request when there is no
// snapshot or a pass is already running.
void DockSpaceAXWorker::performAdjustmentPass() {
    const double start = now();
    if (!latestSnapshot_ || state_.isAdjusting || !state_.pendingAdjustment) return;
    // Taken out before the work begins, so a request queued during the pass starts a new pending
    // entry instead of being lost at the end.
    const auto request = *std::exchange(state_.pendingAdjustment, std::nullopt);
    if (request.revision < state_.latestRevision) return;
    state_.isAdjusting = true;
    // Nothing else runs on this thread until the pass ends, so the snapshot stays as it is.
    const DockSpaceReservationSnapshot snapshot = *latestSnapshot_;
    // The checks below use the snapshot's revision, not the request's, because the reservations
    // applied are the snapshot's.
    const std::int64_t revision = snapshot.revision;
    const auto candidates =
        request.fullScan ? fullScanCandidatePIDs(snapshot.reservations, snapshot.coordinateReferenceMaxY)
                         : request.affectedPIDs;
    int adjusted = 0;
    for (const int pid : candidates) {
        // Leaves the loop instead of returning, so that the code after it still clears
        // `isAdjusting`; left set, it would block later passes.
        if (!isRevisionCurrent(revision)) break;
        const auto windows = c_.reader.windows(pid);
        if (!windows || windows->empty()) continue;
        bool wrote = false;
        for (const auto window : *windows) {
            if (!isRevisionCurrent(revision)) break;
            // The call stands left of `||`, so it runs for each window even after an earlier one
            // was written.
            wrote = adjustWindow(window, pid, revision, snapshot.reservations,
                                 snapshot.coordinateReferenceMaxY) ||
                    wrote;
        }
        // Counts processes, not windows. If it stays at zero, no further stabilisation is
        // scheduled, which ends the chain of follow-up passes once the windows are in place.
        if (wrote) ++adjusted;
    }
    DockSpaceReservationService::logReservationEvent(
        "reservation.scan",
        "revision=" + std::to_string(revision) + " kind=" + (request.fullScan ? "full" : "targeted") +
            " candidates=" + std::to_string(candidates.size()) + " adjustedPIDs=" + std::to_string(adjusted) +
            " durationMs=" + std::to_string(static_cast<std::int64_t>((now() - start) * 1000)));
    state_.isAdjusting = false;
    // The flag alone isn't enough, since there must still be a request to work on.
    const bool anotherPass = state_.needsAnotherPass && state_.pendingAdjustment;
    state_.needsAnotherPass = false;
    // Windows settle after a move (the window manager may adjust them): look again a little later.
    if (adjusted > 0 && isRevisionCurrent(revision)) scheduleStabilization({revision, true, {}});
    if (anotherPass) armAdjustmentTimer(0);
}

bool DockSpaceAXWorker::adjustWindow(platform::WindowHandle window, int pid, std::int64_t revision,
                                     const std::vector<ScreenReservation>& reservations,
                                     double coordinateReferenceMaxY) {
    // What cannot be read does not exclude the window.
    if (const auto state = c_.reader.state(window); state && (state->minimized || state->fullscreen))
        return false;
    // Standard windows and dialogs only: utility windows, toolbars, menus and the like stay put.
    if (const auto type = c_.reader.type(window);
        type && *type != platform::WindowType::normal && *type != platform::WindowType::dialog)
        return false;
    // Read afresh, as the window may have moved since the scan or the notification.
    const auto frame = platform::readFrame(c_.reader, window, coordinateReferenceMaxY);
    if (!frame) return false;
    const auto reservation = reservationWithLargestOverlap(*frame, reservations);
    if (!reservation || !needsAdjustment(*frame, *reservation)) return false;
    const Rect target = targetFrame(*frame, *reservation);
    // A window already at its target isn't written, even if `needsAdjustment` still holds. That
    // can happen when it sizes itself in steps and remains slightly too large.
    if (framesMatch(*frame, target, c_.reader.sizeIncrement(window))) return false;
    // Reading the window takes time, so the revision is checked once more before writing.
    if (!isRevisionCurrent(revision)) return false;
    writeFrame(window, target, revision, coordinateReferenceMaxY);
    DockSpaceReservationService::logReservationEvent(
        "reservation.axWrite",
        "revision=" + std::to_string(revision) + " pid=" + std::to_string(pid) + " result=attempted");
    // Reports the attempt, not its success. The pass counts it and schedules another look, which
    // reads the real frame.
    return true;
}

void DockSpaceAXWorker::writeFrame(platform::WindowHandle window, const Rect& target, std::int64_t revision,
                                   double coordinateReferenceMaxY) {
    if (!isRevisionCurrent(revision)) return;
    // Size first: a window moved first could be pushed back by its old size.
    c_.mover.setFrameSize(window, target.size);
    // Converts from y up to y down: with a reference of 1080, a target from y 80 to 480 has its
    // top at 1080 - 480 = 600.
    const Point topLeft{target.minX(), coordinateReferenceMaxY - target.maxY()};
    // If a newer revision came in after the size was written, the old position is not written.
    if (!isRevisionCurrent(revision)) return;
    c_.mover.setFrameTopLeft(window, topLeft);
}

}  // namespace wharfside
