#include "dock/magnification/MagnificationLayer.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/PixelOutline.h"

namespace wharfside {

MagnificationStage::Layer::Layer(MagnificationStage* stage, QWidget* source)
    : QWidget(stage), stage_(stage), source_(source) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(source, &QObject::destroyed, this, &QObject::deleteLater);
    show();
}

void MagnificationStage::Layer::setTarget(MagnifiedPainter paint, const QRectF& frame,
                                          std::optional<QRectF> clip, double bleed,
                                          std::optional<double> cornerRadius, double opacity, bool banded) {
    paint_ = std::move(paint);
    banded_ = banded;
    cornerRadius_ = cornerRadius;
    opacity_ = opacity;
    QRectF bounds = frame.adjusted(-bleed, -bleed, bleed, bleed);
    if (clip) bounds = bounds.intersected(*clip);
    const QRect geometry = onWholePixels(bounds.toAlignedRect());
    frame_ = frame.translated(-geometry.topLeft());
    clip_ = clip ? std::optional(clip->translated(-geometry.topLeft())) : std::nullopt;
    if (geometry != this->geometry()) setGeometry(geometry);
    redraw();
}

void MagnificationStage::Layer::redraw() {
    stale_ = rect();
    drawnWhole_ = true;
    update();
}

void MagnificationStage::Layer::repaintFrame(const std::vector<QRectF>& parts) {
    repaintAnew(framePieces(parts, frame_, rect(), width() >= height()));
}

void MagnificationStage::Layer::updateFrame() {
    const QRect inside = frame_.toAlignedRect().intersected(rect());
    stale_ += inside;
    update(inside);
}

void MagnificationStage::Layer::paintEvent(QPaintEvent* event) {
    if (!source_ || !paint_ || frame_.isEmpty() || opacity_ <= 0) return;
    if (stage_->isRenderingOutline()) {
        // The outline leaves out what moves inside a surface, which its picture may show.
        QPainter painter(this);
        paintThing(painter, event->rect());
        if (cornerRadius_) cutCorners(painter, event->rect());
        return;
    }
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        stale_ = rect();
        drawnWhole_ = true;
    }
    const QRegion shown = event->region();
    QPainter painter(this);
    const bool firstPainted = isFirstPaintedInWindow(painter);
    if (firstPainted && stage_->isPaintingFrame() && !drawnWhole_) {
        // A frame of what moves inside the lowest thing is drawn straight onto the window's pixels,
        // cleared for it: no picture to clear, draw and copy again for each frame. The picture is
        // drawn anew there when it is next copied.
        const QRegion areas = framePaintPieces(shown);
        const DrawnOnClear cleared(this);
        paintAreas(painter, areas);
        stale_ += areas;
        return;
    }
    if (const QRegion due = stale_ & (drawnWhole_ ? QRegion(rect()) : shown); !due.isEmpty()) {
        // What was drawn whole (an icon) is drawn again whole, and its bounds found anew; otherwise
        // only what is shown now, the pieces of a frame each on their own.
        const QRegion areas = framePaintPieces(due);
        stale_ -= areas;
        QPainter picture(&picture_);
        picture.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& area : areas) picture.fillRect(area, Qt::transparent);
        picture.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const DrawnOnClear cleared(&picture_);
        paintAreas(picture, areas);
        picture.end();
        // Bounds of what was drawn whole (an icon); a frame inside a surface only adds to them.
        painted_ = std::exchange(drawnWhole_, false) ? paintedBounds() : painted_ | areas.boundingRect();
    }
    // Each rectangle on its own: under a clip of several, Qt copies span by span and hands a copy
    // of a few dozen rows to its thread pool.
    if (firstPainted) painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& each : shown) {
        // An icon's layer keeps room around it for bounces and growth, mostly clear.
        const QRect area = each & painted_;
        if (area.isEmpty()) continue;
        painter.setClipRect(area);
        // Whole pixels of the picture onto whole pixels of the window (the layer's corner is on one):
        // at a scale between whole ones a point's edge lies inside a pixel.
        const QRect pixels =
            QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect() &
            picture_.rect();
        painter.drawImage(QPointF(pixels.topLeft()) / ratio, picture_, pixels);
    }
}

void MagnificationStage::Layer::paintAreas(QPainter& painter, const QRegion& areas) {
    // What a painter on the layer itself starts with.
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QRect& area : areas) {
        painter.save();
        painter.setClipRect(area);
        paintThing(painter, area);
        if (cornerRadius_) cutCorners(painter, area);
        painter.restore();
    }
}

void MagnificationStage::Layer::cutCorners(QPainter& painter, const QRect& area) {
    const double ratio = devicePixelRatioF();
    painter.save();
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const Mask& mask = roundedMask();
    for (const QRect& edge : mask.edges.intersected(area)) {
        painter.setClipRect(edge);
        // Whole pixels of the mask, as the picture is copied.
        const QRect pixels =
            QRectF(QPointF(edge.topLeft()) * ratio, QSizeF(edge.size()) * ratio).toAlignedRect() &
            mask.picture.rect();
        painter.drawImage(QPointF(pixels.topLeft()) / ratio, mask.picture, pixels);
    }
    painter.restore();
}

QRect MagnificationStage::Layer::onWholePixels(const QRect& geometry) const {
    // The layer's corner on a whole device pixel of its window: its picture is then copied onto the
    // window pixel for pixel, and what it draws on whole pixels stays on them.
    const int step = wholePixelStep(devicePixelRatioF());
    if (step == 1) return geometry;
    const QPoint offset = stage_->mapTo(stage_->window(), QPoint(0, 0));
    const auto down = [&](int at, int by) { return int(std::floor(double(at + by) / step)) * step - by; };
    const auto up = [&](int at, int by) { return int(std::ceil(double(at + by) / step)) * step - by; };
    return QRect(QPoint(down(geometry.left(), offset.x()), down(geometry.top(), offset.y())),
                 QPoint(up(geometry.right() + 1, offset.x()) - 1, up(geometry.bottom() + 1, offset.y()) - 1));
}

bool MagnificationStage::Layer::isFirstPaintedInWindow(const QPainter& painter) const {
    // A translucent window with an alpha channel has its pixels cleared where it is repainted and
    // paints no background; painted into anything else (a grab, a picture of the window), what is
    // there stays.
    const QWidget* top = window();
    if (!top->testAttribute(Qt::WA_TranslucentBackground)) return false;
    QBackingStore* store = top->backingStore();
    const auto* pixels = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (!pixels || !pixels->hasAlphaChannel() || !painter.isActive() ||
        painter.paintEngine()->paintDevice() != pixels)
        return false;
    // What the window paints before this layer, in the order it paints, where it overlaps it: only
    // widgets that paint nothing of their own (the window, plain holders, the stage).
    return onlyQuietBefore(top, top, QRect(mapTo(top, QPoint(0, 0)), size())).value_or(false);
}

std::optional<bool> MagnificationStage::Layer::onlyQuietBefore(const QWidget* widget, const QWidget* top,
                                                               const QRect& here) const {
    if (widget == this) return true;
    if (!widget->isVisible() || (widget != top && widget->isWindow()) ||
        !QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()).intersects(here))
        return std::nullopt;
    const bool paintsNothing = (widget->metaObject() == &QWidget::staticMetaObject || widget == stage_) &&
                               !widget->autoFillBackground() &&
                               !widget->testAttribute(Qt::WA_StyledBackground);
    if (!paintsNothing) return false;
    for (const QObject* child : widget->children())
        if (const auto* below = qobject_cast<const QWidget*>(child))
            if (const auto found = onlyQuietBefore(below, top, here)) return found;
    return std::nullopt;
}

QRect MagnificationStage::Layer::paintedBounds() const {
    int top = picture_.height(), bottom = -1, left = picture_.width(), right = -1;
    for (int y = 0; y < picture_.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
        for (int x = 0; x < picture_.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (bottom < 0) return {};
    const double ratio = picture_.devicePixelRatio();
    return QRectF(QPointF(left, top) / ratio, QPointF(right + 1, bottom + 1) / ratio).toAlignedRect();
}

void MagnificationStage::Layer::repaintAnew(const QRegion& region) {
    if (region.isEmpty()) return;
    stale_ += region;
    // The same pixels through the stage: asked of a layer, Qt first weighs each layer above it
    // against the region (all of them for the lowest surface, whose frame this mostly is).
    stage_->repaint(region.translated(pos()) & stage_->rect());
}

void MagnificationStage::Layer::paintThing(QPainter& painter, const QRect& area) {
    painter.setOpacity(opacity_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (clip_) painter.setClipRect(*clip_, Qt::IntersectClip);
    // Cut to whole pixels at its corners, the thing is drawn a pixel past its frame, so that each pixel
    // the cut keeps is wholly the thing's.
    const double past = cornerRadius_ ? 1 / devicePixelRatioF() : 0;
    const QRectF frame = frame_.adjusted(-past, -past, past, past);
    if (banded_)
        paintInBands(painter, area, [&] { paint_(painter, frame); });
    else
        paint_(painter, frame);
}

const MagnificationStage::Layer::Mask& MagnificationStage::Layer::roundedMask() {
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const double r = *cornerRadius_;
    if (mask_.picture.size() != pixels || mask_.picture.devicePixelRatio() != ratio ||
        mask_.frame != frame_ || mask_.radius != r) {
        mask_.picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        mask_.picture.fill(Qt::transparent);
        QPainter painter(&mask_.picture);
        const QRectF inPixels(frame_.topLeft() * ratio, frame_.size() * ratio);
        for (const QRect& run : roundedRectPixels(inPixels, r * ratio)) painter.fillRect(run, Qt::black);
        painter.end();
        mask_.picture.setDevicePixelRatio(ratio);
        // Whole points inside the shape, clear of its corners, need no mask.
        const auto inside = [](const QRectF& area) {
            return QRect(QPoint(int(std::ceil(area.left())), int(std::ceil(area.top()))),
                         QPoint(int(std::floor(area.right())) - 1, int(std::floor(area.bottom())) - 1));
        };
        mask_.edges =
            QRegion(rect()) - inside(frame_.adjusted(r, 0, -r, 0)) - inside(frame_.adjusted(0, r, 0, -r));
        mask_.frame = frame_;
        mask_.radius = r;
    }
    return mask_;
}

}  // namespace wharfside
