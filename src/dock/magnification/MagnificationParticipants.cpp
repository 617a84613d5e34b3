// What takes part in a magnification stage: the slot that stands in a dock's layout for its content,
// and the painted pieces (artwork, surface, running indicator, notch clip) that ask the stage for a
// sync or a redraw.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <algorithm>

#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/MagnifiedViews.h"

namespace wharfside {

namespace {

// Dynamic property on a slot's content that points back to the slot. magnificationSlotOf reads it
// once the content has been moved out of the slot and its parent no longer tells.
constexpr const char* kSlotProperty = "wharfside.magnificationSlot";

// The search starts at the parent, so a stage passed in finds the stage around it, not itself.
// Outside a stage the result is null and the callers below skip the sync or redraw.
MagnificationStage* stageOf(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stage = qobject_cast<MagnificationStage*>(w)) return stage;
    return nullptr;
}

}  // namespace

MagnificationSlot::MagnificationSlot(QWidget* content, QString id, DockMagnificationRole role,
                                     QWidget* parent)
    : QWidget(parent), content_(content), id_(std::move(id)), fullId_(id_), role_(role) {
    if (content_) {
        // The stage may hold the content for a while; it still finds its participant.
        content_->setProperty(kSlotProperty, QVariant::fromValue<QObject*>(this));
        content_->setParent(this);
        // Policy and limits are copied this once; the size hints below are asked of the content
        // each time.
        setSizePolicy(content_->sizePolicy());
        setMinimumSize(content_->minimumSize());
        setMaximumSize(content_->maximumSize());
    }
}

MagnificationSlot::~MagnificationSlot() {
    if (content_) content_->setProperty(kSlotProperty, QVariant());
    // Floating content is a child of the stage, so QWidget's destructor would not delete it along
    // with the slot. Content still inside the slot is left to that destructor.
    if (content_ && content_->parent() != this) delete content_.data();
}

MagnificationSlot* magnificationSlotOf(const QWidget* content) {
    if (!content) return nullptr;
    if (auto* slot = qobject_cast<MagnificationSlot*>(content->parentWidget());
        slot && slot->content() == content)
        return slot;
    // The content floats, or sits in some other widget: the property names the slot, and the check
    // that it still holds this content rejects an outdated answer.
    auto* slot = qobject_cast<MagnificationSlot*>(content->property(kSlotProperty).value<QObject*>());
    return slot && slot->content() == content ? slot : nullptr;
}

// The slot comes back without a parent, so the caller owns it until something adopts it.
MagnificationSlot* magnificationParticipant(QWidget* content, const QString& id, DockMagnificationRole role) {
    return new MagnificationSlot(content, id, role);
}

void MagnificationSlot::setOpacity(double opacity) {
    // Clamped before the comparison: with opacity_ at 1, a call with 1.4 becomes 1 and returns
    // without a sync.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    if (auto* stage = stageOf(this)) stage->scheduleSync();
}

bool MagnificationSlot::isFloating() const {
    return content_ && content_->parent() != this;
}

QSize MagnificationSlot::sizeHint() const {
    return content_ ? content_->sizeHint() : QSize();
}

QSize MagnificationSlot::minimumSizeHint() const {
    return content_ ? content_->minimumSizeHint() : QSize();
}

void MagnificationSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While the content floats, its geometry is set through floatIn, and a resize of the slot must
    // not override it.
    if (content_ && !isFloating()) content_->setGeometry(rect());
}

// Can be called for every pose: the content is reparented only the first time, and later calls
// just move it. setParent hides a widget, hence the show().
void MagnificationSlot::floatIn(MagnificationStage* stage, const QRect& geometry) {
    if (!content_) return;
    if (content_->parent() != stage) {
        content_->setParent(stage);
        content_->show();
    }
    if (content_->geometry() != geometry) content_->setGeometry(geometry);
}

// Undoes floatIn. The content gets the slot's rectangle before it is shown, so it does not appear
// at its floating place.
void MagnificationSlot::settle() {
    if (!content_ || !isFloating()) return;
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

MagnificationArtwork::MagnificationArtwork(MagnifiedPainter paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {}

void MagnificationArtwork::setPainter(MagnifiedPainter paint) {
    paint_ = std::move(paint);
    update();
    if (auto* stage = stageOf(this)) stage->scheduleSync();
}

void MagnificationArtwork::setBleed(double bleed) {
    if (bleed == bleed_) return;
    bleed_ = bleed;
    if (auto* stage = stageOf(this)) stage->scheduleSync();
}

void MagnificationArtwork::redraw() {
    update();
    if (auto* stage = stageOf(this)) stage->redraw(this);
}

void MagnificationArtwork::redrawInside() {
    // While magnified_ is set paintEvent returns at once, so only the stage has anything to draw.
    if (!magnified_) update();
    if (auto* stage = stageOf(this)) stage->redrawInside(this);
}

void MagnificationArtwork::paintEvent(QPaintEvent*) {
    if (magnified_ || !paint_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint_(painter, QRectF(rect()));
}

MagnificationSurface::MagnificationSurface(MagnifiedPainter paint, QSizeF size, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {
    setSurfaceSize(size);
}

void MagnificationSurface::setPainter(MagnifiedPainter paint) {
    paint_ = std::move(paint);
    update();
    if (auto* stage = stageOf(this)) stage->scheduleSync();
}

// size_ keeps its fractions while the widget gets whole points: 300.4 x 60.6 makes a widget of 300
// x 61, and the painters centre the exact frame in it, here at (-0.2, 0.2).
void MagnificationSurface::setSurfaceSize(QSizeF size) {
    size_ = size;
    // A surface not sized yet (an invalid size) takes no room.
    setFixedSize(size.toSize().expandedTo(QSize(0, 0)));
    updateGeometry();
}

void MagnificationSurface::redraw() {
    if (!magnified_) update();
    if (auto* stage = stageOf(this)) stage->redraw(this);
}

// Without parts the whole surface is repainted; with them, only those fractions of the centred
// frame, which must be computed as in paintEvent for the pieces to match what is drawn.
void MagnificationSurface::redrawFrame(const std::optional<std::vector<QRectF>>& parts) {
    if (!magnified_) {
        if (!parts) {
            update();
        } else {
            const QRectF frame(QPointF((width() - size_.width()) / 2, (height() - size_.height()) / 2),
                               size_);
            update(framePieces(*parts, frame, rect(), width() >= height()));
        }
    }
    if (auto* stage = stageOf(this)) stage->redrawFrame(this, parts);
}

QSize MagnificationSurface::sizeHint() const {
    return size_.toSize();
}

void MagnificationSurface::paintEvent(QPaintEvent* event) {
    if (magnified_ || !paint_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Framed to its size, centred in its own frame.
    const QRectF frame(QPointF((width() - size_.width()) / 2, (height() - size_.height()) / 2), size_);
    // The pieces of a frame each on their own.
    const QRegion& region = event->region();
    for (const QRect& area : framePaintPieces(region)) {
        // Clips intersect, so without the restore a second piece apart from the first would be
        // left with an empty clip. Each piece is painted with the full frame, which keeps the
        // pieces aligned.
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        paintInBands(painter, area, [&] { paint_(painter, frame); });
        painter.restore();
    }
}

MagnificationRunningIndicator::MagnificationRunningIndicator(MagnifiedPainter paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {}

void MagnificationRunningIndicator::paintEvent(QPaintEvent*) {
    if (magnified_ || !paint_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, QRectF(rect()));
}

DockNotchClip::DockNotchClip(bool enabled, QWidget* parent) : QWidget(parent), enabled_(enabled) {}

void DockNotchClip::setClipping(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only a changed flag reaches the stage; the widget asks for no repaint of its own.
    if (auto* stage = stageOf(this)) stage->scheduleSync();
}

}  // namespace wharfside
