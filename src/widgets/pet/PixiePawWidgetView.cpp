/*
 * Draws the warm tile and keeps the cat's child view in step with the data source and the dock. A
 * change in the source runs followDataSource, which passes on mood, sprite and facing; a change of
 * icon size or orientation resizes the cat, places it again and repaints. The tile's geometry is
 * computed afresh from the dock state on each call, so tileRect, catCentre and painting agree.
 */
#include "widgets/pet/PixiePawWidgetView.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "model/DockState.h"
#include "platform/Log.h"
#include "widgets/pet/PixiePawDataSource.h"
#include "widgets/pet/PixiePawPetView.h"

namespace wharfside {

namespace {

const platform::Log petWidgetViewLog{"PixiePawWidgetView"};

}  // namespace

PixiePawWidgetView::PixiePawWidgetView(PixiePawWidget widget, DockState& dockState,
                                       PixiePawDataSource& dataSource, QWidget* parent,
                                       platform::Scheduler& scheduler, SpriteSheetLoader& loader)
    : QWidget(parent),
      widget_(std::move(widget)),
      dockState_(dockState),
      dataSource_(dataSource),
      petView_(new PixiePawPetView(dockState.iconSize(), scheduler, loader, this)),
      hover_(*this, 1.05) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The state as it stands is taken over here, because the signal connected next tells of later
    // changes only.
    followDataSource();
    connect(&dataSource_, &PixiePawDataSource::changed, this, [this] { followDataSource(); });
    connect(&dockState_, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property != DockState::Property::storedIconSize && property != DockState::Property::orientation)
            return;
        // The icon size is set first: placeCat takes the cat's extent from the pet view's size
        // hint.
        petView_->setIconSize(dockState_.iconSize());
        placeCat();
        update();
    });
}

QSize PixiePawWidgetView::sizeHint() const {
    const double across = dockState_.iconSize();
    const double along = widget_.renderSize(across, dockState_.orientation());
    // An icon size of 48 with the multiplier 1.75 gives 84 by 48 in a horizontal dock and 48 by 84
    // in a vertical one.
    const QSize size(static_cast<int>(std::lround(along)), static_cast<int>(std::lround(across)));
    return dockState_.orientation() == DockOrientation::horizontal ? size : size.transposed();
}

QRectF PixiePawWidgetView::tileRect() const {
    const double across = dockState_.iconSize();
    const double along = widget_.renderSize(across, dockState_.orientation());
    // Along the dock in either orientation, so a vertical dock gives the tile the same length.
    const QSizeF size = dockState_.orientation() == DockOrientation::horizontal ? QSizeF(along, across)
                                                                                : QSizeF(across, along);
    QRectF tile(QPointF(0, 0), size);
    tile.moveCenter(QRectF(rect()).center());
    return tile;
}

QPointF PixiePawWidgetView::catCentre() const {
    // For an icon size of 50 the cat is 45 wide and so sits 4.5 to the right of the tile's centre,
    // in both orientations.
    return tileRect().center() + QPointF(petView_->catSize() * 0.1, 0);
}

void PixiePawWidgetView::followDataSource() {
    // The mood goes first, so that when the sprite ends in the same change the cat returns to the
    // new mood and not to the old one.
    petView_->setAnimation(dataSource_.currentAnimation());
    petView_->setSpriteAnimation(dataSource_.currentSpriteAnimation());
    const auto* behavior = dataSource_.behaviorController();
    // Mirrored only during a walk with a negative direction; a standing cat, or a source without a
    // behaviour controller, is drawn unmirrored.
    petView_->setFlipped(behavior && behavior->isWalking() && behavior->walkDirection() < 0);
}

void PixiePawWidgetView::placeCat() {
    const QSize side = petView_->sizeHint();
    QRect place(QPoint(0, 0), side);
    place.moveCenter(catCentre().toPoint());
    petView_->setGeometry(place);
}

void PixiePawWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF tile = tileRect();
    // Under every frame of the cat: drawn once for each size and hover scale, copied after.
    tilePicture_.draw(painter, QPointF(0, 0), size(), devicePixelRatioF(), hover_.scale(), [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // Moving the centre to the origin, scaling and moving back makes the tile grow evenly
        // around its centre instead of away from the top left corner.
        p.translate(tile.center());
        p.scale(hover_.scale(), hover_.scale());
        p.translate(-tile.center());
        QLinearGradient warm(tile.topLeft(), tile.bottomRight());
        warm.setColorAt(0, QColor::fromRgbF(0.95f, 0.90f, 0.85f));
        warm.setColorAt(1, QColor::fromRgbF(0.90f, 0.85f, 0.80f));
        QPainterPath rounded;
        rounded.addRoundedRect(tile, 8, 8);
        p.fillPath(rounded, warm);
    });
}

void PixiePawWidgetView::resizeEvent(QResizeEvent*) {
    placeCat();
}

void PixiePawWidgetView::showEvent(QShowEvent*) {
    petWidgetViewLog.info("onAppear");
    followDataSource();
    placeCat();
}

void PixiePawWidgetView::hideEvent(QHideEvent*) {
    petWidgetViewLog.info("onDisappear");
}

void PixiePawWidgetView::enterEvent(QEnterEvent*) {
    hover_.setHovered(true);
}

void PixiePawWidgetView::leaveEvent(QEvent*) {
    hover_.setHovered(false);
}

}  // namespace wharfside
