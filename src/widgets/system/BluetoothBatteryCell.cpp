/*
 * Turns device snapshots into the tiles of the Bluetooth battery widget and draws each as a fixed
 * square. A cell and the configuration together give the level colour, the tooltip text and the
 * part sizes that painting reads. A view keeps the cell it was built with and accepts only new
 * configurations, so a changed level needs a new view. Pointer events drive the hover growth, the
 * tooltip and the click, and they reach the owner through callbacks that may be empty.
 */
#include "widgets/system/BluetoothBatteryCell.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/FrameCaptureView.h"
#include "controls/NamedSymbol.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/system/GaugeViews.h"

namespace wharfside {

namespace {

const platform::Log& bluetoothCellLog() {
    static const platform::Log log("com.wharfside", "BluetoothBattery");
    return log;
}

// The level colours of the automatic mode. The red also fills the low dot, in fixed mode too, so
// changing it alters both.
const Color kBluetoothRed{1.0, 0.36, 0.4, 1.0};
const Color kBluetoothAmber{1.0, 0.72, 0.2, 1.0};
const Color kBluetoothGreen{0.3, 0.85, 0.46, 1.0};

}  // namespace

// Sets three fields and leaves the rest at MenuEntry's defaults. The menu's heading starts here
// too and is disabled afterwards.
MenuEntry bluetoothMenuEntry(std::string title, std::string symbol, std::function<void()> action) {
    MenuEntry entry;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.action = std::move(action);
    return entry;
}

// The tiles of a split device share its address, so the component is what keeps their ids apart.
std::string BluetoothBatteryCell::id() const {
    return device.address + "-" + std::string(toRaw(component));
}

// Neither a missing level nor the level of a disconnected device counts as low. At a threshold of
// 20, a connected device is low at 20 but not at 21.
bool BluetoothBatteryCell::isLow(int threshold) const {
    return device.isConnected && level && *level <= threshold;
}

std::vector<BluetoothBatteryCell> bluetoothBatteryCells(const BluetoothBatteryConfiguration& configuration,
                                                        const std::vector<BluetoothDeviceSnapshot>& devices) {
    std::vector<BluetoothBatteryCell> cells;
    for (const auto& device : configuration.visibleDevices(devices)) {
        // A single level is not split even when splitting is on. Earbuds that report only the left
        // bud get one main tile, which carries no letter.
        if (configuration.splitMultiCellDevices && device.levels.size() >= 2) {
            for (const auto& [component, level] : device.sortedLevels())
                cells.push_back({device, component, level});
            continue;
        }
        // A device that reports no battery still gets its tile. The empty level is then drawn as a
        // dash or as a bar track without a fill.
        cells.push_back({device, BluetoothBatteryComponent::main, device.primaryLevel()});
    }
    return cells;
}

// The values fill the struct by position, so their order must match the member declarations. Small
// parts have a lower limit to stay visible: at an icon size of 24 the low dot would be 2.88 and
// becomes 4, while at 48 it is 5.76 and the limit has no effect.
BluetoothCellMetrics BluetoothCellMetrics::at(double s, BluetoothBatteryLayout layout,
                                              FontSizePreset preset) {
    // With nothing below it the glyph can be larger: at an icon size of 50 it is 29 for the icon
    // alone and 23 in the other layouts.
    const double glyph = s * (layout == BluetoothBatteryLayout::iconOnly ? 0.58 : 0.46);
    return {glyph,
            s * 0.78,
            glyph * 1.1,
            std::max(s * 0.16, 6.0),
            std::max(s * 0.18, 6.0),
            std::max(s * 0.12, 4.0),
            std::max(s * 0.22 * multiplier(preset), 7.0),
            s * 0.62,
            std::max(s * 0.15, 4.0),
            s * 0.05};
}

std::optional<Color> bluetoothLevelColor(const BluetoothBatteryCell& cell,
                                         const BluetoothBatteryConfiguration& configuration) {
    // Comes before the mode test, so a tile without a level has no colour in fixed mode either.
    if (!cell.level) return std::nullopt;
    if (configuration.colorMode == SystemGaugeColorMode::fixed) return configuration.fixedColor;
    const int t = configuration.lowBatteryThreshold;
    // A threshold of 10 makes 11 to 40 amber, and one of 30 makes 31 to 50 amber.
    const int warning = std::max(t + 20, 40);
    // Red has to be tested first, because a level at or below the threshold also passes the amber
    // test.
    if (*cell.level <= t) return kBluetoothRed;
    if (*cell.level <= warning) return kBluetoothAmber;
    return kBluetoothGreen;
}

std::string bluetoothCellToolTip(const BluetoothBatteryCell& cell,
                                 const BluetoothBatteryConfiguration& configuration) {
    std::string text = cell.device.helpText();
    if (cell.isLow(configuration.lowBatteryThreshold)) text += "\nLow battery";
    return text;
}

// One instance serves the whole process. Its applications pointer starts null and is not owned,
// and open returns false until it has been set.
BluetoothSettingsOpener& BluetoothSettingsOpener::shared() {
    static BluetoothSettingsOpener opener;
    return opener;
}

// Tries the entries in list order. The first installed one decides the result: if its launch
// throws, the error is logged and the later entries are not tried.
bool BluetoothSettingsOpener::open() const {
    if (!applications) return false;
    for (const auto& entry : entries) {
        if (!applications->installedApplication(entry)) continue;
        try {
            applications->launch(entry);
            return true;
        } catch (const platform::LaunchError& error) {
            bluetoothCellLog().info("Could not open the Bluetooth settings: " + std::string(error.what()));
            return false;
        }
    }
    bluetoothCellLog().info("No Bluetooth settings are installed");
    return false;
}

// The initialiser list moves from the cell, configuration and actions parameters, so the body must
// read the members instead.
BluetoothBatteryCellView::BluetoothBatteryCellView(BluetoothBatteryCell cell,
                                                   BluetoothBatteryConfiguration configuration,
                                                   double iconSize, Actions actions, QWidget* parent)
    : QWidget(parent),
      cell_(std::move(cell)),
      configuration_(std::move(configuration)),
      iconSize_(iconSize),
      actions_(std::move(actions)),
      hover_(std::make_unique<WidgetHoverSpring>(*this, 1.08)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    // The widget's side is a whole number while painting uses the unrounded size: an icon size of
    // 47.6 gives a side of 48.
    const int side = int(std::lround(iconSize_));
    setFixedSize(side, side);
    setObjectName(QString::fromStdString(cell_.id()));
    // Only the dock's tooltip needs the tile's frame, so outside a dock the reporter stays null
    // and its users test for that. As a child widget it is deleted with the tile.
    if (actions_.dockState)
        frameReporter_ = new FrameCaptureView([this](const Rect& frame) { frame_ = frame; }, this);
    showToolTip();
}

QString BluetoothBatteryCellView::toolTipText() const {
    return QString::fromStdString(bluetoothCellToolTip(cell_, configuration_));
}

// A toolkit tooltip is a window of its own over the dock, which the dock would take for a window
// covering it: in a dock the dock's tooltip shows the text.
void BluetoothBatteryCellView::showToolTip() {
    if (!actions_.dockState) setToolTip(toolTipText());
}

// No layout manages the reporter, so it is stretched over the tile here. Otherwise the frame it
// reports would not be the tile's.
void BluetoothBatteryCellView::resizeEvent(QResizeEvent*) {
    if (frameReporter_) frameReporter_->setGeometry(rect());
}

// Defined here because the header only forward-declares WidgetHoverSpring, and a unique_ptr needs
// the complete type to delete it.
BluetoothBatteryCellView::~BluetoothBatteryCellView() = default;

// A new threshold can add or remove the low battery line, so the tooltip is set again. The tile's
// size depends on the icon size alone, so a repaint is enough for the rest.
void BluetoothBatteryCellView::setConfiguration(const BluetoothBatteryConfiguration& configuration) {
    configuration_ = configuration;
    showToolTip();
    update();
}

QSize BluetoothBatteryCellView::sizeHint() const {
    const int side = int(std::lround(iconSize_));
    return {side, side};
}

std::string BluetoothBatteryCellView::glyphName() const {
    return symbolName(cell_.device.kind, cell_.device.name);
}

// The dash keeps an unknown level apart from an empty battery, which reads "0%".
QString BluetoothBatteryCellView::percentText() const {
    return cell_.level ? QString::number(*cell_.level) + "%" : QString::fromUtf8("\u2014");
}

// The tile's own actions capture copies of the callbacks and not the view, so they do not depend
// on the view still existing when they run.
std::vector<MenuEntry> BluetoothBatteryCellView::menuEntries() const {
    const std::string title =
        cell_.device.name.empty() ? std::string(displayName(cell_.device.kind)) : cell_.device.name;
    MenuEntry heading = bluetoothMenuEntry(title, {}, {});
    heading.enabled = false;
    std::vector<MenuEntry> entries = {
        heading,
        {},
        bluetoothMenuEntry("Refresh Now", "arrow.clockwise",
                           [refresh = actions_.onRefresh] {
                               if (refresh) refresh();
                           }),
        bluetoothMenuEntry("Bluetooth Settings\u2026", "gearshape",
                           [] { BluetoothSettingsOpener::shared().open(); }),
        {},
        bluetoothMenuEntry("Hide from This Widget", "eye.slash", [hide = actions_.onHide] {
            if (hide) hide();
        })};
    // The dock's entries are asked for at each call, so they show its state at that moment. An
    // empty list adds nothing, not even the blank entry that goes before them.
    if (actions_.dockEntries)
        if (auto dock = actions_.dockEntries(); !dock.empty()) {
            entries.push_back({});
            entries.insert(entries.end(), dock.begin(), dock.end());
        }
    return entries;
}

void BluetoothBatteryCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double s = iconSize_;
    const BluetoothCellMetrics m =
        BluetoothCellMetrics::at(s, configuration_.layout, configuration_.fontSizePreset);
    const bool connected = cell_.device.isConnected;
    const bool low = cell_.isLow(configuration_.lowBatteryThreshold);
    const QColor secondary = ControlPalette{palette()}.secondary();
    const auto levelColor = bluetoothLevelColor(cell_, configuration_);
    const QColor levelTint = levelColor ? gaugeColor(*levelColor) : ControlPalette::with(secondary, 0.6);
    const GaugeTextColors text =
        gaugeTextColors(configuration_.textColor, configuration_.textCustomColor, palette());

    // Opacity and scale are set before the first drawing call, so they apply to the glyph, the
    // badges and the text alike.
    painter.setOpacity(connected ? 1.0 : 0.42);
    scaleAboutCentre(painter, box, hover_->scale());

    const QString percent = percentText();
    QFont percentFont;
    // The height used under the glyph, gap included, and 0 for the icon alone. It has to be known
    // before the glyph is placed, because the two are centred as one block.
    double below = 0;
    if (configuration_.layout == BluetoothBatteryLayout::iconAndPercent) {
        percentFont = fittedGaugeFont(percent, m.percentFontSize, QFont::DemiBold, s * 0.92, 0.5);
        below = m.spacing + QFontMetricsF(percentFont).height();
    } else if (configuration_.layout == BluetoothBatteryLayout::iconAndBar) {
        below = m.spacing + m.barHeight;
    }
    // For an icon size of 50 with the bar, the glyph frame is 25.3 high and below is 2.5 + 7.5 =
    // 10, so the block starts at 25 - 17.65 = 7.35.
    const double top = box.center().y() - (m.glyphFrameHeight + below) / 2;
    const QRectF glyphFrame(box.center().x() - m.glyphFrameWidth / 2, top, m.glyphFrameWidth,
                            m.glyphFrameHeight);
    const QRectF glyph(glyphFrame.center().x() - m.glyphSize / 2, glyphFrame.center().y() - m.glyphSize / 2,
                       m.glyphSize, m.glyphSize);
    // A device the dock has no glyph for (a phone, a watch) shows the generic one.
    if (!paintNamedSymbol(painter, glyphName(), glyph, connected ? levelTint : secondary))
        paintNamedSymbol(painter, "dot.radiowaves.right", glyph, connected ? levelTint : secondary);

    // The component letter at the glyph frame's top-leading corner.
    static constexpr const char* letters[] = {"", "L", "R", "C"};
    // The component's integer value indexes the letters, so the array must follow the order of the
    // enumeration.
    if (cell_.component != BluetoothBatteryComponent::main) {
        QFont letterFont;
        letterFont.setFamilies(
            {QStringLiteral("Nunito"), QStringLiteral("Quicksand"), letterFont.defaultFamily()});
        letterFont.setBold(true);
        letterFont.setPixelSize(std::max(1, int(std::lround(m.componentBadgeSize))));
        painter.setFont(letterFont);
        painter.setPen(text.label);
        painter.drawText(
            QRectF(glyphFrame.topLeft(), QSizeF(m.componentBadgeSize * 1.2, m.componentBadgeSize * 1.3)),
            Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(letters[int(cell_.component)]));
    }
    // The status badge at the top-trailing corner: not connected, or the low dot.
    if (!connected) {
        const std::string badge = resolveSymbolName(
            {"antenna.radiowaves.left.and.right.slash", "xmark.circle.fill"}, "xmark.circle.fill");
        const double b = m.statusBadgeSize;
        paintNamedSymbol(painter, badge, QRectF(glyphFrame.right() - b, glyphFrame.top(), b, b), secondary);
    } else if (low) {
        // This branch implies a connected device, so the dot and the badge above never share the
        // corner. The dot is red whatever colour the glyph has.
        const double d = m.lowDotDiameter;
        const QRectF dot(glyphFrame.right() - d, glyphFrame.top(), d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gaugeColor(kBluetoothRed));
        painter.drawEllipse(dot);
        // The thin dark rim sets the dot off from a glyph that automatic mode has tinted the same
        // red.
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.2f), 0.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot);
    }

    const double underTop = glyphFrame.bottom() + m.spacing;
    if (configuration_.layout == BluetoothBatteryLayout::iconAndPercent) {
        painter.setFont(percentFont);
        painter.setPen(cell_.level ? text.number : text.label);
        // The gap already lies above underTop, so it is taken off again and leaves the height of
        // the font.
        painter.drawText(QRectF(box.center().x() - s * 0.46, underTop, s * 0.92, below - m.spacing),
                         Qt::AlignHCenter | Qt::AlignTop, percent);
    } else if (configuration_.layout == BluetoothBatteryLayout::iconAndBar) {
        const QRectF track(box.center().x() - m.barWidth / 2, underTop, m.barWidth, m.barHeight);
        const double r = m.barHeight * 0.35;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ControlPalette::with(secondary, 0.22 / 0.6));
        painter.drawRoundedRect(track, r, r);
        if (cell_.level) {
            const double p = std::clamp(*cell_.level / 100.0, 0.0, 1.0);
            // The fill has a minimum width so that a nearly empty battery still shows a stub. At
            // an icon size of 50 the bar is 31 by 7.5: a level of 10 would be 3.1 wide and is
            // drawn 4.5 wide.
            const double w = std::max(m.barWidth * p, m.barHeight * 0.6);
            painter.setBrush(levelTint);
            painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(w, m.barHeight)), r, r);
        }
        // The outline comes last so that the fill does not cover it.
        painter.setPen(QPen(ControlPalette::with(palette().color(QPalette::WindowText), 0.18), 0.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, r, r);
    }
}

void BluetoothBatteryCellView::setHovered(bool hovered) {
    // Entering, leaving and opening the menu all end up here. Dropping repeats means the spring
    // and the dock's tooltip hear of each change once.
    if (hovered == hover_->isHovered()) return;
    hover_->setHovered(hovered);
    if (!actions_.dockState) return;
    // The tile may have moved since the last hover, so its frame is captured again before frame_
    // is handed to the tooltip. On leaving, the last frame is used.
    if (hovered && frameReporter_) frameReporter_->captureFrame();
    followWidgetTooltipHover(*actions_.dockState, frame_, hovered, toolTipText().toStdString());
}

void BluetoothBatteryCellView::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void BluetoothBatteryCellView::leaveEvent(QEvent*) {
    setHovered(false);
}

void BluetoothBatteryCellView::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget. A left press stays accepted, so Qt also sends
    // this widget the release, even when the pointer has moved off it.
    if (event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = true;
}

void BluetoothBatteryCellView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // The flag is cleared whatever the outcome and before the callback runs. A release outside the
    // tile cancels the click.
    const bool pressed = std::exchange(pressed_, false);
    if (pressed && rect().contains(event->position().toPoint()) && actions_.onActivate) actions_.onActivate();
}

void BluetoothBatteryCellView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Ends the growth and the tooltip before the menu opens. A leave event that follows then
    // changes nothing.
    setHovered(false);
    execMenu(menuEntries(), event->globalPos(), actions_.dock);
}

}  // namespace wharfside
