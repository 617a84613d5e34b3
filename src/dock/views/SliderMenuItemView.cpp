/*
 * A menu entry with a slider under a percent label, on a panel that is faint at rest and full
 * under the pointer. The slider counts whole steps, which `value` and `setValue` convert from and
 * to a scale where 1.0 is 100%. A move of the slider updates the label and then calls
 * `sliderChanged`; pointer events on the panel reach `setHovered`, which runs the fade.
 */
#include "dock/views/SliderMenuItemView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace wharfside {

SliderMenuItemView::SliderMenuItemView(QObject* parent) : QWidgetAction(parent) {
    panel_ = new QWidget;
    slider_ = new QSlider(Qt::Horizontal, panel_);
    slider_->setRange(static_cast<int>(kMinimum * kStepsPerUnit), static_cast<int>(kMaximum * kStepsPerUnit));
    // One unit's worth of steps is a scale of 1.0, matching the label's first text. The slider is
    // connected further down, so this calls nobody.
    slider_->setValue(kStepsPerUnit);
    // Reports the value during a drag, not just on release.
    slider_->setTracking(true);
    label_ = new QLabel("100%", panel_);
    QFont font = label_->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(slider_);

    fade_ = new QGraphicsOpacityEffect(panel_);
    fade_->setOpacity(kRestingOpacity);
    panel_->setGraphicsEffect(fade_);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(150);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { fade_->setOpacity(value.toDouble()); });

    panel_->setAttribute(Qt::WA_Hover);
    panel_->installEventFilter(this);
    connect(slider_, &QSlider::valueChanged, this, [this] { sliderValueDidChange(); });
    // The action owns the panel from here on.
    setDefaultWidget(panel_);
}

double SliderMenuItemView::value() const {
    return static_cast<double>(slider_->value()) / kStepsPerUnit;
}

void SliderMenuItemView::setValue(double scale) {
    // Keeps a value set by code from coming back through `sliderChanged`.
    const QSignalBlocker quiet(slider_);
    // NaN and both infinities become 1.0; clamping alone would let NaN through to the rounding.
    const double clamped = std::clamp(std::isfinite(scale) ? scale : 1.0, kMinimum, kMaximum);
    slider_->setValue(static_cast<int>(std::lround(clamped * kStepsPerUnit)));
}

void SliderMenuItemView::sliderValueDidChange() {
    const double scale = value();
    // Cut toward zero: 1.255 reads 125%, not 126%.
    label_->setText(QString::number(static_cast<long long>(std::trunc(scale * 100))) + "%");
    if (sliderChanged) sliderChanged(scale);
}

void SliderMenuItemView::setHovered(bool hovered) {
    // Entering can deliver both `Enter` and `HoverEnter`; the second must not restart the fade.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    // From wherever the last animation got to, so a quick pass ends at rest.
    animation_->stop();
    animation_->setStartValue(fade_->opacity());
    animation_->setEndValue(hovered ? 1.0 : kRestingOpacity);
    animation_->start();
}

double SliderMenuItemView::opacity() const {
    return fade_->opacity();
}

bool SliderMenuItemView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) setHovered(true);
        if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) setHovered(false);
    }
    // The events are only observed, so the panel still receives them.
    return QWidgetAction::eventFilter(watched, event);
}

}  // namespace wharfside
