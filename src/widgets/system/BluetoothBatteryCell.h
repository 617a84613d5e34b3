#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"
#include "widgets/system/BluetoothDevices.h"

namespace wharfside {

class DockState;
class FrameCaptureView;
class WidgetHoverSpring;

namespace platform {
class Applications;
}

// One tile of the Bluetooth battery widget: a device, or one battery of a device with several.
struct BluetoothBatteryCell {
    BluetoothDeviceSnapshot device;
    BluetoothBatteryComponent component = BluetoothBatteryComponent::main;
    std::optional<int> level;

    friend bool operator==(const BluetoothBatteryCell&, const BluetoothBatteryCell&) = default;

    // The address, a hyphen and the component's raw text: "aa0000000001-case".
    std::string id() const;
    // Connected with a level at or below the threshold.
    bool isLow(int threshold) const;
};

// The tiles of the visible devices in order: a device with two levels or more, when split, one per
// battery in component order; else one with its primary level, or with none.
std::vector<BluetoothBatteryCell> bluetoothBatteryCells(const BluetoothBatteryConfiguration& configuration,
                                                        const std::vector<BluetoothDeviceSnapshot>& devices);

// A menu entry that can be chosen.
MenuEntry bluetoothMenuEntry(std::string title, std::string symbol, std::function<void()> action);

// The sizes of a tile's parts at an icon size, in points.
struct BluetoothCellMetrics {
    double glyphSize;
    double glyphFrameWidth;
    double glyphFrameHeight;
    double componentBadgeSize;
    double statusBadgeSize;
    double lowDotDiameter;
    double percentFontSize;
    double barWidth;
    double barHeight;
    double spacing;

    static BluetoothCellMetrics at(double iconSize, BluetoothBatteryLayout layout, FontSizePreset preset);
};

// The charge's colour: red at or below the threshold, amber up to 20 above it (40 at least), green
// beyond; the fixed colour in fixed mode; none without a level (the secondary colour is used then).
std::optional<Color> bluetoothLevelColor(const BluetoothBatteryCell& cell,
                                         const BluetoothBatteryConfiguration& configuration);
// The device's help text, and "Low battery" below it while the tile is low.
std::string bluetoothCellToolTip(const BluetoothBatteryCell& cell,
                                 const BluetoothBatteryConfiguration& configuration);

// The desktop's Bluetooth settings: the first installed of these desktop entries.
struct BluetoothSettingsOpener {
    std::vector<std::string> entries = {"gnome-bluetooth-panel.desktop", "blueman-manager.desktop"};
    platform::Applications* applications = nullptr;

    static BluetoothSettingsOpener& shared();
    // False when none is installed or it did not start.
    bool open() const;
};

// A tile drawn at the icon size: the device's glyph with the component letter and the status badge,
// and below it the percentage, the bar or nothing. Dimmed while not connected; grows under the
// pointer; a click runs `onActivate`; its menu refreshes, opens the settings or hides the device.
class BluetoothBatteryCellView final : public QWidget {
    Q_OBJECT

  public:
    struct Actions {
        std::function<void()> onActivate;
        std::function<void()> onRefresh;
        std::function<void()> onHide;
        // The dock whose menu the tile's menu is.
        Uuid dock = {};
        // The dock's own entries for the widget, after the tile's.
        std::function<std::vector<MenuEntry>()> dockEntries = {};
        // In a dock, the tile's text shows in the dock's tooltip; elsewhere in the toolkit's.
        DockState* dockState = nullptr;
    };

    BluetoothBatteryCellView(BluetoothBatteryCell cell, BluetoothBatteryConfiguration configuration,
                             double iconSize, Actions actions, QWidget* parent = nullptr);
    ~BluetoothBatteryCellView() override;

    const BluetoothBatteryCell& cell() const { return cell_; }
    double iconSize() const { return iconSize_; }
    void setConfiguration(const BluetoothBatteryConfiguration& configuration);
    // The title, then "Refresh Now", "Bluetooth Settings…" and "Hide from This Widget"; the dock's
    // entries follow when it has some.
    std::vector<MenuEntry> menuEntries() const;
    QString percentText() const;
    // The device's help text, with "Low battery" below it while the tile is low.
    QString toolTipText() const;
    // The glyph's symbol name.
    std::string glyphName() const;
    QSize sizeHint() const override;
    void setHovered(bool hovered);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showToolTip();
    BluetoothBatteryCell cell_;
    BluetoothBatteryConfiguration configuration_;
    double iconSize_;
    Actions actions_;
    std::unique_ptr<WidgetHoverSpring> hover_;
    FrameCaptureView* frameReporter_ = nullptr;
    Rect frame_;
    bool pressed_ = false;
};

}  // namespace wharfside
