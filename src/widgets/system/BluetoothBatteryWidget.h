#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "dock/views/WidgetView.h"
#include "model/AnyDockWidget.h"
#include "model/DockOptions.h"
#include "widgets/system/BluetoothBatteryCell.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"

namespace wharfside {

class BluetoothDeviceMonitor;
class DockState;
class FrameCaptureView;
struct DockContext;
class WidgetHoverSpring;

// The charge of the user's Bluetooth accessories in a dock: one tile per visible device (or per
// battery), from the shared device monitor. Its length is the number of tiles its view last
// reported to the monitor.
struct BluetoothBatteryWidget {
    using Configuration = BluetoothBatteryConfiguration;

    Uuid id;
    BluetoothBatteryConfiguration configuration;

    static const WidgetMetadata& metadata();
    // icon × n + (n − 1) × spacing, n the reported tile count (1 when none was reported).
    double width(double iconSize) const;
    double renderSize(double iconSize, DockOrientation) const { return width(iconSize); }
    // Subscribes at the configured rate.
    void onAppear() const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    // The desktop's Bluetooth settings; false when none could be opened.
    static bool openBluetoothSettings();
};

// The widget's row of tiles along the dock, or its empty state. Follows the monitor's list and the
// dock's icon size and orientation; reports its tile count to the monitor and lays a fixed, expanded
// dock out again when the count changed.
class BluetoothBatteryWidgetView final : public QWidget, public WidgetContentMenu {
    Q_OBJECT

  public:
    BluetoothBatteryWidgetView(Uuid widgetId, BluetoothBatteryConfiguration configuration,
                               DockState& dockState, BluetoothDeviceMonitor& monitor,
                               QWidget* parent = nullptr);
    ~BluetoothBatteryWidgetView() override;

    std::vector<BluetoothBatteryCell> cells() const;
    const std::vector<BluetoothBatteryCellView*>& cellViews() const { return cellViews_; }
    void performClickAction();
    // Stores a configuration with the device hidden through the application; nothing when it is
    // hidden already or there is no application.
    void hide(const BluetoothDeviceSnapshot& device);
    // Queues one layout of a fixed, expanded dock window; false when the dock keeps its frame.
    bool relayoutHostDockIfNeeded();
    // The empty state's tooltip and its two menu entries.
    QString emptyStateToolTip() const;
    std::vector<MenuEntry> emptyStateMenuEntries() const;
    bool isEmptyStateShown() const { return cellViews_.empty(); }
    // The menu of the tile at the point, or of the empty state; the dock's entries follow.
    std::vector<MenuEntry> menuEntriesAt(QPoint globalPosition) const;
    void popUpMenu(QPoint globalPosition) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setEmptyStateHovered(bool hovered);
    DockContext* dockContext() const;
    // The dock's own entries for the widget (its settings, removing it), which every menu ends with.
    std::vector<MenuEntry> dockMenuEntries() const;
    void rebuild();
    void reportCount(std::size_t cells);

    Uuid widgetId_;
    BluetoothBatteryConfiguration configuration_;
    DockState& dockState_;
    BluetoothDeviceMonitor& monitor_;
    std::unique_ptr<WidgetHoverSpring> hover_;
    FrameCaptureView* frameReporter_ = nullptr;
    Rect frame_;
    std::vector<BluetoothBatteryCell> shownCells_;
    std::vector<BluetoothBatteryCellView*> cellViews_;
    long shownIconSize_ = 0;
    DockOrientation shownOrientation_ = DockOrientation::horizontal;
    bool built_ = false;
    bool pressed_ = false;
};

}  // namespace wharfside
