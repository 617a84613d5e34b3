/*
 * Builds the settings page shared by the gauges and the preview at its top. The binding holds the
 * current configuration: a control's handler copies it, changes one field and passes the copy to
 * write(), which stores it, updates the page through refresh() and then calls the change callback.
 * refresh() takes its values from the binding and not from the controls, so chips, rows and
 * preview follow what was stored. The constructor has to create the controls before it calls
 * refresh(), which dereferences them.
 */
#include "widgets/system/SystemStatsConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/RingSettingsPage.h"
#include "widgets/system/SystemStatsWidget.h"

namespace wharfside {

// The side is the diameter rounded up, so a fractional diameter is not clipped: 84.5 gives 85
// pixels. The level is set once here; display() later changes the look and not the level.
SystemGaugePreview::SystemGaugePreview(SystemStatsConfigInfo info, double diameter, QWidget* parent)
    : WidgetGaugeRing(parent), info_(std::move(info)), diameter_(diameter) {
    setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    // Reads the member, because the parameter was moved from in the initialiser list.
    setProgress(info_.previewFraction);
}

// Keeps the tint besides handing it to the base class, because the battery branch of paintEvent()
// passes it to the glyph painter itself.
void SystemGaugePreview::display(const SystemGaugeConfiguration& configuration, const QColor& tint) {
    configuration_ = configuration;
    tint_ = tint;
    setTint(tint);
    update();
}

// A level of 0.426 reads 42% here, while the sampler's free percentText() rounds it to 43%.
QString SystemGaugePreview::percentText() const {
    return QString::number(static_cast<long long>(info_.previewFraction * 100)) + '%';
}

// The base size is 22% of the diameter, scaled by the preset: a diameter of 84 and a multiplier of
// 1 give 18.48, which paintCenter() rounds to 18 pixels.
double SystemGaugePreview::numberFontSize() const {
    return diameter_ * 0.22 * multiplier(configuration_.fontSizePreset);
}

void SystemGaugePreview::paintEvent(QPaintEvent* event) {
    if (!info_.isBattery) return WidgetGaugeRing::paintEvent(event);
    QPainter painter(this);
    // A reading made up from the sample level, with no detail text and not charging, so the
    // battery preview uses the same glyph painter without touching a sampler.
    const SystemUsageReading sample{
        info_.previewFraction, percentText().toStdString(), "", "battery.100", true, false};
    paintBatteryGlyph(
        painter, QRectF(rect()), diameter_, sample,
        {tint_, configuration_.fontSizePreset, configuration_.textColor, configuration_.textCustomColor},
        palette());
}

// Number and label are stacked as one block, centred vertically in the square. With heights of 20
// and 10 around a centre of 42, the number starts at 27 and the label at 47. A hidden label counts
// as height 0, which centres the number alone.
void SystemGaugePreview::paintCenter(QPainter& painter, const QRectF& square) {
    const GaugeTextColors colours =
        gaugeTextColors(configuration_.textColor, configuration_.textCustomColor, palette());
    QFont number;
    number.setWeight(QFont::DemiBold);
    // QFont accepts pixel sizes above zero only, so a tiny diameter is held at 1.
    number.setPixelSize(std::max(1, int(std::lround(numberFontSize()))));
    QFont label;
    label.setWeight(QFont::Bold);
    label.setPixelSize(9);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const double numberHeight = QFontMetricsF(number).height();
    const double labelHeight = showsLabel() ? QFontMetricsF(label).height() : 0;
    const double top = square.center().y() - (numberHeight + labelHeight) / 2;
    painter.setFont(number);
    painter.setPen(colours.number);
    painter.drawText(QRectF(square.left(), top, square.width(), numberHeight), Qt::AlignCenter,
                     percentText());
    if (!showsLabel()) return;
    painter.setFont(label);
    painter.setPen(colours.label);
    painter.drawText(QRectF(square.left(), top + numberHeight, square.width(), labelHeight), Qt::AlignCenter,
                     QString::fromStdString(info_.metricLabel).toUpper());
}

// Includes 2.0, the default refresh interval, so the page of a new gauge opens with a chip
// selected.
std::vector<SystemStatsConfigView::IntervalOption> SystemStatsConfigView::defaultIntervals() {
    return {{"1s", 1.0}, {"2s", 2.0}, {"5s", 5.0}, {"10s", 10.0}};
}

// Adds the sections in the order they appear on the page. Chips start unselected and the optional
// rows are created whatever the configuration says, because the closing refresh() sets selection
// and visibility.
SystemStatsConfigView::SystemStatsConfigView(ConfigurationBinding<SystemGaugeConfiguration> configuration,
                                             SystemStatsConfigInfo info, OnChange onChange,
                                             double previewDiameter,
                                             std::vector<IntervalOption> intervalOptions, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      info_(std::move(info)),
      onChange_(std::move(onChange)),
      intervals_(std::move(intervalOptions)) {
    const RingSettingsPage page = makeRingSettingsPage(
        *this, new WidgetSettingsHeader(
                   QString::fromStdString(info_.icon), Color::systemColor("blue").value_or(Color{}),
                   QString::fromStdString(info_.title), QString::fromStdString(info_.subtitle), this));
    QWidget* content = page.content;
    QVBoxLayout* stack = page.stack;
    preview_ = new SystemGaugePreview(info_, previewDiameter, content);
    addLivePreview(page, preview_);

    // Records the title as the section is added, which keeps sectionTitles() in page order, and
    // returns the group for the one caller that keeps it, the label section.
    const auto section = [&](const QString& title, QWidget* body) {
        sectionTitles_.push_back(title);
        auto* group = new WidgetSettingsSection(title, body, content);
        stack->addWidget(group);
        return group;
    };

    // Color.
    auto* colorBody = new QWidget;
    auto* colorColumn = new QVBoxLayout(colorBody);
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(12);
    auto* modes = settingsChipRow();
    const std::pair<QString, SystemGaugeColorMode> modeChoices[] = {
        {tr("Automatic"), SystemGaugeColorMode::automatic}, {tr("Fixed"), SystemGaugeColorMode::fixed}};
    // The order matters: refresh() takes chip 0 for automatic and chip 1 for fixed.
    for (std::size_t index = 0; index < colorModeChips_.size(); ++index) {
        // Copied into a local for the handler to capture by value, since modeChoices is gone once
        // the constructor returns.
        const SystemGaugeColorMode mode = modeChoices[index].second;
        colorModeChips_[index] = new WidgetSelectableChip(
            modeChoices[index].first, false, [this, mode] { selectColorMode(mode); }, colorBody);
        modes->addWidget(colorModeChips_[index]);
    }
    colorColumn->addLayout(modes);
    // The row gets a getter and a setter instead of a colour. The setter fetches the configuration
    // anew when it runs, so changes made to other fields since the page was built are kept.
    ringColor_ = new WidgetColorRow(tr("Ring color"),
                                    {[this] { return configuration_.get().fixedColor; },
                                     [this](const Color& color) {
                                         SystemGaugeConfiguration c = configuration_.get();
                                         c.fixedColor = color;
                                         write(c);
                                     }},
                                    false, colorBody);
    colorColumn->addWidget(ringColor_);
    // The label is handed back through the pointer for automaticColorNote(), while refresh() shows
    // or hides the whole row, symbol included.
    automaticNoteRow_ = settingsSymbolCaption(
        "paintpalette", QString::fromStdString(info_.automaticColorDescription), &automaticNote_, colorBody);
    colorColumn->addWidget(automaticNoteRow_);
    section(tr("Color"), colorBody);

    // Text Color.
    auto* textBody = new QWidget;
    auto* textColumn = new QVBoxLayout(textBody);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(12);
    auto* texts = settingsChipRow();
    const std::pair<QString, SystemGaugeTextColor> textChoices[] = {
        {tr("Automatic"), SystemGaugeTextColor::automatic},
        {tr("White"), SystemGaugeTextColor::light},
        {tr("Black"), SystemGaugeTextColor::dark},
        {tr("Custom"), SystemGaugeTextColor::custom}};
    // textOrder in refresh() repeats the order of textChoices; change both together, or the wrong
    // chip is shown as selected.
    for (std::size_t index = 0; index < textColorChips_.size(); ++index) {
        const SystemGaugeTextColor choice = textChoices[index].second;
        textColorChips_[index] = new WidgetSelectableChip(
            textChoices[index].first, false, [this, choice] { selectTextColor(choice); }, textBody);
        texts->addWidget(textColorChips_[index]);
    }
    textColumn->addLayout(texts);
    customTextColor_ = new WidgetColorRow(tr("Custom text color"),
                                          {[this] { return configuration_.get().textCustomColor; },
                                           [this](const Color& color) {
                                               SystemGaugeConfiguration c = configuration_.get();
                                               c.textCustomColor = color;
                                               write(c);
                                           }},
                                          false, textBody);
    textColumn->addWidget(customTextColor_);
    textNoteRow_ = settingsSymbolCaption(
        "textformat",
        tr("\u201CAutomatic\u201D follows your system\u2019s Light/Dark appearance. Pick White, "
           "Black or a Custom color to keep the number and label readable on your dock "
           "background."),
        nullptr, textBody);
    textColumn->addWidget(textNoteRow_);
    section(tr("Text Color"), textBody);

    // Update Rate.
    auto* rateBody = new QWidget;
    auto* rateColumn = new QVBoxLayout(rateBody);
    rateColumn->setContentsMargins(0, 0, 0, 0);
    rateColumn->setSpacing(8);
    auto* rates = settingsChipRow();
    // Chips are added in the order of intervals_ because refresh() pairs the two by index. An
    // empty list leaves the row without chips.
    for (const IntervalOption& option : intervals_) {
        auto* chip = new WidgetSelectableChip(
            option.label, false, [this, seconds = option.seconds] { selectRefreshInterval(seconds); },
            rateBody);
        intervalChips_.push_back(chip);
        rates->addWidget(chip);
    }
    rateColumn->addLayout(rates);
    rateColumn->addWidget(makeCaption(
        tr("How often the gauge samples. Faster feels more live; slower is lighter on the CPU."), rateBody));
    section(tr("Update Rate"), rateBody);

    // Label.
    if (!info_.isBattery) {
        labelToggle_ = new QCheckBox(
            tr("Show \u201C%1\u201D under the number").arg(QString::fromStdString(info_.metricLabel)));
        // clicked is emitted for the user's action and not for setChecked(), so refresh() can set
        // the box without causing another write; toggled would be emitted for both.
        connect(labelToggle_, &QCheckBox::clicked, this, [this](bool on) {
            SystemGaugeConfiguration c = configuration_.get();
            c.showLabel = on;
            write(c);
        });
        // Stays null on the battery's page, as does the toggle, which is why refresh() tests the
        // toggle before using it.
        labelSection_ = section(tr("Label"), labelToggle_);
    }

    // Number Size.
    auto [sizeBody, sizeColumn] = settingsSectionBody(8);
    // sizeCards_ has to be filled here, before refresh() goes through its entries.
    addFontSizePresetCards(*sizeColumn, sizeBody, sizeCards_, [this](FontSizePreset preset) {
        SystemGaugeConfiguration c = configuration_.get();
        c.fontSizePreset = preset;
        write(c);
    });
    section(tr("Number Size"), sizeBody);
    stack->addStretch(1);
    // Shows the stored settings for the first time. Calling refresh() and not write() means that
    // opening the page neither stores anything nor calls the callback.
    refresh();
}

// Defined here and not in the header because the header only forward-declares WidgetColorRow, and
// converting it to QWidget needs the full type.
QWidget* SystemStatsConfigView::ringColorRow() const {
    return ringColor_;
}

QWidget* SystemStatsConfigView::customTextColorRow() const {
    return customTextColor_;
}

void SystemStatsConfigView::selectColorMode(SystemGaugeColorMode mode) {
    SystemGaugeConfiguration c = configuration_.get();
    if (c.colorMode == mode) return;
    c.colorMode = mode;
    write(c);
}

void SystemStatsConfigView::selectTextColor(SystemGaugeTextColor color) {
    SystemGaugeConfiguration c = configuration_.get();
    if (c.textColor == color) return;
    c.textColor = color;
    write(c);
}

// Has no check for an unchanged value: choosing the current interval again stores it and calls the
// callback.
void SystemStatsConfigView::selectRefreshInterval(double seconds) {
    SystemGaugeConfiguration c = configuration_.get();
    c.refreshInterval = seconds;
    write(c);
}

// In automatic mode the preview takes the descriptor's sample colour; the level thresholds of
// tintColor() play no part here.
QColor SystemStatsConfigView::previewTint() const {
    const SystemGaugeConfiguration c = configuration_.get();
    return gaugeColor(c.colorMode == SystemGaugeColorMode::fixed ? c.fixedColor : info_.previewColor);
}

// The order matters: the binding is set first because refresh() and the callback argument are both
// read back from it. The page is therefore up to date when the callback runs. An empty callback is
// allowed.
void SystemStatsConfigView::write(const SystemGaugeConfiguration& configuration) {
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

// Copies state one way, from the binding to the controls, and does not call write(), so write()
// can call it without a loop.
void SystemStatsConfigView::refresh() {
    const SystemGaugeConfiguration c = configuration_.get();
    colorModeChips_[0]->setSelected(c.colorMode == SystemGaugeColorMode::automatic);
    colorModeChips_[1]->setSelected(c.colorMode == SystemGaugeColorMode::fixed);
    const bool fixed = c.colorMode == SystemGaugeColorMode::fixed;
    // The colour row and the automatic note share one place on the page: one is shown when the
    // other is hidden. The custom text colour and its note below work the same way.
    ringColor_->setVisible(fixed);
    automaticNoteRow_->setVisible(!fixed);
    const SystemGaugeTextColor textOrder[] = {SystemGaugeTextColor::automatic, SystemGaugeTextColor::light,
                                              SystemGaugeTextColor::dark, SystemGaugeTextColor::custom};
    for (std::size_t index = 0; index < textColorChips_.size(); ++index)
        textColorChips_[index]->setSelected(c.textColor == textOrder[index]);
    const bool custom = c.textColor == SystemGaugeTextColor::custom;
    customTextColor_->setVisible(custom);
    textNoteRow_->setVisible(!custom);
    // Intervals are floating-point, so they match within 0.01 s. A stored interval that is not on
    // offer, such as 3.0, leaves all chips unselected.
    for (std::size_t index = 0; index < intervalChips_.size(); ++index)
        intervalChips_[index]->setSelected(std::abs(c.refreshInterval - intervals_[index].seconds) < 0.01);
    if (labelToggle_) labelToggle_->setChecked(c.showLabel);
    for (FontSizePresetCard* card : sizeCards_) card->setSelected(card->preset() == c.fontSizePreset);
    // The wells get their colour through the getters given at construction and nothing is pushed
    // to them here, so they are told to repaint.
    ringColor_->well()->update();
    customTextColor_->well()->update();
    preview_->display(c, previewTint());
}

// Lists the four gauge identifiers under one page type. The identifier of the page being opened
// selects the descriptor, and that decides the titles, the sample level and whether the label
// section exists.
WidgetConfigFamily systemStatsConfigFamily() {
    return configFamily<SystemGaugeConfiguration>(
        "system stats",
        {CPUUsageWidget::metadata().identifier, MemoryUsageWidget::metadata().identifier,
         GPUUsageWidget::metadata().identifier, BatteryUsageWidget::metadata().identifier},
        "Saving system stats configuration: ", LiveChangeKind::forwarding,
        [](const WidgetConfigPage<SystemGaugeConfiguration>& page) {
            // The remaining arguments keep their defaults: an 84-pixel preview and the four
            // intervals of defaultIntervals().
            return new SystemStatsConfigView(page.configuration, systemStatsInfo(page.identifier),
                                             page.onChange);
        });
}

}  // namespace wharfside
