/*
 * Places the shelf panel beside its dock and closes it once the pointer has stayed away. show()
 * builds the window on first use, puts a fresh view in it and hands over to watchPointer(), which
 * listens to reported movements and presses or, where there are none, starts a repeating timer.
 * Both ways lead to checkPointer(), where closePending_ makes a first check outside only a warning
 * and a second one the close. close() hides the window and keeps it for the next show().
 */
#include "widgets/shelf/ShelfPanel.h"

#include <QApplication>
#include <QCursor>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "dock/views/DockGlassViews.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"

// The one shelf panel of the program: where it opens beside its dock, and the pointer's watch that
// closes it.
namespace wharfside {

namespace {

// The edges count as inside. With grow 20, a rect from x 100 to 380 takes in x 80 to 400.
bool shelfRectContains(const Rect& rect, Point point, double grow) {
    return point.x >= rect.minX() - grow && point.x <= rect.maxX() + grow && point.y >= rect.minY() - grow &&
           point.y <= rect.maxY() + grow;
}

}  // namespace

ShelfPanelController& ShelfPanelController::shared() {
    // Made at the first call and never deleted, so no destructor touches widgets or timers after
    // the application object is gone.
    static auto* controller = new ShelfPanelController;
    return *controller;
}

Point ShelfPanelController::pointerLocation() const {
    // pointer_ is a plain pointer from the anchor: what it points to must live for as long as the
    // panel shows.
    if (pointer_) return pointer_->location();
    return platform::ScreenGeometry::current().pointerToGlobal(QCursor::pos());
}

void ShelfPanelController::show(ShelfDataSource& source, ShelfKind kind, const Anchor& anchor) {
    // Done once, as the window outlives each close. Connecting again at each show would run
    // checkPointer() twice per timeout, and two checks in a row close the panel with no wait.
    if (!panel_) {
        panel_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::WindowDoesNotAcceptFocus);
        panel_->setAttribute(Qt::WA_ShowWithoutActivating);
        // The panel never becomes the active window; its entries' tooltips show all the same.
        panel_->setAttribute(Qt::WA_AlwaysShowToolTips);
        // Set before the window first shows, as Qt settles its pixel format when creating it; the
        // mask below handles the opaque case.
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        panel_->setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
        panel_->setWindowTitle(QStringLiteral("Shelf"));
        panel_->setFixedSize(kWidth, kHeight);
        new QVBoxLayout(panel_);
        panel_->layout()->setContentsMargins(0, 0, 0, 0);
        poll_.setInterval(kPollMilliseconds);
        connect(&poll_, &QTimer::timeout, this, [this] { checkPointer(); });
        recheck_.setSingleShot(true);
        recheck_.setInterval(kPollMilliseconds);
        connect(&recheck_, &QTimer::timeout, this, [this] { checkPointer(); });
    }
    const auto window = anchor.window.lock();
    const FloatingPanelFrame frame = floatingPanelFrame(
        Size{kWidth, kHeight}, anchor.location,
        anchor.vertical ? DockOrientation::vertical : DockOrientation::horizontal, window.get());
    // A view is bound to one source, kind and arrow offset, so each show makes a new one. Deleting
    // the old one also takes it out of the layout, and must not happen from inside one of its own
    // handlers.
    delete view_;
    view_ = new ShelfPanelView(source, kind, frame.arrowOffset, anchor.applications, panel_);
    panel_->layout()->addWidget(view_);
    // Translucent only where a compositing manager blends it, as the dock's own window tells; a
    // panel opened without a dock keeps what was last known.
    if (const auto* dock = dynamic_cast<const CustomWindow*>(window.get()))
        composited_ = dock->platformWindow().isComposited();
    view_->setComposited(composited_);
    view_->resize(panel_->size());
    // An earlier opaque show may have left a mask on the reused window.
    if (composited_)
        panel_->clearMask();
    else
        panel_->setMask(QRegion(view_->outline().toFillPolygon().toPolygon()));
    // The frame's origin is its lower left corner with y up, while Qt places a window by its top
    // left: an origin at y 100 puts the top at 430.
    panel_->move(
        platform::ScreenGeometry::current().toQPoint(Point{frame.origin.x, frame.origin.y + kHeight}));
    panel_->show();
    panel_->raise();
    isVisible_ = true;
    window_ = anchor.window;
    windowFrame_ = window ? std::optional<Rect>(window->frame()) : std::nullopt;
    pointer_ = anchor.pointer;
    closePending_ = false;
    watchPointer();
}

void ShelfPanelController::watchPointer() {
    movements_.reset();
    presses_.reset();
    poll_.stop();
    recheck_.stop();
    if (pointer_) {
        platform::PointerEvents& events = pointer_->events();
        movements_ =
            events.watchMotion([this](const platform::PointerSample& s) { pointerReported(s.location); });
        presses_ = events.watchPresses([this](std::uint32_t button, const platform::PointerSample& s) {
            if (button == platform::kLeftMouseButton) pointerReported(s.location);
        });
        // Presses alone would not tell that the pointer left, so without movements they are
        // dropped and the timer takes over.
        if (movements_) return;
        presses_.reset();
    }
    poll_.start();
}

void ShelfPanelController::pointerReported(Point location) {
    // Movements and clicks over our own windows (the dock, the panel) leave the panel as it is.
    const QPoint at = platform::ScreenGeometry::current().pixelAt(location);
    if (QApplication::topLevelAt(at) || !isVisible_ || containsKeepOpenPoint(location)) return;
    // Without this each further movement would restart the half second, and a moving pointer would
    // keep the panel open.
    if (recheck_.isActive()) return;
    // Outside now: closed if the pointer is still outside half a second later.
    closePending_ = false;
    // With the flag just cleared, this check can only arm the close. The close itself comes from a
    // timer, so no subscription is dropped inside its own callback.
    checkPointer();
    recheck_.start();
}

void ShelfPanelController::toggle(ShelfDataSource& source, ShelfKind kind, const Anchor& anchor) {
    if (isVisible_)
        close();
    else
        show(source, kind, anchor);
}

void ShelfPanelController::close() {
    if (panel_) panel_->hide();
    isVisible_ = false;
    closePending_ = false;
    poll_.stop();
    recheck_.stop();
    movements_.reset();
    presses_.reset();
}

bool ShelfPanelController::isAnchored(const DockStateWindow* window) const {
    const auto anchored = window_.lock();
    return isVisible_ && panel_ && panel_->isVisible() && anchored && anchored.get() == window;
}

bool ShelfPanelController::containsKeepOpenPoint(Point point) const {
    if (!panel_) return false;
    const Rect panel = platform::ScreenGeometry::current().toGlobal(panel_->frameGeometry());
    if (shelfRectContains(panel, point, 20)) return true;
    const auto window = window_.lock();
    if (!window) return false;
    const Rect dock = window->frame();
    if (shelfRectContains(dock, point, 10)) return true;
    // The gap between the dock and the panel.
    const Rect bridge(std::min(panel.minX() - 20, dock.minX()), std::min(panel.minY() - 20, dock.minY()), 0,
                      0);
    // One box around both: a dock from (0, 0) to (800, 60) and a panel from (100, 80) to (380,
    // 410) give (0, 0) to (800, 430), so (700, 300) keeps the panel open too.
    const double maxX = std::max(panel.maxX() + 20, dock.maxX()),
                 maxY = std::max(panel.maxY() + 20, dock.maxY());
    return shelfRectContains(Rect(bridge.origin, Size{maxX - bridge.origin.x, maxY - bridge.origin.y}), point,
                             0);
}

void ShelfPanelController::checkPointer() {
    // Coming back inside between two checks starts the count anew. When polling, the close follows
    // half a second to a second after the pointer left.
    if (!isVisible_ || containsKeepOpenPoint(pointerLocation())) {
        closePending_ = false;
        return;
    }
    // Outside at two checks half a second apart: closed.
    if (closePending_)
        close();
    else
        closePending_ = true;
}

}  // namespace wharfside
