/*
 * Shows the user's Bluetooth devices as a row of tiles in a dock, or a single glyph when there is
 * nothing to show. The widget value measures itself and creates the view; the view turns the
 * monitor's list into cells and rebuilds its tiles when the cells, the rounded icon size or the
 * orientation change. Length travels by way of the monitor: the view stores its tile count there,
 * then asks for a new layout, and `width` reads the count back. The count therefore has to be
 * stored before the layout is requested. Clicks, hover and the glyph here belong to the empty
 * state, while tiles get callbacks into the view.
 */
#include "widgets/system/BluetoothBatteryWidget.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/FrameCaptureView.h"
#include "controls/NamedSymbol.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/MainQueue.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/GaugeViews.h"

namespace wharfside {

// The identifier is also the key under which the runtime controls register their handler, so
// changing it changes which widget those controls answer for.
const WidgetMetadata& BluetoothBatteryWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.bluetooth",
                                         "Bluetooth Battery",
                                         "Charge level and connection state for your earbuds, keyboard, "
                                         "mouse and other Bluetooth accessories.",
                                         "wave.3.right.circle",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

// With three tiles reported, an icon size of 48 and a spacing of 6, this gives 48 × 3 + 2 × 6 =
// 156. Without a monitor or a report it is one icon, 48, which is the room the empty state needs.
// Measuring uses `existing()` and so does not create the monitor.
double BluetoothBatteryWidget::width(double iconSize) const {
    int n = 1;
    if (const auto* monitor = BluetoothDeviceMonitor::existing())
        n = std::max(monitor->visibleCount(id).value_or(1), 1);
    return iconSize * n + (n - 1) * configuration.iconSpacing;
}

void BluetoothBatteryWidget::onAppear() const {
    BluetoothDeviceMonitor::shared().subscribe(id, configuration.refreshInterval);
}

QWidget* BluetoothBatteryWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new BluetoothBatteryWidgetView(id, configuration, dockState, BluetoothDeviceMonitor::shared(),
                                          parent);
}

bool BluetoothBatteryWidget::openBluetoothSettings() {
    return BluetoothSettingsOpener::shared().open();
}

// Builds the tiles at once, but the first build neither reports a count nor asks for a layout;
// `showEvent` does both. The connections have the view as their context, so Qt drops them when it
// is destroyed.
BluetoothBatteryWidgetView::BluetoothBatteryWidgetView(Uuid widgetId,
                                                       BluetoothBatteryConfiguration configuration,
                                                       DockState& dockState, BluetoothDeviceMonitor& monitor,
                                                       QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      configuration_(std::move(configuration)),
      dockState_(dockState),
      monitor_(monitor),
      hover_(std::make_unique<WidgetHoverSpring>(*this, 1.08)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("bluetoothBattery"));
    // Captured frames land in `frame_`, which later tells the tooltip where the widget is.
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { frame_ = frame; }, this);
    connect(&monitor_, &BluetoothDeviceMonitor::devicesChanged, this, &BluetoothBatteryWidgetView::rebuild);
    // A scan that changed nothing still repaints, since `devicesChanged` is not emitted for it.
    connect(&monitor_, &BluetoothDeviceMonitor::scanFinished, this, [this] { update(); });
    connect(&dockState_, &DockState::changed, this, &BluetoothBatteryWidgetView::rebuild);
    rebuild();
}

BluetoothBatteryWidgetView::~BluetoothBatteryWidgetView() = default;

std::vector<BluetoothBatteryCell> BluetoothBatteryWidgetView::cells() const {
    return bluetoothBatteryCells(configuration_, monitor_.devices());
}

// Prefers the context of the hosting widget view and falls back to the dock's own window. The
// result is null when neither is there, and callers have to check for it.
DockContext* BluetoothBatteryWidgetView::dockContext() const {
    if (const auto* host = qobject_cast<const WidgetView*>(parentWidget()); host && host->dockContext())
        return host->dockContext();
    if (const auto window = customWindowOf(dockState_)) return &window->context();
    return nullptr;
}

// Runs at each showing. Subscribing again at the same rate only stores the same interval, so it
// does not start another scan while the timer is pending.
void BluetoothBatteryWidgetView::showEvent(QShowEvent*) {
    monitor_.subscribe(widgetId_, configuration_.refreshInterval);
    reportCount(shownCells_.size());
    // The dock measured the widget before its view knew its cells (a start with devices known).
    relayoutHostDockIfNeeded();
}

// An empty row counts as one, because the empty state takes up one icon's length.
void BluetoothBatteryWidgetView::reportCount(std::size_t cells) {
    monitor_.setVisibleCount(std::max(int(cells), 1), widgetId_);
}

// Called for each change of the dock state as well as of the device list, so it compares first and
// keeps the tiles when nothing they depend on differs.
void BluetoothBatteryWidgetView::rebuild() {
    std::vector<BluetoothBatteryCell> next = cells();
    const double iconSize = dockState_.iconSize();
    const long rounded = std::lround(iconSize);
    const DockOrientation orientation = dockState_.orientation();
    // `built_` makes the first pass count as a change even when there are no cells, as an empty
    // `next` would equal the empty `shownCells_`.
    const bool cellsChanged = !built_ || next != shownCells_;
    // A tile is known by its id and the rounded icon size: a new size makes fresh tiles.
    if (cellsChanged || rounded != shownIconSize_ || orientation != shownOrientation_) {
        // Deferred deletion keeps a tile alive until control is back in the event loop, so a
        // rebuild reached from one of its own handlers does not destroy it mid-call.
        for (BluetoothBatteryCellView* view : cellViews_) view->deleteLater();
        cellViews_.clear();
        // A widget holds one layout at a time, so the old one goes before the new row is made.
        // Deleting a layout does not delete the widgets in it.
        delete layout();
        QBoxLayout* row = makeWidgetIconRow(*this, QStringLiteral("bluetoothBattery"), orientation,
                                            configuration_.iconSpacing);
        for (const BluetoothBatteryCell& cell : next) {
            // A copy for the hide callback, which may run after `next` and the monitor's list have
            // changed.
            const BluetoothDeviceSnapshot device = cell.device;
            auto* view = new BluetoothBatteryCellView(cell, configuration_, iconSize,
                                                      {[self = QPointer(this)] {
                                                           if (self) self->performClickAction();
                                                       },
                                                       [monitor = &monitor_] { monitor->refresh(); },
                                                       // The application rebuilds this view from the new
                                                       // configuration: not inside its own menu.
                                                       [self = QPointer(this), device] {
                                                           platform::MainQueue::async([self, device] {
                                                               // Tested when the queued task runs, not when it is
                                                               // queued: the view may be destroyed in between.
                                                               if (self) self->hide(device);
                                                           });
                                                       },
                                                       dockState_.id(),
                                                       [self = QPointer(this)] {
                                                           return self ? self->dockMenuEntries()
                                                                       : std::vector<MenuEntry>{};
                                                       },
                                                       &dockState_},
                                                      this);
            row->addWidget(view);
            cellViews_.push_back(view);
        }
        // The rounded size is what gets compared. Going from 48.2 to 48.4 keeps the tiles, as both
        // round to 48; going on to 48.6 gives 49 and makes new ones.
        shownIconSize_ = rounded;
        shownOrientation_ = orientation;
    }
    if (cellsChanged) {
        const bool first = !built_;
        // Moved only now, because the loop above still reads `next`.
        shownCells_ = std::move(next);
        built_ = true;
        // A new icon size or orientation alone does not get here, as the number of tiles is then
        // the same.
        if (!first) {
            reportCount(shownCells_.size());
            relayoutHostDockIfNeeded();
        }
    }
    update();
}

bool BluetoothBatteryWidgetView::relayoutHostDockIfNeeded() {
    // A dock that is collapsed or on its way there keeps its frame. The count is already stored by
    // then, so the next measurement still uses it.
    if (dockState_.isAnimatingCollapse() || dockState_.isCollapsed()) return false;
    // The dock measures its widgets again after this update, with the new count stored, whatever
    // its kind: a floating dock's row would otherwise cut its last cells off.
    updateGeometry();
    return true;
}

void BluetoothBatteryWidgetView::performClickAction() {
    switch (configuration_.clickAction) {
        case BluetoothClickAction::openBluetoothSettings:
            BluetoothBatteryWidget::openBluetoothSettings();
            break;
        case BluetoothClickAction::refresh:
            monitor_.refresh();
            break;
        case BluetoothClickAction::noAction:
            break;
    }
}

// Leaves `configuration_` untouched and only hands the new one to the application. This overload
// also hides the parameterless `QWidget::hide()` for callers that hold this type.
void BluetoothBatteryWidgetView::hide(const BluetoothDeviceSnapshot& device) {
    DockContext* context = dockContext();
    if (!context || !context->delegate) return;
    const auto hidden = configuration_.hideDevice(device);
    if (!hidden) return;
    context->delegate->updateWidgetConfiguration(std::any(*hidden), widgetId_, dockState_.id());
}

QString BluetoothBatteryWidgetView::emptyStateToolTip() const {
    // Until a first scan has completed, an empty list does not yet mean that there are no devices.
    if (!monitor_.isPrimed()) return QString::fromUtf8("Looking for Bluetooth devices\u2026");
    return configuration_.filter == BluetoothDeviceFilter::connectedAndPaired
               ? QStringLiteral("No Bluetooth devices paired")
               : QStringLiteral("No Bluetooth devices connected");
}

std::vector<MenuEntry> BluetoothBatteryWidgetView::emptyStateMenuEntries() const {
    return {
        bluetoothMenuEntry("Refresh Now", "arrow.clockwise", [monitor = &monitor_] { monitor->refresh(); }),
        bluetoothMenuEntry("Bluetooth Settings\u2026", "gearshape",
                           [] { BluetoothBatteryWidget::openBluetoothSettings(); })};
}

// Paints the empty state only, as tiles are widgets of their own. In a view of 60 × 48 with an
// icon size of 48, the square starts at (6, 0) and the glyph, 24 wide, at (18, 12).
void BluetoothBatteryWidgetView::paintEvent(QPaintEvent*) {
    if (!cellViews_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = dockState_.iconSize();
    const QRectF square(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
    // The scale has to be set before the glyph is painted, as it applies to what is drawn after
    // it.
    scaleAboutCentre(painter, square, hover_->scale());
    const double glyph = s / 2;
    const std::string name =
        resolveSymbolName({"wave.3.right.circle", "dot.radiowaves.right"}, "dot.radiowaves.right");
    paintNamedSymbol(painter, name,
                     QRectF(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph, glyph),
                     ControlPalette::with(ControlPalette{palette()}.secondary(), 0.5));
}

void BluetoothBatteryWidgetView::setEmptyStateHovered(bool hovered) {
    // Repeated calls with the same state stop here, so the leave event and the menu can both clear
    // the hover without notifying the tooltip twice.
    if (hovered == hover_->isHovered()) return;
    hover_->setHovered(hovered);
    // Captured before the tooltip call, which is given `frame_`: the dock may have moved the
    // widget since the last hover.
    if (hovered) frameReporter_->captureFrame();
    // The dock's tooltip: a toolkit one would be a window over the dock.
    followWidgetTooltipHover(dockState_, frame_, hovered, emptyStateToolTip().toStdString());
}

void BluetoothBatteryWidgetView::enterEvent(QEnterEvent*) {
    if (cellViews_.empty()) setEmptyStateHovered(true);
}

void BluetoothBatteryWidgetView::leaveEvent(QEvent*) {
    // Not limited to the empty state: tiles may have appeared since the pointer entered, and the
    // hover must still end.
    setEmptyStateHovered(false);
}

void BluetoothBatteryWidgetView::resizeEvent(QResizeEvent*) {
    frameReporter_->setGeometry(rect());
}

void BluetoothBatteryWidgetView::mousePressEvent(QMouseEvent* event) {
    // An ignored event goes on to the parent widget, so with tiles present, or with another
    // button, the dock gets it.
    if (event->button() != Qt::LeftButton || !cellViews_.empty()) return event->ignore();
    pressed_ = true;
}

void BluetoothBatteryWidgetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !cellViews_.empty()) return event->ignore();
    // The press is cleared wherever the button is released, but only a release inside the widget
    // counts as a click; dragging off cancels it.
    const bool pressed = std::exchange(pressed_, false);
    if (pressed && rect().contains(event->position().toPoint())) performClickAction();
}

void BluetoothBatteryWidgetView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the event from also reaching the parent, which could open a second menu.
    event->accept();
    popUpMenu(event->globalPos());
}

// A tile's menu is returned as it is, since tiles fetch the dock's entries through their own
// callback. A point between tiles falls through to the empty state's entries.
std::vector<MenuEntry> BluetoothBatteryWidgetView::menuEntriesAt(QPoint globalPosition) const {
    for (const BluetoothBatteryCellView* view : cellViews_)
        if (QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).contains(globalPosition))
            return view->menuEntries();
    std::vector<MenuEntry> entries = emptyStateMenuEntries();
    if (auto dock = dockMenuEntries(); !dock.empty()) {
        // The blank entry sets the two groups apart, and is added only when the dock has entries
        // to follow it.
        entries.push_back({});
        entries.insert(entries.end(), dock.begin(), dock.end());
    }
    return entries;
}

void BluetoothBatteryWidgetView::popUpMenu(QPoint globalPosition) {
    // Hover is cleared before the menu opens, so nothing stays enlarged or keeps a tooltip beneath
    // it.
    setEmptyStateHovered(false);
    for (BluetoothBatteryCellView* view : cellViews_) view->setHovered(false);
    // As the dock's own menus: open until chosen, so the dock stays in full view meanwhile. What
    // rebuilds this view (hiding a device) runs after the menu.
    execMenu(menuEntriesAt(globalPosition), globalPosition, dockState_.id());
}

std::vector<MenuEntry> BluetoothBatteryWidgetView::dockMenuEntries() const {
    // Without a `WidgetView` as direct parent there are no dock entries, and the menus end with
    // the widget's own.
    const auto* host = qobject_cast<const WidgetView*>(parentWidget());
    return host ? host->dockMenuEntries() : std::vector<MenuEntry>{};
}

}  // namespace wharfside
