#include "dock/window/DockCanvasController.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "model/DockState.h"
#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"

// The canvas follows the pointer by its windows' events, takes the presses that reach the dock window
// beneath it, and without a compositing manager both windows are shaped to what the canvas paints.
namespace wharfside {

namespace {

// Pixels at least this opaque count as painted when the windows are shaped: fainter ones (the edges
// of anti-aliasing, a plate nearly clear) would be drawn dark without a compositing manager.
constexpr int kPaintedAlpha = 64;

// The painted pixels of an image within `area` (its pixels): runs of painted pixels along each row,
// rows with the same runs joined into one rectangle.
QRegion paintedPixels(const QImage& image, const QRect& area) {
    QRegion painted;
    std::vector<std::pair<int, int>> runs, open;
    int openSince = area.top();
    const auto close = [&](int row) {
        for (const auto& [from, to] : open) painted += QRect(from, openSince, to - from, row - openSince);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        runs.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right();) {
            if (qAlpha(line[x]) < kPaintedAlpha) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= area.right() && qAlpha(line[x]) >= kPaintedAlpha) ++x;
            runs.emplace_back(from, x);
        }
        if (runs == open) continue;
        close(y);
        open = runs;
        openSince = y;
    }
    close(area.bottom() + 1);
    return painted;
}

// The topmost view of a shaped canvas: it draws nothing and takes no input, and as Qt paints a
// window's views from the bottom up, its paint event comes once the others have painted their part
// of a frame, before the frame is shown. It tells what it was painted on.
class CanvasFrameReader final : public QWidget {
  public:
    CanvasFrameReader(QWidget* canvas, std::function<void(const QPaintDevice*)> painted)
        : QWidget(canvas), painted_(std::move(painted)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(canvas->rect());
        raise();
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // The window's own pixels, or a picture of it someone is drawing (a grab).
        QPainter painter(this);
        const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        painter.end();
        painted_(target);
    }

  private:
    std::function<void(const QPaintDevice*)> painted_;
};

bool hasAlphaChannel(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32;
}

}  // namespace

bool DockCanvasController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press on an element is the dock's as much as one on its bar.
            if (canvas_ && watched == canvas_->window().widget()->windowHandle())
                if (const auto window = window_.lock()) window->desktopWidgetPressed();
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            // The event tells where the pointer is and which buttons are down: nothing asks the X
            // server again (a round trip for each move). A move the stage repeats where the pointer
            // was last seen tells nothing.
            if (isPointerRefound(*event)) break;
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            const Qt::MouseButtons down = mouse.buttons();
            const platform::PointerSample sample{
                platform::ScreenGeometry::current().pointerToGlobal(mouse.globalPosition()),
                (down & Qt::LeftButton ? platform::kLeftMouseButton : 0u) |
                    (down & Qt::RightButton ? platform::kRightMouseButton : 0u) |
                    (down & Qt::MiddleButton ? platform::kMiddleMouseButton : 0u)};
            pointerEvents_.withSample(sample, [this] {
                magnification_->trackPointer();
                updateMousePassThrough();
                updatePolling();
            });
            break;
        }
        case QEvent::Paint: {
            // The windows are shaped to what the canvas paints before the frame is shown, so that what
            // it grows into shows in the same frame. The outline is read from the frame's own pixels
            // once its views have painted; where the frame holds what the outline leaves out (snow
            // falling inside the bar), what changed is drawn once more for it, before the paint. A
            // frame of a background effect moves nothing of it.
            const auto window = window_.lock();
            if (!canvas_ || watched != canvas_->window().widget() || !shaped_ || !window ||
                (root_ && root_->isPaintingFrame()))
                break;
            const QRegion changed = static_cast<QPaintEvent*>(event)->region();
            if (takesOutlineFromFrame(*window))
                framePending_ += changed;
            else
                updateShape(changed);
            break;
        }
        case QEvent::Resize:
            if (frameReader_ && canvas_ && watched == canvas_->window().widget())
                frameReader_->setGeometry(canvas_->window().widget()->rect());
            break;
        case QEvent::ChildAdded:
            // It stays the last view painted.
            if (frameReader_ && canvas_ && watched == canvas_->window().widget() &&
                static_cast<QChildEvent*>(event)->child() != frameReader_)
                frameReader_->raise();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool DockCanvasController::contentTakesPointer(Point global) const {
    const auto window = window_.lock();
    if (!window) return false;
    const Rect frame = window->frame();
    const Point q{global.x - frame.minX(), frame.maxY() - global.y};
    if (!contentShape_) return magnification_->containsPointer(q, frame.size);
    return std::any_of(contentShape_->begin(), contentShape_->end(), [&](const Rect& r) {
        return q.x >= r.minX() && q.x < r.maxX() && q.y >= r.minY() && q.y < r.maxY();
    });
}

bool DockCanvasController::takeDockWindowMouseEvent(const QMouseEvent& event) {
    QWidget* target = canvas_ ? canvas_->window().widget() : nullptr;
    QWindow* handle = target ? target->windowHandle() : nullptr;
    if (!handle) return false;
    if (!forwardingPress_) {
        // A press reaches the dock window beneath the canvas only where the canvas let the pointer
        // through: where it shows content, the press came before the crossing that would have had
        // the canvas take the pointer (which may have been handled since). The press tells where
        // the pointer is.
        if (event.type() != QEvent::MouseButtonPress || !canvas_->window().isVisible()) return false;
        const auto window = window_.lock();
        if (!window || window->isOverlapSuppressed() ||
            window->requestedDockAlpha() * window->overlapOpacity < 0.99)
            return false;
        const QPointF at = event.globalPosition();
        if (!contentTakesPointer(platform::ScreenGeometry::current().pointerToGlobal(at))) return false;
        lastPointer_.reset();
        pollPointer();
        canvas_->setIgnoresMouseEvents(false);
        const QPointF local = handle->mapFromGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, at, event.button(), event.buttons(),
                          event.modifiers());
        press.setAccepted(false);
        QCoreApplication::sendEvent(handle, &press);
        if (!press.isAccepted()) {
            // No element there takes it (the bar between icons): it is the dock window's, as before;
            // the canvas hears the press end, so that it holds no half-made click.
            QMouseEvent release(QEvent::MouseButtonRelease, local, at, event.button(), Qt::NoButton,
                                event.modifiers());
            QCoreApplication::sendEvent(handle, &release);
            return false;
        }
        forwardingPress_ = true;
        return true;
    }
    // The dock window keeps the pointer until the buttons are up; what it gets goes on to the canvas.
    QMouseEvent forwarded(event.type(), handle->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                          event.button(), event.buttons(), event.modifiers());
    QCoreApplication::sendEvent(handle, &forwarded);
    if (event.type() == QEvent::MouseButtonRelease && event.buttons() == Qt::NoButton)
        forwardingPress_ = false;
    return true;
}

void DockCanvasController::pointerCrossed(platform::PointerEvents::Crossing crossing) {
    // A crossing is news even where the pointer did not move: a window moved or changed its shape
    // under it.
    if (crossing != platform::PointerEvents::Crossing::moved) lastPointer_.reset();
    pollPointer();
    updatePolling();
}

bool DockCanvasController::wantsPolling() const {
    const auto window = window_.lock();
    if (!window || !window->isVisible() || !canvas_) return false;
    if (probing_ || !pointerEvents_.reportsCrossings()) return true;
    const DockState& state = window->dockState();
    // A press not released yet (another program's drag holds the pointer), or the dock moving under a
    // pointer that may rest. A pointer over the dock, moving or resting, is told by the windows'
    // motion and crossings: the pose it magnifies follows only from where it is.
    return lastButtons_ != 0 || state.isDraggingWindow() || state.isReordering() ||
           state.isAnimatingCollapse();
}

void DockCanvasController::updatePolling() {
    if (!wantsPolling()) {
        poll_.reset();
        return;
    }
    if (poll_) return;
    poll_ = pointerEvents_.poll([this](const platform::PointerSample&) {
        probing_ = false;
        pollPointer();
        updatePolling();
    });
}

void DockCanvasController::setShaped(bool shaped) {
    if (!canvas_) return;
    shaped_ = shaped;
    // Shadows would be drawn black around the bar.
    if (root_) root_->setSurfacesClipped(shaped);
    framePending_ = QRegion();
    framePixels_ = QSize();
    if (shaped) {
        if (!frameReader_)
            frameReader_ = new CanvasFrameReader(
                canvas_->window().widget(), [this](const QPaintDevice* target) { framePainted(target); });
        scheduleShapeUpdate();
        return;
    }
    delete frameReader_.data();
    canvas_->window().setVisibleRegion(std::nullopt);
    if (const auto window = window_.lock()) window->platformWindow().setVisibleRegion(std::nullopt);
}

void DockCanvasController::scheduleShapeUpdate() {
    if (shaped_) runOnceQueued(shapePending_, &DockCanvasController::updateShape);
}

void DockCanvasController::updateShape() {
    outline_ = QImage();
    updateShape(QRegion());
}

void DockCanvasController::updateShape(const QRegion& changed) {
    shapePending_ = false;
    const auto window = window_.lock();
    if (!shaped_ || !window || !canvas_ || !root_) return;
    // The outline is drawn here from now on; read from a frame again, it is read whole.
    framePixels_ = QSize();
    // Faded out by covering windows: with nothing to blend the fade, the windows show nothing at all.
    if (window->overlapOpacity <= 0) {
        ++shapeUpdates_;
        outline_ = QImage();
        canvas_->window().setVisibleRegion(std::vector<Rect>{});
        window->platformWindow().setVisibleRegion(std::vector<Rect>{});
        return;
    }
    // What the canvas shows, drawn once more off screen: its painted pixels are its shape, and the dock
    // window beneath shows only under them (it paints nothing, but keeps taking the pointer there).
    // The picture is kept, and only what changed since is drawn again.
    QWidget* canvasWidget = canvas_->window().widget();
    const double ratio = canvasWidget->devicePixelRatioF();
    const QSize pixels = (QSizeF(root_->size()) * ratio).toSize();
    const QRegion area = changed.translated(-root_->pos()) & root_->rect();
    const bool whole = outline_.size() != pixels || outline_.devicePixelRatio() != ratio;
    // The regions count from the windows' bottom-left corners: a window grown or shrunk in height, or
    // moved against the other, needs them again for the same pixels.
    const QRect dock = dockPixelsInCanvas(*window, ratio);
    const ShapedPlace place{canvasWidget->height(), window->frame().height(), dock};
    const bool moved = place != shapedPlace_;
    if (!whole && area.isEmpty() && !moved) return;
    ++shapeUpdates_;
    QRegion inPixels;
    if (whole) {
        outline_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        outline_.setDevicePixelRatio(ratio);
        outline_.fill(Qt::transparent);
        inPixels = outline_.rect();
    } else {
        for (const QRect& r : area)
            inPixels += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect() &
                        outline_.rect();
        QPainter clear(&outline_);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : area) clear.fillRect(r, Qt::transparent);
    }
    // What moves inside the bar (snow, sparks) is no part of the outline.
    ++outlineRenders_;
    root_->setRenderingOutline(true);
    if (whole)
        root_->render(&outline_, QPoint(), QRegion(), QWidget::DrawChildren);
    else
        root_->render(&outline_, area.boundingRect().topLeft(), area, QWidget::DrawChildren);
    root_->setRenderingOutline(false);
    QRegion painted = whole ? QRegion() : outlinePixels_ - inPixels;
    for (const QRect& r : inPixels) painted += paintedPixels(outline_, r);
    if (!whole && painted == outlinePixels_ && !moved) return;
    applyOutline(std::move(painted), place, ratio);
}

bool DockCanvasController::takesOutlineFromFrame(const CustomWindow& window) const {
    if (!frameReader_ || window.overlapOpacity <= 0) return false;
    const DockState& state = window.dockState();
    if (state.snowEffectEnabled() || state.auroraEffectEnabled() || state.fireworksEffectEnabled())
        return false;
    QBackingStore* store = canvas_->window().widget()->backingStore();
    const QPaintDevice* pixels = store ? store->paintDevice() : nullptr;
    return pixels && pixels->devType() == QInternal::Image &&
           hasAlphaChannel(*static_cast<const QImage*>(pixels));
}

void DockCanvasController::framePainted(const QPaintDevice* target) {
    if (framePending_.isEmpty()) return;
    const auto window = window_.lock();
    if (!shaped_ || !window || !canvas_ || !root_) return;
    QWidget* canvasWidget = canvas_->window().widget();
    QBackingStore* store = canvasWidget->backingStore();
    // A picture of the canvas drawn elsewhere (a grab) tells nothing of what the window shows: the
    // outline waits for the window's own frame.
    if (!store || !target || target != store->paintDevice() || target->devType() != QInternal::Image) return;
    const QImage& frame = *static_cast<const QImage*>(target);
    if (!hasAlphaChannel(frame)) return;
    const QRegion changed = std::exchange(framePending_, QRegion());
    // The kept off-screen picture no longer shows the canvas.
    outline_ = QImage();
    const double ratio = canvasWidget->devicePixelRatioF();
    const QSize pixels = (QSizeF(root_->size()) * ratio).toSize();
    const QRect readable = QRect(QPoint(), pixels) & frame.rect();
    const bool whole = framePixels_ != pixels || frameRatio_ != ratio;
    const QRegion area = changed.translated(-root_->pos()) & root_->rect();
    const QRect dock = dockPixelsInCanvas(*window, ratio);
    const ShapedPlace place{canvasWidget->height(), window->frame().height(), dock};
    const bool moved = place != shapedPlace_;
    if (!whole && area.isEmpty() && !moved) return;
    ++shapeUpdates_;
    framePixels_ = pixels;
    frameRatio_ = ratio;
    QRegion inPixels;
    if (whole) {
        inPixels = readable;
    } else {
        for (const QRect& r : area)
            inPixels +=
                QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect() & readable;
    }
    QRegion painted = whole ? QRegion() : outlinePixels_ - inPixels;
    for (const QRect& r : inPixels) painted += paintedPixels(frame, r);
    if (!whole && painted == outlinePixels_ && !moved) return;
    applyOutline(std::move(painted), place, ratio);
}

void DockCanvasController::applyOutline(QRegion painted, const ShapedPlace& place, double ratio) {
    const auto window = window_.lock();
    if (!window || !canvas_) return;
    outlinePixels_ = std::move(painted);
    shapedPlace_ = place;
    // The dock window shows the same pixels where it lies under the canvas, counted from where its
    // own pixels begin: its place in points would round to other pixels at a scale between whole ones.
    canvas_->window().setVisibleRegion(
        windowPoints(outlinePixels_ & canvasPixels(ratio), ratio, canvas_->window().widget()->height()));
    window->platformWindow().setVisibleRegion(
        windowPoints(dockPart(outlinePixels_, place.dock, ratio), ratio, window->frame().height()));
}

// What Qt draws of the window: its size in points, scaled and rounded (the window system may give
// the window a pixel more, which is never drawn).
QRect DockCanvasController::canvasPixels(double ratio) const {
    const Size size = canvas_->window().frame().size;
    return QRect(0, 0, int(std::lround(size.width * ratio)), int(std::lround(size.height * ratio)));
}

QRect DockCanvasController::dockPixelsInCanvas(const CustomWindow& window, double ratio) const {
    const auto canvasAt = canvas_->window().pixelOrigin(), dockAt = window.platformWindow().pixelOrigin();
    const CanvasPadding margins = geometry_.padding();
    const auto pixels = [&](double points) { return int(std::lround(points * ratio)); };
    const QPoint offset = canvasAt && dockAt ? QPoint(int(std::lround(dockAt->x - canvasAt->x)),
                                                      int(std::lround(dockAt->y - canvasAt->y)))
                                             : QPoint(pixels(margins.leading), pixels(margins.top));
    const Size size = window.frame().size;
    return QRect(offset, QSize(pixels(size.width), pixels(size.height)));
}

QRegion DockCanvasController::dockPart(const QRegion& canvasPixelRegion, const QRect& dock,
                                       double ratio) const {
    // Both windows' places and sizes are rounded to pixels on their own: at a scale between whole ones
    // the dock window may end a pixel past the canvas, where nothing of the canvas is drawn.
    return (canvasPixelRegion & dock & canvasPixels(ratio)).translated(-dock.topLeft());
}

std::vector<Rect> DockCanvasController::windowPoints(const QRegion& pixels, double ratio, double height) {
    std::vector<Rect> points;
    points.reserve(pixels.rectCount());
    for (const QRect& p : pixels)
        points.push_back(Rect(p.x() / ratio, height - (p.y() + p.height()) / ratio, p.width() / ratio,
                              p.height() / ratio));
    return points;
}

}  // namespace wharfside
