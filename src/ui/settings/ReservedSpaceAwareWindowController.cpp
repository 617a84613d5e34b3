#include "ReservedSpaceAwareWindowController.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "model/ScreenResolving.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

// The space the window system's frame adds around the window's content, in Qt's pixels.
struct FrameMargins {
    int left = 0, top = 0, width = 0, height = 0;
};

FrameMargins frameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.x() - outer.x(), inner.y() - outer.y(), outer.width() - inner.width(),
            outer.height() - inner.height()};
}

}  // namespace

ReservedSpaceAwareWindowController::ReservedSpaceAwareWindowController(std::unique_ptr<QWidget> window,
                                                                       QObject* parent)
    : WindowController(std::move(window), parent) {}

Rect ReservedSpaceAwareWindowController::fittedFrame(const Rect& frame, const Rect& available, Size minimum) {
    const double minimumWidth = std::max(minimum.width, 1.0);
    const double minimumHeight = std::max(minimum.height, 1.0);
    const double width = std::max(std::min(frame.width(), available.width()), minimumWidth);
    const double height = std::max(std::min(frame.height(), available.height()), minimumHeight);
    const double x = std::min(std::max(frame.minX(), available.minX()), available.maxX() - width);
    const double y = std::min(std::max(frame.minY(), available.minY()), available.maxY() - height);
    return Rect(x, y, width, height);
}

bool ReservedSpaceAwareWindowController::framesMatch(const Rect& a, const Rect& b) {
    return std::abs(a.minX() - b.minX()) <= kFrameTolerance &&
           std::abs(a.minY() - b.minY()) <= kFrameTolerance &&
           std::abs(a.width() - b.width()) <= kFrameTolerance &&
           std::abs(a.height() - b.height()) <= kFrameTolerance;
}

Rect ReservedSpaceAwareWindowController::windowFrame() const {
    return platform::ScreenGeometry::current().toGlobal(window()->frameGeometry());
}

void ReservedSpaceAwareWindowController::constrainWindowToAvailableFrame() {
    if (isApplyingReservedFrame_ || !window() || !space_.screens || !space_.availableFrame) return;
    const Rect frame = windowFrame();
    // The screen the frame lies on most; the screens resolver only comes up empty without screens.
    const auto screen = space_.screens->screenBestMatching(frame);
    if (!screen) return;
    const auto available = space_.availableFrame(*screen);
    if (!available) return;
    const FrameMargins margins = frameMargins(*window());
    const QSize minimum = window()->minimumSize();
    const Rect fitted =
        fittedFrame(frame, *available,
                    Size{double(minimum.width() + margins.width), double(minimum.height() + margins.height)});
    if (framesMatch(frame, fitted)) return;
    applyFrame(fitted);
}

Rect ReservedSpaceAwareWindowController::zoomedFrame(const Rect& proposed) const {
    if (!window() || !space_.screens || !space_.availableFrame) return proposed;
    std::optional<platform::ScreenInfo> screen;
    // The window's own screen first, then the one its frame lies on most.
    if (const QScreen* own = window()->screen()) {
        const Rect ownFrame = platform::ScreenGeometry::current().toGlobal(own->geometry());
        for (const auto& candidate : space_.screens->connectedScreens())
            if (framesMatch(candidate.frame, ownFrame)) screen = candidate;
    }
    if (!screen) screen = space_.screens->screenBestMatching(windowFrame());
    if (!screen) return proposed;
    return space_.availableFrame(*screen).value_or(proposed);
}

void ReservedSpaceAwareWindowController::applyFrame(const Rect& frame) {
    const QRect outer = platform::ScreenGeometry::current().toQRect(frame);
    const FrameMargins margins = frameMargins(*window());
    isApplyingReservedFrame_ = true;
    appliedFrame_ = frame;
    window()->setGeometry(outer.x() + margins.left, outer.y() + margins.top, outer.width() - margins.width,
                          outer.height() - margins.height);
    isApplyingReservedFrame_ = false;
}

bool ReservedSpaceAwareWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window()) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                if (isApplyingReservedFrame_) break;
                if (appliedFrame_ && framesMatch(windowFrame(), *appliedFrame_)) break;
                appliedFrame_.reset();
                constrainWindowToAvailableFrame();
                break;
            case QEvent::WindowStateChange:
                // Maximising fills the free part of the screen: the window leaves the maximised state
                // (which would cover the strips) and takes that frame.
                if (window()->isMaximized() && space_.availableFrame) {
                    QTimer::singleShot(0, this, [this] {
                        if (!window()->isMaximized()) return;
                        const Rect proposed = windowFrame();
                        const Rect zoomed = zoomedFrame(proposed);
                        if (framesMatch(zoomed, proposed)) return;
                        window()->setWindowState(window()->windowState() & ~Qt::WindowMaximized);
                        applyFrame(zoomed);
                    });
                }
                break;
            default:
                break;
        }
    }
    return WindowController::eventFilter(watched, event);
}

}  // namespace wharfside
