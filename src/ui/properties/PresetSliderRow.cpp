/*
 * Shows a bound number as a choice among named presets or as a slider position. refresh reads the
 * number, syncSelection settles which segment it belongs to, and show paints the result. Clicks
 * enter through applySelection and slider moves through valueChanged, both writing to the binding.
 * isCustom_ holds the slider open across refreshes, and showing_ marks slider changes made by show
 * itself.
 */
#include "ui/properties/PresetSliderRow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/TextStyle.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

PresetSliderRow::PresetSliderRow(std::vector<PresetValue> presets, DoubleBinding value, Range range,
                                 std::function<QString(double)> valueLabel, QWidget* parent)
    : QWidget(parent),
      presets_(std::move(presets)),
      value_(std::move(value)),
      range_(range),
      valueLabel_(std::move(valueLabel)) {
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    auto* segmentRow = new QHBoxLayout;
    segmentRow->setSpacing(0);
    auto addSegment = [&](const QString& label) {
        auto* button = new QPushButton(label);
        button->setCheckable(true);
        button->setAccessibleName(label);
        segments_->addButton(button);
        segmentRow->addWidget(button);
        // The label alone identifies a segment, so labels must be distinct and no preset may be
        // called "Custom".
        connect(button, &QPushButton::clicked, this, [this, label] { applySelection(label); });
    };
    for (const auto& preset : presets_) addSegment(preset.label);
    addSegment(kCustom);
    segmentRow->addStretch();

    slider_ = new QSlider(Qt::Horizontal);
    // One position per step: 0 to 1 by 0.1 gives positions 0 to 10.
    const int steps = range_.step > 0 ? int(std::lround((range_.upper - range_.lower) / range_.step)) : 100;
    slider_->setRange(0, std::max(steps, 1));
    slider_->setMinimumWidth(160);
    turnPageWithWheel(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // show moves the slider too. Without the guard, merely showing 0.12 on a 0.1 grid would
        // write 0.1 back.
        if (!showing_) value_.set(sliderValue(position));
    });
    sliderText_ = makeCaption({});
    sliderText_->setWordWrap(false);
    sliderText_->setFixedWidth(64);
    sliderRow_ = new QWidget;
    auto* sliderLayout = new QHBoxLayout(sliderRow_);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    sliderLayout->setSpacing(8);
    sliderLayout->addWidget(slider_, 1);
    sliderLayout->addWidget(sliderText_);
    plainText_ = makeCaption({});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(segmentRow);
    layout->addWidget(sliderRow_);
    layout->addWidget(plainText_);
    refresh();
}

void PresetSliderRow::refresh() {
    const double value = value_.get();
    syncSelection(value);
    show(value);
}

void PresetSliderRow::syncSelection(double value) {
    // Skipping the presets here keeps the slider from closing when a drag passes over a preset's
    // value.
    if (isCustom_) {
        selection_ = kCustom;
        return;
    }
    for (const auto& preset : presets_)
        if (std::abs(preset.value - value) <= kMatchTolerance) {
            selection_ = preset.label;
            return;
        }
    selection_ = kCustom;
    // A value off every preset opens the slider for good: with a preset at 0.5, 0.5004 selects it,
    // but 0.502 switches to "Custom", and a later 0.5 does not switch back.
    isCustom_ = true;
}

void PresetSliderRow::applySelection(const QString& selection) {
    if (selection == kCustom) {
        // Picking "Custom" writes nothing; the slider opens at the present value.
        isCustom_ = true;
        selection_ = kCustom;
        show(value_.get());
        return;
    }
    for (const auto& preset : presets_)
        if (preset.label == selection) {
            // Cleared before the write, because the owner may call refresh from within set, and
            // syncSelection would then still answer "Custom".
            isCustom_ = false;
            value_.set(preset.value);
            // The owner may apply the value later; until then the picked segment stays chosen.
            selection_ = preset.label;
            const double current = value_.get();
            // If the owner has not applied the value yet, syncing would jump back to the old
            // value's preset or open the slider, so the pick is left as it is.
            if (std::abs(current - preset.value) <= kMatchTolerance) syncSelection(current);
            show(current);
            return;
        }
    show(value_.get());
}

void PresetSliderRow::show(double value) {
    showing_ = true;
    // setChecked does not emit clicked, so applySelection is not entered again. The group is
    // exclusive: checking the chosen button is what releases the previous one.
    for (auto* button : segments_->buttons()) button->setChecked(button->text() == selection_);
    sliderRow_->setVisible(isCustom_);
    plainText_->setVisible(!isCustom_);
    // The slider can only show the nearest position, while the text below is made from the exact
    // value.
    slider_->setValue(sliderPosition(value));
    const QString text = valueLabel_ ? valueLabel_(value) : QString::number(value);
    sliderText_->setText(text);
    plainText_->setText(text);
    showing_ = false;
}

QString PresetSliderRow::valueText() const {
    return isCustom_ ? sliderText_->text() : plainText_->text();
}

std::vector<QAbstractButton*> PresetSliderRow::segments() const {
    const auto buttons = segments_->buttons();
    return {buttons.begin(), buttons.end()};
}

double PresetSliderRow::sliderValue(int position) const {
    // Rounding the step count can carry the last position past the end: 0 to 1 by 0.6 has
    // positions 0 to 2, and 2 * 0.6 = 1.2 is clamped to 1. lower must not exceed upper.
    return std::clamp(range_.lower + position * range_.step, range_.lower, range_.upper);
}

int PresetSliderRow::sliderPosition(double value) const {
    // Keeps a zero step out of the division and a value that is not finite out of lround.
    // Otherwise the value is clamped and rounded: from 0 by 0.1, 0.34 sits at position 3.
    if (!(range_.step > 0) || !std::isfinite(value)) return 0;
    return int(std::lround((std::clamp(value, range_.lower, range_.upper) - range_.lower) / range_.step));
}

}  // namespace wharfside
