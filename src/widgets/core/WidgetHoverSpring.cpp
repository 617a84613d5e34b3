/*
 * Animates a scale between 1.0 and the grown size as the hover state changes, repainting the owner
 * at each step. setHovered passes on changes only, and springTo runs the animation from wherever
 * the scale is now.
 */
#include "widgets/core/WidgetHoverSpring.h"

#include <QVariantAnimation>
#include <QWidget>

namespace wharfside {

WidgetHoverSpring::WidgetHoverSpring(QWidget& owner, double grown, int milliseconds)
    : grown_(grown), animation_(new QVariantAnimation(&owner)) {
    animation_->setDuration(milliseconds);
    // OutBack runs a little past the target before settling on it: from 1.0 to 1.1, the scale
    // briefly exceeds 1.1.
    animation_->setEasingCurve(QEasingCurve::OutBack);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, &owner,
                     [this, &owner](const QVariant& value) {
                         scale_ = value.toDouble();
                         owner.update();
                     });
}

void WidgetHoverSpring::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    springTo(hovered ? grown_ : 1.0);
}

void WidgetHoverSpring::springTo(double target) {
    if (target == target_ && (isMoving() || scale_ == target)) return;
    target_ = target;
    animation_->stop();
    // Already there (the pointer left before the growth began): nothing moves, so nothing ticks.
    if (scale_ == target) return;
    // Starting from the current scale keeps a reversal halfway from jumping.
    animation_->setStartValue(scale_);
    animation_->setEndValue(target);
    animation_->start();
}

bool WidgetHoverSpring::isMoving() const {
    return animation_->state() == QAbstractAnimation::Running;
}

}  // namespace wharfside
