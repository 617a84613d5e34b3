/*
 * Builds the settings page of the Bluetooth battery widget and keeps its controls in step with the
 * stored configuration. An edit copies the current configuration, changes the copy and passes it
 * to one write step, which stores it, refreshes the page from the store and then tells the owner.
 * The controls are built once and refreshes only set their state, but the device rows are made
 * anew on each refresh and on the monitor's signals. A value set by a refresh must not come back
 * as an edit, so the sliders and the spin box are silenced meanwhile, and the check boxes and the
 * combo box use signals that setting a value does not send.
 */
#include "widgets/system/BluetoothBatteryConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "platform/Clock.h"
#include "platform/VisibleName.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/BluetoothBatteryWidget.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/RingSettingsPage.h"

namespace wharfside {

namespace {

// The preview's plate: a faint rounded fill behind the sample tiles.
class BluetoothPreviewPlate final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The fill is taken from the palette's text colour at each paint, so it follows a change
        // between light and dark.
        painter.setBrush(ControlPalette::with(palette().color(QPalette::WindowText), 0.06));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QVBoxLayout* bluetoothColumn(QWidget* body, int spacing) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A text at the leading edge and a value at the trailing one, both in the secondary colour.
QHBoxLayout* bluetoothValueRow(const QString& title, QLabel** value, QWidget* parent) {
    // The caller has to add the returned row to a layout. The value label is handed back through
    // the pointer with no text, and refresh fills it in.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = ControlPalette{parent->palette()}.secondary();
    auto* label = styledLabel(title, TextStyle::body, QFont::Normal, secondary, parent);
    label->setWordWrap(false);
    row->addWidget(label);
    row->addStretch(1);
    *value = styledLabel({}, TextStyle::body, QFont::Normal, secondary, parent);
    row->addWidget(*value);
    return row;
}

QLabel* bluetoothHeading(const QString& text, QWidget* parent) {
    return styledLabel(text, TextStyle::subheadline, QFont::Medium,
                       parent->palette().color(QPalette::WindowText), parent);
}

}  // namespace

const std::vector<BluetoothBatteryConfigView::IntervalOption>& BluetoothBatteryConfigView::intervalOptions() {
    // The interval chips are created from this list and refresh matches them to it by index, so a
    // new entry here needs no other change on the page.
    static const std::vector<IntervalOption> options = {{"15s", 15}, {"30s", 30}, {"1m", 60}, {"5m", 300}};
    return options;
}

const std::vector<BluetoothBatteryCell>& BluetoothBatteryConfigView::previewCells() {
    using C = BluetoothBatteryComponent;
    using K = BluetoothDeviceKind;
    // The samples cover the main states of a tile: several batteries, one healthy battery, a low
    // one, and a disconnected device without a level. The earbuds show 68, the lower of 74 and 68.
    // The mouse at 12 turns low once the threshold is 15 or more. These cells are ready-made and
    // do not pass through bluetoothBatteryCells, so the filter and the split option leave the
    // preview as it is.
    static const std::vector<BluetoothBatteryCell> cells = {
        {{"aa0000000001",
          "Wireless Earbuds Pro",
          K::airpods,
          true,
          {{C::left, 74}, {C::right, 68}, {C::caseBattery, 91}}},
         C::main,
         68},
        {{"aa0000000002", "Wireless Keyboard", K::keyboard, true, {{C::main, 88}}}, C::main, 88},
        {{"aa0000000003", "Wireless Mouse", K::mouse, true, {{C::main, 12}}}, C::main, 12},
        {{"aa0000000004", "Wireless Trackpad", K::trackpad, false, {}}, C::main, std::nullopt},
    };
    return cells;
}

QString BluetoothBatteryConfigView::relativeUpdateText(double secondsAgo) {
    // Truncated toward zero; a date in the future reads as now.
    const double whole = std::trunc(secondsAgo);
    // The negated comparison also catches NaN, for which every ordering test is false. An age of
    // 4.9 truncates to 4 and reads as now, and 5 gives "5s ago".
    if (!(whole >= 5)) return QStringLiteral("just now");
    if (whole < 60) return QString::number(static_cast<long long>(whole)) + "s ago";
    // Minutes are the largest unit: 119 seconds give "1m ago" and 7200 give "120m ago".
    const double minutes = std::trunc(whole / 60);
    // Infinity and other huge ages stop here, because casting a double beyond the range of long
    // long is undefined.
    if (minutes > double(std::numeric_limits<long long>::max())) return QStringLiteral("a long time ago");
    return QString::number(static_cast<long long>(minutes)) + "m ago";
}

QString BluetoothBatteryConfigView::deviceStatusText(const BluetoothDeviceSnapshot& device) {
    static const QString dot = QString::fromUtf8(" \u00B7 ");
    QString text = QString::fromUtf8(std::string(displayName(device.kind))) + dot +
                   (device.isConnected ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    // A device without levels gets this phrase in place of the percentages, whether it is
    // connected or not.
    if (device.levels.empty()) return text + dot + "no battery reported";
    // Indexed by the component's integer value, so the order must follow the enumeration. Levels
    // of 74, 68 and 91 for left, right and case add "L 74%", "R 68%" and "C 91%", each after a
    // dot, and a main battery has no prefix.
    static constexpr const char* prefixes[] = {"", "L ", "R ", "C "};
    for (const auto& [component, level] : device.sortedLevels())
        text += dot + prefixes[int(component)] + QString::number(level) + "%";
    return text;
}

// Builds the page from top to bottom with the chips unselected and the changing captions empty,
// then connects the monitor and calls refresh to fill in the state. That call has to stay last,
// because refresh uses the control members without testing them for null. The monitor is kept by
// reference and must outlive the page.
BluetoothBatteryConfigView::BluetoothBatteryConfigView(
    ConfigurationBinding<BluetoothBatteryConfiguration> configuration, OnChange onChange,
    BluetoothDeviceMonitor& monitor, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      monitor_(monitor),
      clock_(clock) {
    const RingSettingsPage page = makeRingSettingsPage(
        *this,
        new WidgetSettingsHeader(QStringLiteral("wave.3.right.circle"),
                                 Color::systemColor("blue").value_or(Color{}), tr("Bluetooth Battery"),
                                 tr("Charge and connection state for your Bluetooth accessories"), this));
    QWidget* content = page.content;
    QVBoxLayout* stack = page.stack;
    const QColor secondary = ControlPalette{content->palette()}.secondary();

    // The live preview.
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(6);
    previewRow_ = new BluetoothPreviewPlate(content);
    auto* previewLayout = new QHBoxLayout(previewRow_);
    previewLayout->setContentsMargins(0, 8, 0, 8);
    previewLayout->addStretch(1);
    for (const BluetoothBatteryCell& cell : previewCells()) {
        // The actions are empty, so a click on a sample does nothing, and without a dock state its
        // tooltip is the toolkit's own.
        auto* view =
            new BluetoothBatteryCellView(cell, configuration_.get(), kPreviewIconSize, {}, previewRow_);
        previewLayout->addWidget(view);
        previewViews_.push_back(view);
    }
    previewLayout->addStretch(1);
    previewColumn->addWidget(previewRow_);
    auto* previewCaption = styledLabel(tr("Live preview \u2014 sample devices"), TextStyle::caption2,
                                       QFont::Normal, secondary, content);
    previewCaption->setAlignment(Qt::AlignHCenter);
    previewColumn->addWidget(previewCaption);
    stack->addLayout(previewColumn);

    // Captures the constructor's locals by reference, so it may be called only while the
    // constructor runs.
    const auto section = [&](const QString& title, QWidget* body, int spacing) {
        sectionTitles_.push_back(title);
        stack->addWidget(new WidgetSettingsSection(title, body, spacing, content));
    };
    // Makes a slot out of a change to one setting. The slot reads the configuration when it is
    // called, not when it is built, so an edit does not undo one made earlier through another
    // control. Both lambdas capture by value, because the connections outlive the constructor's
    // locals.
    const auto edit = [this](auto change) {
        return [this, change](auto value) {
            BluetoothBatteryConfiguration c = configuration_.get();
            change(c, value);
            write(c);
        };
    };

    // Devices.
    auto* devicesBody = new QWidget;
    auto* devicesColumn = bluetoothColumn(devicesBody, 12);
    auto* filters = settingsChipRow();
    const std::pair<QString, BluetoothDeviceFilter> filterChoices[] = {
        {tr("Connected only"), BluetoothDeviceFilter::connectedOnly},
        {tr("Include offline"), BluetoothDeviceFilter::connectedAndPaired}};
    // The index ties a chip to its choice here and to its selected state in refresh, where chip 0
    // stands for connected only and chip 1 for the wider filter.
    for (std::size_t index = 0; index < filterChips_.size(); ++index) {
        const BluetoothDeviceFilter filter = filterChoices[index].second;
        filterChips_[index] = new WidgetSelectableChip(
            filterChoices[index].first, false, [this, filter] { selectFilter(filter); }, devicesBody);
        filters->addWidget(filterChips_[index]);
    }
    devicesColumn->addLayout(filters);
    filterCaption_ = makeCaption({}, devicesBody);
    devicesColumn->addWidget(filterCaption_);
    withoutBattery_ = new QCheckBox(tr("Show devices that don't report a battery"), devicesBody);
    // Uses clicked rather than toggled: refresh calls setChecked, which sends toggled but not
    // clicked, so it causes no write.
    connect(withoutBattery_, &QCheckBox::clicked, this,
            edit([](BluetoothBatteryConfiguration& c, bool on) { c.showDevicesWithoutBattery = on; }));
    devicesColumn->addWidget(withoutBattery_);
    split_ = new QCheckBox(tr("Show earbuds as separate left / right / case"), devicesBody);
    connect(split_, &QCheckBox::clicked, this,
            edit([](BluetoothBatteryConfiguration& c, bool on) { c.splitMultiCellDevices = on; }));
    devicesColumn->addWidget(split_);
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(
        styledLabel(tr("Maximum devices"), TextStyle::body, QFont::Normal, secondary, devicesBody));
    maxRow->addStretch(1);
    maxDevices_ = new QSpinBox(devicesBody);
    maxDevices_->setRange(BluetoothBatteryConfiguration::kMaxDevicesRange.minimum,
                          BluetoothBatteryConfiguration::kMaxDevicesRange.maximum);
    maxDevices_->setAccessibleName(tr("Maximum devices"));
    // This signal is also sent when the program sets the value, which is why refresh blocks the
    // spin box while it fills it.
    connect(maxDevices_, &QSpinBox::valueChanged, this,
            edit([](BluetoothBatteryConfiguration& c, int value) { c.maxDevices = value; }));
    maxRow->addWidget(maxDevices_);
    devicesColumn->addLayout(maxRow);
    section(tr("Devices"), devicesBody, 12);

    // Your Devices.
    auto* yoursBody = new QWidget;
    auto* yoursColumn = bluetoothColumn(yoursBody, 10);
    // Stays empty until rebuildDevices adds a row for each device. The placeholder below it speaks
    // for an empty list.
    deviceList_ = new QVBoxLayout;
    deviceList_->setContentsMargins(0, 0, 0, 0);
    deviceList_->setSpacing(10);
    yoursColumn->addLayout(deviceList_);
    devicesPlaceholder_ = makeCaption({}, yoursBody);
    yoursColumn->addWidget(devicesPlaceholder_);
    auto* rescanRow = new QHBoxLayout;
    rescan_ = new QPushButton(tr("Rescan"), yoursBody);
    // Only asks for a scan. The rows change through the monitor's signals, which are connected at
    // the end of the constructor.
    connect(rescan_, &QPushButton::clicked, this, [this] { monitor_.refresh(); });
    rescanRow->addWidget(rescan_);
    rescanRow->addStretch(1);
    updatedLabel_ = styledLabel({}, TextStyle::caption2, QFont::Normal, secondary, yoursBody);
    rescanRow->addWidget(updatedLabel_);
    yoursColumn->addLayout(rescanRow);
    section(tr("Your Devices"), yoursBody, 10);

    // Layout.
    auto* layoutBody = new QWidget;
    auto* layoutColumn = bluetoothColumn(layoutBody, 12);
    auto* layouts = settingsChipRow();
    // The order must be that of the layout enumeration, because refresh compares the enumeration's
    // integer value with the chip's index. The explanations there follow the same order.
    const std::pair<QString, BluetoothBatteryLayout> layoutChoices[] = {
        {tr("Icon + percent"), BluetoothBatteryLayout::iconAndPercent},
        {tr("Icon + bar"), BluetoothBatteryLayout::iconAndBar},
        {tr("Icon only"), BluetoothBatteryLayout::iconOnly}};
    for (std::size_t index = 0; index < layoutChips_.size(); ++index) {
        const BluetoothBatteryLayout layout = layoutChoices[index].second;
        layoutChips_[index] = new WidgetSelectableChip(
            layoutChoices[index].first, false, [this, layout] { selectLayout(layout); }, layoutBody);
        layouts->addWidget(layoutChips_[index]);
    }
    layoutColumn->addLayout(layouts);
    layoutCaption_ = makeCaption({}, layoutBody);
    layoutColumn->addWidget(layoutCaption_);
    layoutColumn->addLayout(bluetoothValueRow(tr("Spacing between devices"), &spacingLabel_, layoutBody));
    spacingSlider_ = new QSlider(Qt::Horizontal, layoutBody);
    spacingSlider_->setRange(0, int(BluetoothBatteryConfiguration::kMaximumSpacing));
    spacingSlider_->setAccessibleName(tr("Spacing between devices"));
    // The slider reports a change at each step of a drag, so every step is stored and shows in the
    // preview at once.
    connect(spacingSlider_, &QSlider::valueChanged, this, [this](int value) { setSpacing(value); });
    layoutColumn->addWidget(spacingSlider_);
    // Holds the heading and the size cards together, so that refresh can hide both when the layout
    // shows no percentage.
    textSizeGroup_ = new QWidget(layoutBody);
    auto* sizeColumn = bluetoothColumn(textSizeGroup_, 8);
    sizeColumn->setContentsMargins(0, 4, 0, 0);
    sizeColumn->addWidget(bluetoothHeading(tr("Text Size"), textSizeGroup_));
    addFontSizePresetCards(
        *sizeColumn, textSizeGroup_, sizeCards_,
        edit([](BluetoothBatteryConfiguration& c, FontSizePreset p) { c.fontSizePreset = p; }));
    layoutColumn->addWidget(textSizeGroup_);
    section(tr("Layout"), layoutBody, 12);

    // Color.
    auto* colorBody = new QWidget;
    auto* colorColumn = bluetoothColumn(colorBody, 12);
    auto* modes = settingsChipRow();
    const std::pair<QString, SystemGaugeColorMode> modeChoices[] = {
        {tr("Automatic"), SystemGaugeColorMode::automatic}, {tr("Fixed"), SystemGaugeColorMode::fixed}};
    for (std::size_t index = 0; index < colorModeChips_.size(); ++index) {
        const SystemGaugeColorMode mode = modeChoices[index].second;
        colorModeChips_[index] = new WidgetSelectableChip(
            modeChoices[index].first, false, [this, mode] { selectColorMode(mode); }, colorBody);
        modes->addWidget(colorModeChips_[index]);
    }
    colorColumn->addLayout(modes);
    // The row receives a getter and a setter instead of a colour, so it works on the stored
    // configuration and keeps no copy that this page would have to update. Refresh only has to
    // repaint its well.
    deviceColor_ = new WidgetColorRow(
        tr("Device color"),
        {[this] { return configuration_.get().fixedColor; },
         [edit](const Color& color) {
             // The call to edit only builds the function. The argument after it runs that function
             // at once with the chosen colour.
             edit([](BluetoothBatteryConfiguration& c, const Color& value) { c.fixedColor = value; })(color);
         }},
        false, colorBody);
    colorColumn->addWidget(deviceColor_);
    // Shares its place with the colour row above: refresh shows the row in fixed mode and this
    // note in automatic mode.
    paletteNote_ = settingsSymbolCaption("paintpalette",
                                         tr("Devices turn green when healthy, amber as they drain, and red "
                                            "at or below the low-battery level."),
                                         nullptr, colorBody);
    colorColumn->addWidget(paletteNote_);
    colorColumn->addLayout(bluetoothValueRow(tr("Low battery at"), &thresholdLabel_, colorBody));
    // Steps of 5 from 5 to 50.
    thresholdSlider_ = new QSlider(Qt::Horizontal, colorBody);
    // Raising the minimum to 1 moves the slider off its initial 0 and sends valueChanged. The
    // range is therefore set before the signal is connected, or merely building the page would
    // store a threshold of 5.
    thresholdSlider_->setRange(1, 10);
    thresholdSlider_->setAccessibleName(tr("Low battery at"));
    connect(thresholdSlider_, &QSlider::valueChanged, this,
            [this](int step) { setLowBatteryThreshold(step * 5); });
    colorColumn->addWidget(thresholdSlider_);
    colorColumn->addWidget(makeCaption(
        tr("A red dot marks any device at or below this level, whatever colors you picked."), colorBody));
    section(tr("Color"), colorBody, 12);

    // Text Color.
    auto* textBody = new QWidget;
    auto* textColumn = bluetoothColumn(textBody, 12);
    auto* texts = settingsChipRow();
    // Must follow the order of the text colour enumeration, because refresh selects a chip by
    // comparing its index with the enumeration's integer value.
    const std::pair<QString, SystemGaugeTextColor> textChoices[] = {
        {tr("Automatic"), SystemGaugeTextColor::automatic},
        {tr("White"), SystemGaugeTextColor::light},
        {tr("Black"), SystemGaugeTextColor::dark},
        {tr("Custom"), SystemGaugeTextColor::custom}};
    for (std::size_t index = 0; index < textColorChips_.size(); ++index) {
        const SystemGaugeTextColor choice = textChoices[index].second;
        textColorChips_[index] = new WidgetSelectableChip(
            textChoices[index].first, false, [this, choice] { selectTextColor(choice); }, textBody);
        texts->addWidget(textColorChips_[index]);
    }
    textColumn->addLayout(texts);
    customTextColor_ = new WidgetColorRow(tr("Custom text color"),
                                          {[this] { return configuration_.get().textCustomColor; },
                                           [edit](const Color& color) {
                                               edit([](BluetoothBatteryConfiguration& c, const Color& value) {
                                                   c.textCustomColor = value;
                                               })(color);
                                           }},
                                          false, textBody);
    textColumn->addWidget(customTextColor_);
    textNote_ =
        settingsSymbolCaption("textformat",
                              tr("\u201CAutomatic\u201D follows your system\u2019s Light/Dark appearance. "
                                 "Pick White, Black or a Custom color to keep the percentages readable "
                                 "on your dock background."),
                              nullptr, textBody);
    textColumn->addWidget(textNote_);
    section(tr("Text Color"), textBody, 12);

    // Behavior.
    auto* behaviorBody = new QWidget;
    auto* behaviorColumn = bluetoothColumn(behaviorBody, 12);
    auto* clickRow = new QHBoxLayout;
    clickRow->addWidget(styledLabel(tr("On click"), TextStyle::body, QFont::Normal, secondary, behaviorBody));
    clickRow->addStretch(1);
    clickAction_ = new QComboBox(behaviorBody);
    clickAction_->setFixedWidth(220);
    clickAction_->setAccessibleName(tr("On click"));
    // The items stand in the order of the click actions. The handler below turns a position into
    // an action and refresh does the reverse, so a new action needs its item at the same place.
    clickAction_->addItem(tr("Open Bluetooth settings"));
    clickAction_->addItem(tr("Refresh now"));
    clickAction_->addItem(tr("Do nothing"));
    // This signal reports a choice made by the user, so refresh can set the current index without
    // causing a write.
    connect(clickAction_, &QComboBox::activated, this, [edit](int index) {
        edit([](BluetoothBatteryConfiguration& c, int chosen) {
            // The at call throws on a position past the last action, so an item without a matching
            // case would fail here and not store a wrong value.
            c.clickAction = allCases<BluetoothClickAction>().at(std::size_t(chosen));
        })(index);
    });
    clickRow->addWidget(clickAction_);
    behaviorColumn->addLayout(clickRow);
    behaviorColumn->addWidget(bluetoothHeading(tr("Update Rate"), behaviorBody));
    auto* rates = settingsChipRow();
    for (const IntervalOption& option : intervalOptions()) {
        // The seconds are copied into the callback, so it does not refer to the loop's variable. A
        // chip starts unselected and gets its mark from refresh.
        auto* chip = new WidgetSelectableChip(
            option.label, false, [this, seconds = option.seconds] { selectRefreshInterval(seconds); },
            behaviorBody);
        intervalChips_.push_back(chip);
        rates->addWidget(chip);
    }
    behaviorColumn->addLayout(rates);
    behaviorColumn->addWidget(
        makeCaption(tr("Battery levels move slowly, so a slower rate is usually plenty. Every "
                       "check runs a short system scan in the background."),
                    behaviorBody));
    section(tr("Behavior"), behaviorBody, 12);

    // Tips.
    auto* tipsBody = new QWidget;
    auto* tipsColumn = bluetoothColumn(tipsBody, 8);
    // The texts describe what the tiles do, such as the dash for a missing level and the entries
    // of the right-click menu. A change there has to be carried over to these tips.
    const std::pair<const char*, QString> tips[] = {
        {"lightbulb", tr("Right-click a device in the dock to hide it or jump to Bluetooth settings.")},
        {"battery.25",
         tr("Not every accessory reports a battery \u2014 many third-party mice and keyboards never "
            "tell the system their level. Those show a dash.")},
        {"airpodspro",
         tr("Earbuds report left, right and case separately. Combined mode shows the lower of the "
            "two buds \u2014 the one that runs out first.")}};
    for (const auto& [icon, text] : tips) {
        const std::string symbol = resolveSymbolName({icon}, "lightbulb");
        tipsColumn->addWidget(settingsSymbolCaption(symbol, text, nullptr, tipsBody));
    }
    section(tr("Tips"), tipsBody, 12);
    stack->addStretch(1);

    // Both signals rebuild the list. Listening to the end of a scan as well lets the update time
    // and the placeholder move on when the devices themselves have not changed. With this page as
    // the receiver, Qt drops the connections when the page is destroyed.
    connect(&monitor_, &BluetoothDeviceMonitor::devicesChanged, this,
            &BluetoothBatteryConfigView::rebuildDevices);
    connect(&monitor_, &BluetoothDeviceMonitor::scanFinished, this,
            &BluetoothBatteryConfigView::rebuildDevices);
    refresh();
}

// Asks for a scan each time the page is shown, not just the first time, so the list does not wait
// for the next regular check.
void BluetoothBatteryConfigView::showEvent(QShowEvent*) {
    monitor_.refresh();
}

// The configuration is stored first because refresh reads it back from the binding. The owner is
// told last and also gets the value read back, so the page and the owner work from what the store
// holds and not from the argument.
void BluetoothBatteryConfigView::write(const BluetoothBatteryConfiguration& configuration) {
    configuration_.set(configuration);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

void BluetoothBatteryConfigView::setHidden(bool hidden, const BluetoothDeviceSnapshot& device) {
    BluetoothBatteryConfiguration c = configuration_.get();
    if (hidden) {
        const auto updated = c.hideDevice(device);
        // An empty result means there is nothing to store, so the configuration stays as it is and
        // the owner is not called.
        if (!updated) return;
        write(*updated);
        return;
    }
    // Matches by address alone, so a device renamed since it was hidden is still found, and
    // several entries for one address all go. The write follows even if nothing matched.
    std::erase_if(c.hiddenDevices,
                  [&](const BluetoothHiddenDevice& entry) { return entry.address == device.address; });
    write(c);
}

void BluetoothBatteryConfigView::selectFilter(BluetoothDeviceFilter filter) {
    BluetoothBatteryConfiguration c = configuration_.get();
    // Clicking the chip that is already selected stores nothing and tells the owner nothing.
    // Layout, colour mode and text colour have the same test, while interval, spacing and
    // threshold write on each call.
    if (c.filter == filter) return;
    c.filter = filter;
    write(c);
}

void BluetoothBatteryConfigView::selectLayout(BluetoothBatteryLayout layout) {
    BluetoothBatteryConfiguration c = configuration_.get();
    if (c.layout == layout) return;
    c.layout = layout;
    write(c);
}

void BluetoothBatteryConfigView::selectColorMode(SystemGaugeColorMode mode) {
    BluetoothBatteryConfiguration c = configuration_.get();
    if (c.colorMode == mode) return;
    c.colorMode = mode;
    write(c);
}

void BluetoothBatteryConfigView::selectTextColor(SystemGaugeTextColor color) {
    BluetoothBatteryConfiguration c = configuration_.get();
    if (c.textColor == color) return;
    c.textColor = color;
    write(c);
}

void BluetoothBatteryConfigView::selectRefreshInterval(double seconds) {
    BluetoothBatteryConfiguration c = configuration_.get();
    c.refreshInterval = seconds;
    write(c);
}

void BluetoothBatteryConfigView::setSpacing(double spacing) {
    BluetoothBatteryConfiguration c = configuration_.get();
    c.iconSpacing = spacing;
    write(c);
}

// Takes a percentage and not the slider's step: the slider's handler multiplies by 5 first, so
// step 3 arrives as 15.
void BluetoothBatteryConfigView::setLowBatteryThreshold(int threshold) {
    BluetoothBatteryConfiguration c = configuration_.get();
    c.lowBatteryThreshold = threshold;
    write(c);
}

// Brings each control in line with one copy of the stored configuration. It runs inside write, so
// nothing it sets may lead to another write, or the two would call each other again and again.
void BluetoothBatteryConfigView::refresh() {
    const BluetoothBatteryConfiguration c = configuration_.get();
    for (BluetoothBatteryCellView* view : previewViews_) view->setConfiguration(c);
    // The test for a finite number comes first because clamp lets NaN through, and converting NaN
    // to an int is undefined. NaN and infinity give 0, as does a negative spacing.
    if (auto* row = qobject_cast<QHBoxLayout*>(previewRow_->layout()))
        row->setSpacing(std::isfinite(c.iconSpacing) ? int(std::clamp(c.iconSpacing, 0.0, 200.0)) : 0);

    const bool connectedOnly = c.filter == BluetoothDeviceFilter::connectedOnly;
    filterChips_[0]->setSelected(connectedOnly);
    filterChips_[1]->setSelected(!connectedOnly);
    filterCaption_->setText(connectedOnly ? tr("Only devices connected right now appear in the dock.")
                                          : tr("Paired devices that are switched off appear dimmed, with a "
                                               "slashed antenna."));
    withoutBattery_->setChecked(c.showDevicesWithoutBattery);
    split_->setChecked(c.splitMultiCellDevices);
    {
        // A stored count outside the stepper's range is not written back until the stepper is used.
        const QSignalBlocker quiet(maxDevices_);
        maxDevices_->setValue(c.maxDevices);
    }

    const QString explanations[] = {tr("Device glyph with the exact charge underneath."),
                                    tr("Device glyph with a compact battery bar underneath."),
                                    tr("Just the glyph, tinted by charge. Takes the least room.")};
    for (std::size_t index = 0; index < layoutChips_.size(); ++index)
        layoutChips_[index]->setSelected(int(c.layout) == int(index));
    layoutCaption_->setText(explanations[int(c.layout)]);
    // Limits the value before it is cast to an integer. A spacing of 8.9 reads "8px", while NaN,
    // infinity or 1e20 show a dash.
    const bool wholeSpacing = std::isfinite(c.iconSpacing) && std::abs(c.iconSpacing) < 1e15;
    spacingLabel_->setText((wholeSpacing ? QString::number(static_cast<long long>(std::trunc(c.iconSpacing)))
                                         : QStringLiteral("\u2014")) +
                           "px");
    {
        // Without the blocker, setValue would call setSpacing and store the slider's position.
        // Just opening the page would then cut a stored spacing of 30 down to the slider's limit.
        const QSignalBlocker quiet(spacingSlider_);
        spacingSlider_->setValue(wholeSpacing ? int(std::clamp(std::lround(c.iconSpacing), 0L, 24L)) : 0);
    }
    textSizeGroup_->setVisible(c.layout == BluetoothBatteryLayout::iconAndPercent);
    for (FontSizePresetCard* card : sizeCards_) card->setSelected(card->preset() == c.fontSizePreset);

    // The colour row and the palette note are never shown together, since one explains the
    // automatic colours and the other replaces them.
    const bool fixed = c.colorMode == SystemGaugeColorMode::fixed;
    colorModeChips_[0]->setSelected(!fixed);
    colorModeChips_[1]->setSelected(fixed);
    deviceColor_->setVisible(fixed);
    paletteNote_->setVisible(!fixed);
    deviceColor_->well()->update();
    thresholdLabel_->setText(QString::number(c.lowBatteryThreshold) + "%");
    {
        // The whole division finds the step: 37 gives step 7, although the label still says 37%,
        // and 3 gives 0, which is raised to 1. With signals on, moving the slider would overwrite
        // the stored 37 with 35.
        const QSignalBlocker quiet(thresholdSlider_);
        thresholdSlider_->setValue(std::clamp(c.lowBatteryThreshold / 5, 1, 10));
    }

    for (std::size_t index = 0; index < textColorChips_.size(); ++index)
        textColorChips_[index]->setSelected(int(c.textColor) == int(index));
    const bool custom = c.textColor == SystemGaugeTextColor::custom;
    customTextColor_->setVisible(custom);
    textNote_->setVisible(!custom);
    customTextColor_->well()->update();

    clickAction_->setCurrentIndex(int(c.clickAction));
    const auto& options = intervalOptions();
    // The interval is a double, so it is compared with a small tolerance. A stored interval that
    // is not in the list, such as 45, leaves all the chips unselected.
    for (std::size_t index = 0; index < intervalChips_.size(); ++index)
        intervalChips_[index]->setSelected(std::abs(c.refreshInterval - options[index].seconds) < 0.01);
    // The rows' check marks come from the configuration's hidden devices, so a configuration
    // change has to rebuild them too.
    rebuildDevices();
}

void BluetoothBatteryConfigView::rebuildDevices() {
    // This can run inside a click on one of these rows' own check boxes, by way of setHidden,
    // write and refresh. Deleting the row at once would destroy the sender in the middle of its
    // signal, so deletion waits for the event loop. The lists are cleared right away, so no
    // pointer to an old row stays in them.
    for (QWidget* row : deviceRows_) row->deleteLater();
    deviceRows_.clear();
    deviceToggles_.clear();
    deviceNames_.clear();
    const BluetoothBatteryConfiguration c = configuration_.get();
    const std::set<std::string> hidden = c.hiddenAddresses();
    const QColor secondary = ControlPalette{palette()}.secondary();
    const QColor accent = palette().color(QPalette::Highlight);
    // Each device the monitor knows gets a row, hidden ones and those the filter leaves out
    // included, so that a hidden device can be brought back here.
    for (const BluetoothDeviceSnapshot& device : monitor_.devices()) {
        // The placeholder's parent is the body of this section, so the row belongs to the same
        // widget as the layout it is added to.
        auto* row = new QWidget(devicesPlaceholder_->parentWidget());
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* glyph = new SettingsSymbolView(symbolName(device.kind, device.name),
                                             device.isConnected ? accent : secondary, 18, row);
        glyph->setFixedWidth(22);
        layout->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // A device without a name is listed by its kind, as in the heading of the tile's menu.
        const std::string name = device.name.empty() ? std::string(displayName(device.kind)) : device.name;
        auto* title = new QLabel(QString::fromStdString(visibleName(name)), row);
        QFont titleFont = title->font();
        titleFont.setPixelSize(12);
        titleFont.setWeight(QFont::Medium);
        title->setFont(titleFont);
        texts->addWidget(title);
        auto* status =
            styledLabel(deviceStatusText(device), TextStyle::caption2, QFont::Normal, secondary, row);
        status->setWordWrap(false);
        texts->addWidget(status);
        layout->addLayout(texts);
        layout->addStretch(1);
        auto* toggle = new QCheckBox(row);
        // Looks only at the hidden addresses. A device that the filter or the maximum count keeps
        // out of the dock still has its box checked.
        const bool shown = !hidden.count(device.address);
        toggle->setChecked(shown);
        toggle->setToolTip(shown ? tr("Shown in this widget") : tr("Hidden from this widget"));
        toggle->setAccessibleName(QString::fromStdString(name));
        // The box means shown and setHidden takes the opposite, hence the negation. The device is
        // captured by value, because the slot runs long after the loop's reference has ended.
        connect(toggle, &QCheckBox::clicked, this, [this, device](bool on) { setHidden(!on, device); });
        layout->addWidget(toggle);
        deviceList_->addWidget(row);
        deviceRows_.push_back(row);
        deviceToggles_.push_back(toggle);
        deviceNames_.push_back(title);
    }
    devicesPlaceholder_->setVisible(monitor_.devices().empty());
    // An empty list has two meanings: after the monitor is primed nothing was found, and before
    // that the first result is still awaited.
    devicesPlaceholder_->setText(monitor_.isPrimed() ? tr("No Bluetooth devices found.")
                                                     : QString::fromUtf8("Scanning\u2026"));
    // The age is worked out at each rebuild and does not count on by itself between rebuilds. If
    // the clock has been set back, the difference is negative and reads as "just now".
    if (const auto updated = monitor_.lastUpdated()) {
        updatedLabel_->setText("Updated " + relativeUpdateText(clock_.now().secondsSinceReferenceDate -
                                                               updated->secondsSinceReferenceDate));
        updatedLabel_->setVisible(true);
    } else {
        // Without a finished update there is no age to show, so the label is emptied as well as
        // hidden and no earlier text is left in it.
        updatedLabel_->setText({});
        updatedLabel_->setVisible(false);
    }
}

// Supplies the shared monitor and the system clock, which the page takes as parameters and does
// not look up itself. The new page has no parent yet, so whoever calls the factory has to take it
// over.
WidgetConfigFamily bluetoothBatteryConfigFamily() {
    return configFamily<BluetoothBatteryConfiguration>(
        "bluetooth", {BluetoothBatteryWidget::metadata().identifier},
        "Saving bluetooth configuration: ", LiveChangeKind::forwarding,
        [](const WidgetConfigPage<BluetoothBatteryConfiguration>& page) {
            return new BluetoothBatteryConfigView(page.configuration, page.onChange,
                                                  BluetoothDeviceMonitor::shared(),
                                                  platform::Clock::system());
        });
}

}  // namespace wharfside
