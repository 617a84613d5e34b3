/*
 * Builds a settings page whose widgets hold no state of their own: the binding has the
 * configuration, and the page is redrawn from it after each edit. A click on a preset row or a
 * move of the slider copies the configuration, changes one field, writes the copy back, reports
 * what the binding then returns and ends in `refresh`. The rows are matched to presets by
 * position, so the preset table and the row vector must keep the same order. `refresh` moves the
 * slider with its signals blocked, which keeps display from turning into another edit.
 */
#include "widgets/core/SpacerConfigView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// The order here is the order of the rows on the page. `rows_[i]` belongs to `kPresets[i]`, and
// both `presetRow` and `refresh` rely on that pairing.
constexpr SpacerSizePreset kPresets[] = {SpacerSizePreset::quarter, SpacerSizePreset::half,
                                         SpacerSizePreset::single, SpacerSizePreset::double_,
                                         SpacerSizePreset::custom};

// The share of the icon size a preset stands for. Custom has no share and yields 0, so
// `presetValueLabel` handles it before calling this.
double factor(SpacerSizePreset preset) {
    switch (preset) {
        case SpacerSizePreset::quarter:
            return 0.25;
        case SpacerSizePreset::half:
            return 0.5;
        case SpacerSizePreset::single:
            return 1.0;
        case SpacerSizePreset::double_:
            return 2.0;
        case SpacerSizePreset::custom:
            break;
    }
    return 0;
}

// The length is passed along because a string view need not end in a null character.
QString rawName(SpacerSizePreset preset) {
    const std::string_view raw = toRaw(preset);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

}  // namespace

SpacerConfigView::SpacerConfigView(ConfigurationBinding<SpacerConfiguration> configuration, OnChange onChange,
                                   double exampleIconSize, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      exampleIconSize_(exampleIconSize) {
    // The colours are taken from the palette once, while the page is built, and handed to the
    // labels.
    const ControlPalette colours{palette()};
    QVBoxLayout* column = widgetSettingsPageColumn(*this, nullptr, 24);
    // The widget that carries the column's layout; both sections are created as its children.
    QWidget* content = column->parentWidget();

    auto* sizeContent = new QWidget;
    auto* sizeColumn = new QVBoxLayout(sizeContent);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->setSpacing(12);
    sizeColumn->addWidget(styledLabel(
        tr("Choose a preset that scales with dock icon size, or use Custom for an exact spacer width."),
        TextStyle::caption, QFont::Normal, colours.secondary(), sizeContent));
    auto* rowsColumn = new QVBoxLayout;
    rowsColumn->setSpacing(8);
    for (const SpacerSizePreset preset : kPresets) {
        // The callback captures `preset` by value, since the loop variable is gone by the time a
        // card is clicked.
        auto* row = new OptionCard(
            {rawName(preset), description(preset), {}}, false, [this, preset] { selectPreset(preset); },
            sizeContent);
        row->setObjectName("spacer.preset." + rawName(preset));
        rows_.push_back(row);
        rowsColumn->addWidget(row);
    }
    sizeColumn->addLayout(rowsColumn);
    column->addWidget(new WidgetSettingsSection("Size", sizeContent, content));

    auto* customContent = new QWidget;
    auto* customColumn = new QVBoxLayout(customContent);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* headingTexts = new QVBoxLayout;
    headingTexts->setSpacing(4);
    headingTexts->addWidget(styledLabel(tr("Spacer size"), TextStyle::subheadline, QFont::Medium,
                                        colours.primary(), customContent));
    headingTexts->addWidget(styledLabel(tr("Set the exact space the spacer occupies in the dock."),
                                        TextStyle::caption, QFont::Normal, colours.secondary(),
                                        customContent));
    heading->addLayout(headingTexts, 1);
    // Starts empty; `refresh` fills in the number at the end of the constructor and after each
    // edit.
    customSizeLabel_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.secondary(), customContent);
    customSizeLabel_->setWordWrap(false);
    heading->addWidget(customSizeLabel_, 0, Qt::AlignTop);
    customColumn->addLayout(heading);
    slider_ = new QSlider(Qt::Horizontal, customContent);
    slider_->setObjectName("spacer.customSize");
    // The range is set before the signal is connected. A new slider stands at 0, so a minimum of 1
    // moves it at once, and a connected handler would write that 1 over the stored size.
    slider_->setRange(int(SpacerConfiguration::kCustomSizeRange.minimum),
                      int(SpacerConfiguration::kCustomSizeRange.maximum));
    slider_->setSingleStep(1);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { setCustomSize(value); });
    customColumn->addWidget(slider_);
    auto* ends = new QHBoxLayout;
    ends->addWidget(
        styledLabel(tr("1 px"), TextStyle::caption2, QFont::Normal, colours.secondary(), customContent));
    ends->addStretch(1);
    ends->addWidget(
        styledLabel(tr("3000 px"), TextStyle::caption2, QFont::Normal, colours.secondary(), customContent));
    customColumn->addLayout(ends);
    customSection_ = new WidgetSettingsSection("Custom Size", customContent, content);
    column->addWidget(customSection_);
    column->addStretch(1);

    // Must stay last: `refresh` uses the rows, the custom section, the size label and the slider,
    // and the three pointers have no value until the code above sets them.
    refresh();
}

QString SpacerConfigView::description(SpacerSizePreset preset) {
    switch (preset) {
        case SpacerSizePreset::quarter:
            return QString::fromUtf8("Subtle separation (¼ icon size)");
        case SpacerSizePreset::half:
            return QString::fromUtf8("Moderate spacing (½ icon size)");
        case SpacerSizePreset::single:
            return QString::fromUtf8("Full icon width (1× icon size)");
        case SpacerSizePreset::double_:
            return QString::fromUtf8("Wide separation (2× icon size)");
        case SpacerSizePreset::custom:
            return "Set an exact spacer size";
    }
    return {};
}

// Not a number is sorted out first because it fails both range comparisons and would reach the
// cast, which is undefined for it. For example 12.5 gives 13, -2.5 gives -3, and infinity gives
// the largest whole number.
long long SpacerConfigView::wholePixels(double length) {
    if (std::isnan(length)) return 0;
    const double rounded = std::round(length);
    // 2^63 is the first double past the range; the largest double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit) return std::numeric_limits<long long>::max();
    // Strictly less, because -2^63 itself still fits and may be cast.
    if (rounded < -limit) return std::numeric_limits<long long>::min();
    return static_cast<long long>(rounded);
}

// With an example icon size of 64, a quarter is 0.25 × 64 = 16 and reads "16px". Custom ignores
// the icon size and shows the stored length, even while another preset is selected.
QString SpacerConfigView::presetValueLabel(SpacerSizePreset preset) const {
    const double length = preset == SpacerSizePreset::custom ? configuration_.get().customSize
                                                             : factor(preset) * exampleIconSize_;
    return QString::number(wholePixels(length)) + "px";
}

void SpacerConfigView::selectPreset(SpacerSizePreset preset) {
    // Working on a copy of the whole configuration keeps the other fields, so a custom size
    // survives a switch to another preset and is there again when Custom is chosen.
    SpacerConfiguration configuration = configuration_.get();
    configuration.sizePreset = preset;
    configuration_.set(configuration);
    // The binding is read again instead of passing the local copy, so the listener gets what was
    // really kept. An empty callback is skipped, as calling it would throw.
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

// The size is written as given, without a limit here; the slider's own range bounds what arrives
// through it. The selected preset is left alone.
void SpacerConfigView::setCustomSize(double size) {
    SpacerConfiguration configuration = configuration_.get();
    configuration.customSize = size;
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

// Finds the row by the shared position in `kPresets`; a preset that is not in the table gives
// null.
OptionCard* SpacerConfigView::presetRow(SpacerSizePreset preset) const {
    for (std::size_t index = 0; index < rows_.size(); ++index)
        if (kPresets[index] == preset) return rows_[index];
    return nullptr;
}

void SpacerConfigView::refresh() {
    const SpacerConfiguration configuration = configuration_.get();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        rows_[index]->setSelected(configuration.sizePreset == kPresets[index]);
        // The badges are renewed on each refresh because the one for Custom follows the stored
        // size.
        rows_[index]->setBadge(presetValueLabel(kPresets[index]));
    }
    const bool custom = configuration.sizePreset == SpacerSizePreset::custom;
    // Hiding the section only affects the display; the stored custom size stays.
    customSection_->setVisible(custom);
    const long long pixels = wholePixels(configuration.customSize);
    customSizeLabel_->setText(QString::asprintf("%lld", pixels) + " px");
    // Showing the size is no change of it.
    const QSignalBlocker quiet(slider_);
    // The number is clamped while still a `long long`, so narrowing to `int` cannot overflow. With
    // a range of 1 to 3000, a stored 5000 puts the slider at 3000 while the label still reads
    // "5000 px" and the binding keeps 5000.
    slider_->setValue(int(std::clamp<long long>(pixels, slider_->minimum(), slider_->maximum())));
}

}  // namespace wharfside
