#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "platform/Date.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/system/BluetoothBatteryCell.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace wharfside {

class BluetoothDeviceMonitor;
class FontSizePresetCard;
class WidgetColorRow;
class WidgetSelectableChip;

namespace platform {
class Clock;
}

// The Bluetooth battery widget's settings page: four sample tiles drawn with the edited settings,
// then "Devices", "Your Devices" (every device the monitor reports, each with its hide toggle, and
// "Rescan"), "Layout", "Color", "Text Color", "Behavior" and "Tips". Every control writes its field
// through the binding and hands the whole configuration to `onChange`; choosing a chip already
// chosen writes nothing, except the update rate's. Each showing asks the monitor for a scan. Main
// thread.
class BluetoothBatteryConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const BluetoothBatteryConfiguration&)>;
    struct IntervalOption {
        QString label;
        double seconds;
    };
    static constexpr double kPreviewIconSize = 60;

    BluetoothBatteryConfigView(ConfigurationBinding<BluetoothBatteryConfiguration> configuration,
                               OnChange onChange, BluetoothDeviceMonitor& monitor,
                               const platform::Clock& clock, QWidget* parent = nullptr);

    static const std::vector<IntervalOption>& intervalOptions();
    // The earbuds, keyboard, mouse and trackpad the preview shows.
    static const std::vector<BluetoothBatteryCell>& previewCells();
    // "just now" below 5 s, "42s ago" below a minute, else whole minutes: "90m ago".
    static QString relativeUpdateText(double secondsAgo);
    // "AirPods · Connected · L 74% · R 68% · C 91%", "Mouse · Not connected · no battery reported".
    static QString deviceStatusText(const BluetoothDeviceSnapshot& device);

    // Hiding appends the device unless it is hidden already (then nothing is written); showing removes
    // every entry of its address and always writes.
    void setHidden(bool hidden, const BluetoothDeviceSnapshot& device);
    void selectFilter(BluetoothDeviceFilter filter);
    void selectLayout(BluetoothBatteryLayout layout);
    void selectColorMode(SystemGaugeColorMode mode);
    void selectTextColor(SystemGaugeTextColor color);
    void selectRefreshInterval(double seconds);
    void setSpacing(double spacing);
    void setLowBatteryThreshold(int threshold);

    const std::vector<BluetoothBatteryCellView*>& previewViews() const { return previewViews_; }
    const std::array<WidgetSelectableChip*, 2>& filterChips() const { return filterChips_; }
    const std::array<WidgetSelectableChip*, 3>& layoutChips() const { return layoutChips_; }
    const std::array<WidgetSelectableChip*, 2>& colorModeChips() const { return colorModeChips_; }
    const std::array<WidgetSelectableChip*, 4>& textColorChips() const { return textColorChips_; }
    const std::vector<WidgetSelectableChip*>& intervalChips() const { return intervalChips_; }
    const std::array<FontSizePresetCard*, 3>& sizeCards() const { return sizeCards_; }
    QWidget* textSizeGroup() const { return textSizeGroup_; }
    QLabel* filterCaption() const { return filterCaption_; }
    QLabel* layoutCaption() const { return layoutCaption_; }
    QLabel* spacingLabel() const { return spacingLabel_; }
    QLabel* thresholdLabel() const { return thresholdLabel_; }
    QLabel* updatedLabel() const { return updatedLabel_; }
    QCheckBox* withoutBatteryToggle() const { return withoutBattery_; }
    QCheckBox* splitToggle() const { return split_; }
    QSpinBox* maxDevicesStepper() const { return maxDevices_; }
    QSlider* spacingSlider() const { return spacingSlider_; }
    QSlider* thresholdSlider() const { return thresholdSlider_; }
    QComboBox* clickActionPicker() const { return clickAction_; }
    QPushButton* rescanButton() const { return rescan_; }
    // The device rows' toggles and status lines, in the monitor's order; the placeholder when empty.
    const std::vector<QCheckBox*>& deviceToggles() const { return deviceToggles_; }
    const std::vector<QLabel*>& deviceNames() const { return deviceNames_; }
    QLabel* devicesPlaceholder() const { return devicesPlaceholder_; }
    std::vector<QString> sectionTitles() const { return sectionTitles_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void write(const BluetoothBatteryConfiguration& configuration);
    void refresh();
    void rebuildDevices();

    ConfigurationBinding<BluetoothBatteryConfiguration> configuration_;
    OnChange onChange_;
    BluetoothDeviceMonitor& monitor_;
    const platform::Clock& clock_;
    QWidget* previewRow_ = nullptr;
    std::vector<BluetoothBatteryCellView*> previewViews_;
    std::array<WidgetSelectableChip*, 2> filterChips_{};
    QLabel* filterCaption_ = nullptr;
    QCheckBox* withoutBattery_ = nullptr;
    QCheckBox* split_ = nullptr;
    QSpinBox* maxDevices_ = nullptr;
    QVBoxLayout* deviceList_ = nullptr;
    QLabel* devicesPlaceholder_ = nullptr;
    std::vector<QWidget*> deviceRows_;
    std::vector<QCheckBox*> deviceToggles_;
    std::vector<QLabel*> deviceNames_;
    QPushButton* rescan_ = nullptr;
    QLabel* updatedLabel_ = nullptr;
    std::array<WidgetSelectableChip*, 3> layoutChips_{};
    QLabel* layoutCaption_ = nullptr;
    QLabel* spacingLabel_ = nullptr;
    QSlider* spacingSlider_ = nullptr;
    QWidget* textSizeGroup_ = nullptr;
    std::array<FontSizePresetCard*, 3> sizeCards_{};
    std::array<WidgetSelectableChip*, 2> colorModeChips_{};
    WidgetColorRow* deviceColor_ = nullptr;
    QWidget* paletteNote_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    QSlider* thresholdSlider_ = nullptr;
    std::array<WidgetSelectableChip*, 4> textColorChips_{};
    WidgetColorRow* customTextColor_ = nullptr;
    QWidget* textNote_ = nullptr;
    QComboBox* clickAction_ = nullptr;
    std::vector<WidgetSelectableChip*> intervalChips_;
    std::vector<QString> sectionTitles_;
};

// The page as the settings window's row for the widget; every edit reaches the widget at once.
WidgetConfigFamily bluetoothBatteryConfigFamily();

}  // namespace wharfside
