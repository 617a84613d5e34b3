/*
 * Drives one tooltip panel shared by all docks. A request hides the old tooltip and starts a
 * timer; when the timer fires it posts `present`, which fills the panel, records the request in
 * `shown_` and lets `place` position it. Hiding is posted through the same scheduler, so shows and
 * hides take effect in the order they were asked for. Scheduled work holds docks and the manager
 * weakly, and does nothing once either has gone.
 */
#include "dock/views/TooltipManager.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockState.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

// Named after the dock's orientation, not the axis: a vertical dock's gap of 12 is measured along
// x.
constexpr double kVerticalGap = 12;
constexpr double kHorizontalGap = 8;
constexpr double kScreenMargin = 10;

}  // namespace

Point tooltipOrigin(const Rect& r, Size tooltip, DockOrientation orientation, const Rect& windowFrame,
                    const std::optional<Rect>& visible) {
    const double w = tooltip.width, h = tooltip.height;
    Point origin;
    if (orientation == DockOrientation::vertical) {
        origin.x = r.maxX() + kVerticalGap;
        // With a 100 wide tooltip, an icon spanning x 10 to 58 puts it at 58 + 12 = 70. On the
        // right half, an icon starting at 1862 puts it at 1862 - 100 - 12 = 1750.
        if (visible && visible->midX() < windowFrame.midX()) origin.x = r.minX() - w - kVerticalGap;
        origin.y = r.midY() - h * 0.5;
    } else {
        origin.y = r.maxY() + kHorizontalGap;
        if (visible && visible->midY() < windowFrame.midY()) origin.y = r.minY() - h - kHorizontalGap;
        origin.x = r.midX() - w * 0.5;
    }
    if (visible) {
        // The lower bound is applied last, so a tooltip too large for the screen keeps its minimum
        // edge inside and overflows at the other. For a visible frame from 0 to 1440 and a width
        // of 100, x stays between 10 and 1330.
        origin.x = std::max(visible->minX() + kScreenMargin,
                            std::min(origin.x, visible->maxX() - w - kScreenMargin));
        origin.y = std::max(visible->minY() + kScreenMargin,
                            std::min(origin.y, visible->maxY() - h - kScreenMargin));
    }
    return origin;
}

TooltipManager::TooltipManager(Collaborators collaborators)
    : c_(std::move(collaborators)), self_(std::make_shared<TooltipManager*>(this)) {
    if (!c_.makePanel)
        c_.makePanel = [](const TooltipView& view) { return std::make_unique<TooltipPanel>(view); };
}

TooltipManager::~TooltipManager() {
    showTimer_.cancel();
    // Expires the weak handles held by work already posted, which then returns without touching
    // the manager.
    self_.reset();
    if (panel_) panel_->orderOut();
}

template <typename F>
std::function<void()> TooltipManager::weakly(F work) {
    // The callback owns only a weak handle, so waiting work neither keeps the manager alive nor
    // reaches it after destruction.
    return [weak = std::weak_ptr(self_), work = std::move(work)]() mutable {
        if (const auto self = weak.lock()) work(**self);
    };
}

bool TooltipManager::isSuppressed(const CustomWindow& window) {
    const DockState& state = window.dockState();
    return window.isOverlapSuppressed() || state.isCollapsed() || state.isAnimatingCollapse();
}

void TooltipManager::cancelPendingShow() {
    showTimer_.cancel();
    showTimer_ = {};
}

void TooltipManager::hideTooltip() {
    cancelPendingShow();
    // Posted, so that a hide asked for after a show takes effect after it.
    c_.scheduler.after(0, weakly([](TooltipManager& self) { self.orderOut(); }));
}

void TooltipManager::hideTooltipFor(const CustomWindow& window) {
    const auto current = currentDockWindow_.lock();
    // Another dock's request to hide leaves the current tooltip alone.
    if (current && current.get() == &window) hideTooltip();
}

void TooltipManager::hideTooltipFor(const QWidget& window) {
    const auto current = currentDockWindow_.lock();
    if (!current) return;
    if (const DockCanvasWindow* canvas = DockCanvasWindow::holding(&window)) {
        if (canvas->dockWindow() == current) hideTooltip();
    } else if (current->platformWindow().widget() == &window) {
        hideTooltip();
    }
}

void TooltipManager::showTooltip(const TooltipRequest& request, CustomWindow& window) {
    // A dock that is faded out, folded or folding keeps whatever shows now.
    if (isSuppressed(window)) return;
    // Must come before the new timer is stored, because it cancels whatever `showTimer_` holds.
    hideTooltip();
    currentDockWindow_ = window.weak_from_this();
    showTimer_ = c_.scheduler.schedule(
        request.delay, weakly([request, target = window.weak_from_this()](TooltipManager& self) {
            const auto dock = target.lock();
            // Checked again because the dock may have gone or faded out during the delay.
            if (!dock || dock->isOverlapSuppressed()) return;
            // Written as a negated test so that a frame with NaN sizes is refused as well as an
            // empty one.
            if (!(request.iconFrame.width() > 0 && request.iconFrame.height() > 0)) return;
            // From here the timer has fired and cancelling it no longer stops the show; a later
            // `hideTooltip` still wins because its own work is posted behind this.
            self.c_.scheduler.after(0, self.weakly([request, target](TooltipManager& manager) {
                if (const auto shown = target.lock()) manager.present(request, shown);
            }));
        }));
}

void TooltipManager::setPendingShow(CustomWindow* window, platform::Scheduler::Task show) {
    showTimer_.cancel();
    showTimer_ = std::move(show);
    // A null window clears the current dock, so `hideTooltipFor` matches nothing until the next
    // request.
    currentDockWindow_ = window ? window->weak_from_this() : std::weak_ptr<CustomWindow>();
}

void TooltipManager::present(const TooltipRequest& request, const std::shared_ptr<CustomWindow>& window) {
    if (window->isOverlapSuppressed()) return;
    const TooltipView view{request.text, request.iconSystemName, request.iconColor};
    if (panel_)
        panel_->update(view);
    else
        panel_ = c_.makePanel(view);
    // Set before `place`, which reads the request and window from here.
    shown_ = Shown{request, window};
    if (!place()) return;
    // Whatever shows then goes, even a newer tooltip.
    if (request.hideAfter)
        c_.scheduler.after(*request.hideAfter, weakly([](TooltipManager& self) { self.orderOut(); }));
}

bool TooltipManager::place() {
    const auto window = shown_ ? shown_->window.lock() : nullptr;
    if (!window || !panel_) return false;
    TooltipRequest& request = shown_->request;
    // The icon as drawn now, not where it stood when the pointer came: a magnified icon moves on
    // with the pose after that.
    if (request.drawnFrame)
        if (const auto frame = request.drawnFrame(); frame && frame->width() > 0 && frame->height() > 0)
            request.iconFrame = *frame;
    const auto screen = window->screen();
    const std::optional<Rect> visible = screen ? std::optional<Rect>(screen->visibleFrame) : std::nullopt;
    const Point origin =
        tooltipOrigin(request.iconFrame, panel_->size(), request.orientation, window->frame(), visible);
    // A dock's panel that is open (a folder's browser, a stack's grid) is read, not covered.
    if (coversDockPanel(Rect(origin, panel_->size()))) {
        orderOut();
        return false;
    }
    panel_->show(origin);
    return true;
}

// Only a changed frame leads to a new placement, so calling this repeatedly for an icon at rest is
// cheap. Requests without `drawnFrame` stay where they were put.
void TooltipManager::iconMoved() {
    if (!shown_ || !shown_->request.drawnFrame) return;
    const Rect before = shown_->request.iconFrame;
    const auto frame = shown_->request.drawnFrame();
    if (!frame || *frame == before) return;
    place();
}

void markDockPanel(QWidget& window) {
    window.setProperty(kDockPanelProperty, true);
}

bool coversDockPanel(const Rect& frame) {
    // Converted to Qt's screen coordinates first, since `frameGeometry` does not use the y-up
    // global ones.
    const QRect shown = platform::ScreenGeometry::current().toQRect(frame);
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* window) {
        return window->isVisible() && window->property(kDockPanelProperty).toBool() &&
               window->frameGeometry().intersects(shown);
    });
}

void TooltipManager::orderOut() {
    // With nothing recorded as shown, `iconMoved` and `place` do nothing. The panel itself is kept
    // for the next tooltip.
    shown_.reset();
    if (panel_) panel_->orderOut();
}

}  // namespace wharfside
