/*
 * Decides whether a dock is covered and moves its opacity to match. New window frames, a change of
 * the dock's own frame, a hotkey reveal and the clear timer lead to evaluate(), which feeds the
 * decision and starts a fade when the outcome flips. The fade is a chain of one-shot ticks ending
 * in applyOpacity(). Timer and signal callbacks hold a weak pointer to self_, so one that fires
 * after destruction does nothing.
 */
#include "dock/overlap/DockWindowOverlapController.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "dock/motion/AutohideBehaviorController.h"
#include "dock/overlap/DockWindowOverlapMonitor.h"
#include "dock/views/MenuEntries.h"
#include "dock/window/CustomWindow.h"

namespace wharfside {

namespace {

// A shared area of more than zero: windows that only touch an edge do not count.
bool overlaps(const Rect& a, const Rect& b) {
    // Each extent is the smaller far edge minus the larger near edge, so a gap comes out negative.
    // Spans 0 to 100 and 100 to 200 give 100 - 100 = 0, which is no overlap.
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0;
}

}  // namespace

DockWindowOverlapController::DockWindowOverlapController(CustomWindow& window, Collaborators collaborators)
    : window_(window),
      c_(std::move(collaborators)),
      self_(std::make_shared<DockWindowOverlapController*>(this)) {
    frameConnection_ = QObject::connect(&window_, &CustomWindow::frameChanged, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) (*self)->evaluate();
    });
    // Registering comes last because it asks for a scan, whose result calls back into this object.
    c_.monitor.registerController(*this);
}

// The monitor is held by reference and called from stop(), so it must outlive the controller.
DockWindowOverlapController::~DockWindowOverlapController() {
    stop();
}

void DockWindowOverlapController::stop() {
    if (stopped_) return;
    stopped_ = true;
    clearTimer_.cancel();
    animationTimer_.cancel();
    QObject::disconnect(frameConnection_);
    c_.monitor.unregisterController(*this);
}

void DockWindowOverlapController::deliverWindows(std::vector<Rect> windows) {
    windows_ = std::move(windows);
    evaluate();
}

// Example: a frame from y 0 to 100 with content from 20 to 90 below its top edge gives a bottom at
// 100 - 90 = 10 and a height of 70.
Rect DockWindowOverlapController::dockRect() {
    // A dock slid off screen by autohide is judged where it shows.
    const Rect frame = window_.autohideBehaviorController().visibleFrameForShowing();
    Rect content;
    if (decision_.isSuppressed && stableWindowSize_ == frame.size) {
        // While faded out the surface is not measured again unless the window changed size.
        content = stableContentBounds_.value_or(Rect(Point{0, 0}, frame.size));
    } else {
        const auto* canvas = window_.canvasController();
        const auto measured = canvas ? canvas->visibleContentBounds() : std::nullopt;
        content = measured.value_or(Rect(Point{0, 0}, frame.size));
        // The fallback to the whole frame is remembered too, together with the window size it
        // belongs to.
        stableContentBounds_ = content;
        stableWindowSize_ = frame.size;
    }
    // The content is measured from the window's top-left corner.
    return Rect(frame.minX() + content.minX(), frame.maxY() - content.maxY(), content.width(),
                content.height());
}

bool DockWindowOverlapController::isForcedVisible() const {
    const DockState& state = window_.dockState();
    if (state.isDraggingWindow() || state.isReordering() || window_.isDragging) return true;
    // One of this dock's menus is open: its own, an item's or a widget's. Another dock's menu, or
    // the status icon's, leaves this one as it is.
    if (const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        menu && dockOfMenu(*menu) == state.id())
        return true;
    if (QWidget* dock = window_.platformWindow().widget()) {
        for (QObject* child : dock->children())
            if (auto* widget = qobject_cast<QWidget*>(child);
                widget && widget->isWindow() && widget->isVisible() && widget->windowOpacity() > 0)
                return true;
    }
    return c_.isPanelShowing && c_.isPanelShowing(window_);
}

void DockWindowOverlapController::evaluate() {
    if (stopped_) return;
    // Must run before update(): dockRect() reads the suppression of the previous round to choose
    // between measuring and the remembered bounds.
    const Rect dock = dockRect();
    const bool isOverlapping = std::any_of(windows_.begin(), windows_.end(),
                                           [&](const Rect& window) { return overlaps(window, dock); });
    const bool wasSuppressed = decision_.isSuppressed;
    const double now = c_.scheduler.uptime();
    const bool suppressed = decision_.update(isOverlapping, isForcedVisible(), now);
    if (suppressed != wasSuppressed) {
        if (suppressed) {
            if (c_.tooltips) c_.tooltips->hideTooltipFor(window_);
            animateOpacity(0.0);
        } else {
            animateOpacity(1.0);
        }
    }
    // The wait is planned anew on every evaluation. Clear since 10.0 and now 10.1 leave 10.35 -
    // 10.1 = 0.25 s; the floor of 0.001 keeps the delay above zero when the wait is all but over.
    clearTimer_.cancel();
    clearTimer_ = {};
    if (decision_.clearSince) {
        const double delay =
            std::max(*decision_.clearSince + DockWindowOverlapDecision::quietPeriod - now, 0.001);
        clearTimer_ = c_.scheduler.schedule(delay, [weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock()) (*self)->evaluate();
        });
    }
}

// The hold is the configured delay but at least 2 s: 0.5 gives 2, 3 gives 3. No timer marks its
// end; the next evaluate(), for example after a scan, lets a covered dock hide again.
void DockWindowOverlapController::revealForHotkey() {
    const double delay = window_.dockState().hotkeyAutoHideDelay();
    const double hold = delay >= 1.0 && delay > 2.0 ? delay : 2.0;
    decision_.revealUntil = c_.scheduler.uptime() + hold;
    evaluate();
}

// Starts from the present opacity, so a fade reversed halfway turns round without a jump, though
// it still takes the full duration.
void DockWindowOverlapController::animateOpacity(double target) {
    animationTimer_.cancel();
    animationTimer_ = {};
    const double start = opacity_;
    const bool reduceMotion = c_.reduceMotion && c_.reduceMotion();
    const double duration = overlapFadeDuration(target, reduceMotion);
    // The window agrees with the controller before anything moves.
    applyOpacity(opacity_);
    if (start == target || duration <= 0) {
        opacity_ = target;
        applyOpacity(target);
        return;
    }
    const double startTime = c_.scheduler.uptime();
    animationTimer_ = c_.scheduler.schedule(
        animationInterval, [weak = std::weak_ptr(self_), start, target, startTime, duration] {
            if (auto self = weak.lock()) (*self)->animationTick(start, target, startTime, duration);
        });
}

void DockWindowOverlapController::animationTick(double start, double target, double startTime,
                                                double duration) {
    // Progress comes from the clock and not from a count of ticks, so late ticks do not stretch
    // the fade.
    const double elapsed = c_.scheduler.uptime() - startTime;
    opacity_ = overlapFadeValue(start, target, elapsed, duration);
    applyOpacity(opacity_);
    if (elapsed >= duration) {
        animationTimer_ = {};
        return;
    }
    animationTimer_ = c_.scheduler.schedule(
        animationInterval, [weak = std::weak_ptr(self_), start, target, startTime, duration] {
            if (auto self = weak.lock()) (*self)->animationTick(start, target, startTime, duration);
        });
}

void DockWindowOverlapController::applyOpacity(double value) {
    const double previous = window_.overlapOpacity;
    // Stored before the two calls below, so both run with the new value in place.
    window_.overlapOpacity = value;
    window_.applyEffectiveAlpha();
    if (auto* canvas = window_.canvasController()) canvas->overlapOpacityDidChange(previous, value);
}

}  // namespace wharfside
