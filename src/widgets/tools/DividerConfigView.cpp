/*
 * Builds the divider's settings page, a colour well and a spacing slider, and carries their edits
 * into the bound configuration. The page keeps no copy of the values: controls read the binding,
 * change one field and go through write, which stores the result, refreshes the controls and then
 * tells the listener. A flag keeps that refresh from being taken for an edit by the user.
 */
#include "widgets/tools/DividerConfigView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// A medium subheadline over its caption, 4 apart.
QWidget* dividerTitledText(const QString& title, const QString& caption, QWidget* parent) {
    // The parents given here own the widgets, so nothing is deleted by hand.
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* heading = new QLabel(title, column);
    heading->setFont(textStyleFont(*heading, TextStyle::subheadline, QFont::Medium));
    layout->addWidget(heading);
    layout->addWidget(makeCaption(caption, column));
    return column;
}

}  // namespace

DividerConfigView::DividerConfigView(ConfigurationBinding<DividerConfiguration> configuration,
                                     OnChange onChange, QWidget* parent)
    : QWidget(parent), configuration_(std::move(configuration)), onChange_(std::move(onChange)) {
    QVBoxLayout* stack = widgetSettingsPageColumn(*this, nullptr, 24);
    // The widget that holds the column; both sections are made as its children.
    QWidget* content = stack->parentWidget();
    const ControlPalette colors{palette()};

    // Appearance.
    auto* appearance = new QWidget(content);
    auto* colorRow = new QHBoxLayout(appearance);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addWidget(
        dividerTitledText(tr("Line color"), tr("Color used for the divider line."), appearance));
    colorRow->addStretch(1);
    colorWell_ = new ColorWell({[this] { return configuration_.get().lineColor; },
                                [this](const Color& color) {
                                    // Starts from the configuration as it is now, so a spacing
                                    // changed since the page opened is kept.
                                    DividerConfiguration c = configuration_.get();
                                    c.lineColor = color;
                                    write(c);
                                }},
                               appearance);
    colorRow->addWidget(colorWell_);
    sectionTitles_.push_back(tr("Appearance"));
    stack->addWidget(new WidgetSettingsSection(tr("Appearance"), appearance, content));

    // Spacing.
    auto* spacing = new QWidget(content);
    auto* spacingColumn = new QVBoxLayout(spacing);
    spacingColumn->setContentsMargins(0, 0, 0, 0);
    spacingColumn->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->addWidget(
        dividerTitledText(tr("Side spacing"), tr("Adds clear space on both sides of the divider."), spacing),
        0, Qt::AlignTop);
    heading->addStretch(1);
    valueLabel_ = styledLabel({}, TextStyle::caption, QFont::Normal, colors.secondary(), spacing);
    // Keeps the value on one line beside the heading.
    valueLabel_->setWordWrap(false);
    heading->addWidget(valueLabel_, 0, Qt::AlignTop);
    spacingColumn->addLayout(heading);
    slider_ = new QSlider(Qt::Horizontal, spacing);
    // The range is set before the slot is connected. Raising the minimum to 1 moves a new slider
    // from 0 to 1 and signals it, which would otherwise be written as the user's choice.
    slider_->setRange(1, int(DividerConfiguration::kLargestSpacing));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Setting the slider from refresh signals too. Without this check, a stored spacing of 4.6
        // could be overwritten with the slider's 5 just by opening the page.
        if (refreshing_) return;
        DividerConfiguration c = configuration_.get();
        c.sideSpacing = value;
        write(c);
    });
    spacingColumn->addWidget(slider_);
    auto* ends = new QHBoxLayout;
    ends->setContentsMargins(0, 0, 0, 0);
    ends->addWidget(
        styledLabel(tr("Tight"), TextStyle::caption2, QFont::Normal, colors.secondary(), spacing));
    ends->addStretch(1);
    ends->addWidget(
        styledLabel(tr("Roomy"), TextStyle::caption2, QFont::Normal, colors.secondary(), spacing));
    spacingColumn->addLayout(ends);
    sectionTitles_.push_back(tr("Spacing"));
    stack->addWidget(new WidgetSettingsSection(tr("Spacing"), spacing, content));
    stack->addStretch(1);
    // Fills the slider and the value label, which is empty until now.
    refresh();
}

QString DividerConfigView::spacingText(double spacing) {
    // What cannot be rounded to a whole number shows as the spacing the divider draws with.
    const double shown = std::isfinite(spacing) && std::fabs(spacing) < 9.2e18
                             ? spacing
                             : DividerConfiguration{Uuid::generate(), {}, spacing}.usedSpacing();
    return tr("%1 px each side").arg(static_cast<qlonglong>(std::llround(shown)));
}

void DividerConfigView::write(const DividerConfiguration& configuration) {
    // Stored first, because refresh and the listener both read the value back from the binding.
    // The listener thus gets what the binding holds, not the argument, and may be empty.
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

void DividerConfigView::refresh() {
    const DividerConfiguration c = configuration_.get();
    refreshing_ = true;
    // The slider takes the spacing the divider draws with and holds it within its range, while the
    // label shows the stored one. The two can differ when the stored value lies outside that
    // range.
    slider_->setValue(int(std::lround(c.usedSpacing())));
    // The slot runs inside setValue, so the flag can be cleared straight after it.
    refreshing_ = false;
    valueLabel_->setText(spacingText(c.sideSpacing));
    colorWell_->update();
}

WidgetConfigFamily dividerConfigFamily() {
    // Ties the divider's own identifier to its page, so the two cannot drift apart. The page gets
    // its binding and listener from the caller and is made without a parent.
    return configFamily<DividerConfiguration>("divider", {DividerWidget::metadata().identifier},
                                              "Saving divider configuration: ", LiveChangeKind::forwarding,
                                              [](const WidgetConfigPage<DividerConfiguration>& page) {
                                                  return new DividerConfigView(page.configuration,
                                                                               page.onChange);
                                              });
}

}  // namespace wharfside
