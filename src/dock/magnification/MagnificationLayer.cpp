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
                                          std::optional<double> cornerRadius, double opacity, bool banded,
                                          double tolerance) {
    const auto near = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
    const bool kept = tolerance >= 0 && near(frame.x(), target_.x()) && near(frame.y(), target_.y()) &&
                      near(frame.width(), target_.width()) && near(frame.height(), target_.height()) &&
                      near(bleed, bleed_) && clip == targetClip_ && cornerRadius == cornerRadius_ &&
                      opacity == opacity_ && banded == banded_;
    paint_ = std::move(paint);
    if (kept) return;
    target_ = frame;
    targetClip_ = clip;
    bleed_ = bleed;
    QRectF bounds = frame.adjusted(-bleed, -bleed, bleed, bleed);
    if (clip) bounds = bounds.intersected(*clip);
    const QRect geometry = onWholePixels(bounds.toAlignedRect());
    const QRectF inLayer = frame.translated(-geometry.topLeft());
    std::optional<QRectF> clipInLayer =
        clip ? std::optional(clip->translated(-geometry.topLeft())) : std::nullopt;
    banded_ = banded;
    cornerRadius_ = cornerRadius;
    opacity_ = opacity;
    frame_ = inLayer;
    clip_ = std::move(clipInLayer);
    if (geometry != this->geometry()) setGeometry(geometry);
    redraw();
}

void MagnificationStage::Layer::redraw() {
    stale_ = rect();
    outlineStale_ = rect();
    drawnWhole_ = true;
    update();
}

void MagnificationStage::Layer::repaintFrame(const std::vector<QRectF>& parts) {
    repaintAnew(framePieces(parts, frame_, rect(), width() >= height()));
}

void MagnificationStage::Layer::updateFrame() {
    const QRect inside = frame_.toAlignedRect().intersected(rect());
    stale_ += inside;
    outlineStale_ += inside;
    update(inside);
}

void MagnificationStage::Layer::paintEvent(QPaintEvent* event) {
    if (!source_ || !paint_ || frame_.isEmpty() || opacity_ <= 0) return;
    const bool outline = stage_->isRenderingOutline();
    const double ratio = devicePixelRatioF();
    if (outline && qobject_cast<const MagnificationSurface*>(source_.data())) {
        paintOutline(event->region(), ratio);
        return;
    }
    // Anything but a surface is drawn for the outline as on screen, from its picture brought up to
    // date now, which the repaint that follows copies as it is.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        stale_ = rect();
        drawnWhole_ = true;
    }
    const QRegion shown = event->region();
    QPainter painter(this);
    const bool firstPainted = !outline && isFirstPaintedInWindow(painter);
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
        copyWholePixels(painter, picture_, area, ratio);
    }
}

void MagnificationStage::Layer::paintOutline(const QRegion& shown, double ratio) {
    // The outline leaves out what moves inside a surface, which its picture may show: the surface is
    // drawn for it on a picture of its own, its corners masked as on screen, and kept until the
    // surface changes. A frame of the outline copies it, a rectangle at a time: under the rounded
    // shape as a clip every fill would have several spans a row, which Qt hands to its pool.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (outlinePicture_.size() != pixels || outlinePicture_.devicePixelRatio() != ratio) {
        outlinePicture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        outlinePicture_.setDevicePixelRatio(ratio);
        outlineStale_ = rect();
    }
    if (!outlineStale_.isEmpty()) {
        const QRegion areas = framePaintPieces(std::exchange(outlineStale_, QRegion()));
        QPainter picture(&outlinePicture_);
        picture.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& area : areas) picture.fillRect(area, Qt::transparent);
        picture.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const DrawnOnClear cleared(&outlinePicture_);
        paintAreas(picture, areas);
    }
    QPainter painter(this);
    for (const QRect& each : shown) {
        const QRect area = each & rect();
        if (area.isEmpty()) continue;
        painter.setClipRect(area);
        copyWholePixels(painter, outlinePicture_, area, ratio);
    }
}

void MagnificationStage::Layer::copyWholePixels(QPainter& painter, const QImage& picture, const QRect& area,
                                                double ratio) {
    // Whole pixels of the picture onto whole pixels of the window (the layer's corner is on one): at
    // a scale between whole ones a point's edge lies inside a pixel.
    const QRect pixels =
        QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect() & picture.rect();
    painter.drawImage(QPointF(pixels.topLeft()) / ratio, picture, pixels);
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
        copyWholePixels(painter, mask.picture, edge, ratio);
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
    // Found from the edges inwards: each picture is searched again whenever its thing is drawn anew
    // (every frame of a magnified icon), and only its clear margins are read whole.
    const int width = picture_.width(), height = picture_.height();
    const auto line = [&](int y) { return reinterpret_cast<const QRgb*>(picture_.constScanLine(y)); };
    const auto clearRow = [&](int y) {
        const QRgb* pixels = line(y);
        return std::all_of(pixels, pixels + width, [](QRgb p) { return qAlpha(p) == 0; });
    };
    int top = 0;
    while (top < height && clearRow(top)) ++top;
    if (top == height) return {};
    int bottom = height - 1;
    while (clearRow(bottom)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* pixels = line(y);
        for (int x = 0; x < left; ++x)
            if (qAlpha(pixels[x]) != 0) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (qAlpha(pixels[x]) != 0) {
                right = x;
                break;
            }
    }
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
