#include "dock/layout/NotchDockLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <cmath>
#include <limits>

#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/NotchShape.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

// The surface is black: the camera housing it joins is, and the content reads as on a dark surface.
constexpr NotchSurfaceStyle kSurface{0, 0, 0};

QSizeF qSize(Size size) {
    return {size.width, size.height};
}

// Text in the colour scheme of the surface: light on a dark one, dark on a light one.
void applySurfaceStyle(QWidget& content, const NotchSurfaceStyle& style) {
    const QColor primary = style.colorScheme() == NotchColorScheme::dark ? Qt::white : Qt::black;
    QPalette palette = content.palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, primary);
    content.setPalette(palette);
}

// The button's text, broken between words into lines no wider than `width` ("&" doubled, as a
// button shows one "&" for two).
QString buttonLabel(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + ' ' + word) <= width)
            lines.last() += ' ' + word;
        else
            lines.push_back(word);
    }
    return lines.join('\n').replace("&", "&&");
}

}  // namespace

QPointF notchAlignedOrigin(NotchContentAlignment alignment, QSizeF box, QSizeF item) {
    using A = NotchContentAlignment;
    const double left = 0, centreX = (box.width() - item.width()) / 2, right = box.width() - item.width();
    const double top = 0, centreY = (box.height() - item.height()) / 2, bottom = box.height() - item.height();
    switch (alignment) {
        case A::topLeading:
            return {left, top};
        case A::top:
            return {centreX, top};
        case A::topTrailing:
            return {right, top};
        case A::leading:
            return {left, centreY};
        case A::trailing:
            return {right, centreY};
        case A::bottomLeading:
            return {left, bottom};
        case A::bottom:
            return {centreX, bottom};
        case A::bottomTrailing:
            return {right, bottom};
    }
    return {centreX, centreY};
}

NotchDockLayout::NotchDockLayout(DockState& state, DockItemsModel& items, DockContext& context,
                                 QWidget* dockContent, std::function<void()> onExpandFromPill,
                                 std::function<void()> onAddApps, QWidget* parent)
    : QWidget(parent),
      state_(state),
      items_(items),
      context_(context),
      content_(dockContent),
      onExpandFromPill_(std::move(onExpandFromPill)),
      onAddApps_(std::move(onAddApps)) {
    setAttribute(Qt::WA_TranslucentBackground);
    clip_ = new DockNotchClip(true, this);
    clip_->setAttribute(Qt::WA_TranslucentBackground);
    frame_ = new QWidget(clip_);
    frame_->setAttribute(Qt::WA_TranslucentBackground);
    applySurfaceStyle(*frame_, kSurface);
    if (content_) content_->setParent(frame_);
    connect(&state_, &DockState::propertyWritten, this, &NotchDockLayout::refresh);
    connect(&items_, &DockItemsModel::elementsChanged, this, &NotchDockLayout::refresh);
    // Its screen decides the camera housing and the top panel's height.
    if (const auto window = std::dynamic_pointer_cast<CustomWindow>(state_.window.lock()))
        connect(window.get(), &CustomWindow::frameChanged, this, &NotchDockLayout::refresh);
    refresh();
}

NotchDockLayout::~NotchDockLayout() {
    alive_.reset();
    if (auto spring = std::move(spring_)) spring->interrupt();
}

bool NotchDockLayout::reduceMotion() const {
    const auto& reduce = context_.environment.reduceMotion;
    return reduce && reduce();
}

bool NotchDockLayout::isAnimating() const {
    return spring_ && spring_->isRunning();
}

Size NotchDockLayout::contentFrameSize() const {
    return geometry_.surfaceSize(false);
}

QSize NotchDockLayout::sizeHint() const {
    const Size expanded = contentFrameSize();
    return QSize(int(std::ceil(expanded.width)), int(std::ceil(expanded.height)));
}

QRectF NotchDockLayout::surfaceRect() const {
    const NotchContentAlignment alignment = notchContentAlignment(geometry_.edge, geometry_.alignment);
    return {notchAlignedOrigin(alignment, QSizeF(size()), displayed_), displayed_};
}

QPainterPath NotchDockLayout::outline() const {
    const NotchShape shape{geometry_.edge, geometry_.flare, geometry_.cornerRadius, geometry_.joining};
    return shape.path(surfaceRect());
}

void NotchDockLayout::refresh() {
    const auto window = std::dynamic_pointer_cast<CustomWindow>(state_.window.lock());
    geometry_ = notchLayoutGeometry(state_, window ? window->screen() : std::nullopt,
                                    notchContentSize(state_, items_));
    const bool collapsed = state_.isCollapsed();
    const bool foldChanged = lastCollapsed_ && *lastCollapsed_ != collapsed;
    lastCollapsed_ = collapsed;
    const Size target = geometry_.surfaceSize(collapsed);
    if (target != target_ || displayed_.isEmpty()) {
        target_ = target;
        // A fold springs; a spring under way heads for whatever the surface became meanwhile.
        if ((foldChanged || isAnimating()) && !displayed_.isEmpty() && !reduceMotion()) {
            springTo(qSize(target));
        } else {
            if (auto spring = std::move(spring_)) spring->interrupt();
            displayed_ = qSize(target);
        }
    }

    const bool empty = items_.elements().empty();
    if (empty && !addButton_) {
        // "&&" shows one "&": a single one would mark a keyboard accelerator.
        addButton_ = new QPushButton("Add Apps && Folders", frame_);
        // A plain button: its text in the surface's primary colour, no bezel.
        addButton_->setFlat(true);
        addButton_->setCursor(Qt::PointingHandCursor);
        applySurfaceStyle(*addButton_, kSurface);
        connect(addButton_, &QPushButton::clicked, this, [this] {
            if (onAddApps_) onAddApps_();
        });
        addButton_->show();
    } else if (!empty && addButton_) {
        addButton_->hide();
        addButton_->deleteLater();
        addButton_ = nullptr;
    }
    if (content_) content_->setVisible(!empty);
    // Only an open dock's content answers the pointer; a folded one is clicked open as a whole.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents, collapsed);
    place();
    updateGeometry();
}

void NotchDockLayout::springTo(QSizeF target) {
    const QSizeF from = displayed_;
    std::weak_ptr<bool> alive = alive_;
    if (auto previous = std::move(spring_)) previous->interrupt();
    spring_ =
        DockAnimation::start(context_.scheduler(), kFoldSpring, [this, alive, from, target](double progress) {
            if (alive.expired()) return;
            // The overshoot never makes a size negative.
            const QSizeF size = from + (target - from) * progress;
            displayed_ = QSizeF(std::max(size.width(), 0.0), std::max(size.height(), 0.0));
            place();
        });
}

void NotchDockLayout::place() {
    const QRectF surface = surfaceRect();
    const QRect box = surface.toAlignedRect();
    clip_->setGeometry(box);
    QPainterPath shape = outline();
    shape.translate(-box.topLeft());
    clip_->setMask(QRegion(shape.toFillPolygon().toPolygon()));

    // The content keeps the expanded size and sits against the edge by the same alignment.
    const NotchContentAlignment alignment = notchContentAlignment(geometry_.edge, geometry_.alignment);
    const QSizeF frameSize = qSize(contentFrameSize());
    const QPointF inSurface = notchAlignedOrigin(alignment, displayed_, frameSize);
    const QPointF origin = inSurface + (surface.topLeft() - QPointF(box.topLeft()));
    frame_->setGeometry(QRectF(origin, frameSize).toRect());

    // Centred along the edge between the margins, and across it below the camera housing or the top
    // panel: the margins are alike at both ends, so centring is placing.
    const QSizeF frameBox(frame_->size());
    const double topInset = geometry_.edge == DockEdge::top ? geometry_.topInset : 0;
    const auto centre = [&](QWidget& w) {
        const QSizeF size(w.size());
        w.move(QPointF((frameBox.width() - size.width()) / 2,
                       topInset + (frameBox.height() - topInset - size.height()) / 2)
                   .toPoint());
    };
    if (addButton_) {
        // Across a side edge the surface is narrow: the text takes as many lines as it needs.
        const int width = geometry_.isHorizontal() ? std::numeric_limits<int>::max()
                                                   : std::max(int(geometry_.thickness) - 8, 1);
        const QString label = buttonLabel("Add Apps & Folders", addButton_->fontMetrics(), width);
        if (addButton_->text() != label) addButton_->setText(label);
        // As large as its text: a plain button needs no room for a bezel (the style's minimum width
        // would reach past a narrow surface).
        addButton_->resize(addButton_->fontMetrics().size(Qt::TextShowMnemonic, label) + QSize(8, 8));
        centre(*addButton_);
    }
    if (content_ && !content_->isHidden()) centre(*content_);
    update();
    // The canvas's stage draws the elements' artwork clipped to this surface: it follows in the same
    // frame, so no artwork shows past a surface that folds under it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stage = qobject_cast<MagnificationStage*>(w)) {
            stage->syncNow();
            break;
        }
    emit outlineChanged();
}

void NotchDockLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(), QColor::fromRgbF(kSurface.red, kSurface.green, kSurface.blue, 1));
}

void NotchDockLayout::resizeEvent(QResizeEvent*) {
    place();
}

void NotchDockLayout::mousePressEvent(QMouseEvent* event) {
    pressedOnPill_ =
        event->button() == Qt::LeftButton && state_.isCollapsed() && outline().contains(event->position());
    if (!pressedOnPill_) {
        event->ignore();
        return;
    }
    event->accept();
}

void NotchDockLayout::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedOnPill_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressedOnPill_ = false;
    event->accept();
    // A tap: released on the surface it was pressed on, which is still folded.
    if (state_.isCollapsed() && outline().contains(event->position()) && onExpandFromPill_)
        onExpandFromPill_();
}

}  // namespace wharfside
