/*
 * Tests the Bluetooth battery widget from stored JSON to the tiles in a dock. The first tests take
 * configuration, cells, colours, metrics and menus on their own. The later ones share a fixture in
 * which a simulated service holds an object tree, a monitor scans it, and views, settings page or
 * assistant controls read the monitor. A change to the tree is followed by a scan, and where views
 * are checked usually by a round of event handling, before results are compared. Widgets report
 * their tile count back to the monitor, and the dock's row takes its length from that count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "../../dock/DockViewTestSupport.h"
#include "../../dock/FakeAppDelegate.h"
#include "../../support/MeasuredContrast.h"
#include "../../support/Spin.h"
#include "bridge/MCPHostError.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/ContentView.h"
#include "dock/views/DockPlateInk.h"
#include "dock/views/MenuEntries.h"
#include "dock/views/PlainTextRule.h"
#include "dock/views/WidgetView.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/JsonCoding.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimBluetoothAccess.h"
#include "platform/sim/SimBluetoothService.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/BluetoothBatteryConfigView.h"
#include "widgets/system/BluetoothBatteryControls.h"
#include "widgets/system/BluetoothBatteryWidget.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/GaugeViews.h"

namespace wharfside {
namespace {

using C = BluetoothBatteryComponent;
using K = BluetoothDeviceKind;
using platform::BluetoothService;
using testing::spinUntil;
using Configuration = BluetoothBatteryConfiguration;

// With this id alone a configuration decodes and every other field takes its default; without it
// decoding throws, as the "{}" case below shows.
const std::string kBluetoothID = R"("id":"6F1C2B7E-2B0C-4C4C-9A49-2B3D3E5F6A7B")";

// The comma is added only when members follow, because a trailing comma after the id would not be
// valid JSON.
Configuration decodedBluetooth(const std::string& members) {
    return decodeJsonText<Configuration>("{" + kBluetoothID + (members.empty() ? "" : ",") + members + "}");
}

// A device without a battery has an empty level map, which is different from a level of 0:
// {{C::main, 0}} is a reported, empty battery.
BluetoothDeviceSnapshot bluetoothDevice(std::string address, bool connected, std::map<C, int> levels,
                                        K kind = K::keyboard, std::string name = "Device") {
    return {std::move(address), std::move(name), kind, connected, std::move(levels)};
}

// Out-of-range numbers move to the nearest limit, while values of the wrong type or null take the
// default. In the row with 50, "high" and null, the maximum is cut to 12, and the threshold and
// interval return to 20 and 60. The threshold is held between 5 and 90, the spacing between 0 and
// 24.
TEST(BluetoothBatteryConfiguration, RepairsEachFieldOnItsOwnAndKeepsTheLimits) {
    const struct {
        const char* members;
        int maxDevices;
        int threshold;
        double interval;
        double spacing;
    } table[] = {
        {"", 6, 20, 60, 6},
        // Held to what the page offers: 15 s to 5 minutes.
        {R"("maxDevices":0,"lowBatteryThreshold":2,"refreshInterval":1)", 1, 5, 15, 6},
        {R"("maxDevices":-3,"lowBatteryThreshold":95,"refreshInterval":300)", 1, 90, 300, 6},
        {R"("maxDevices":50,"lowBatteryThreshold":"high","refreshInterval":null)", 12, 20, 60, 6},
        // A spacing beyond the slider's range would throw the dock's layout off.
        {R"("iconSpacing":-4)", 6, 20, 60, 0},
        {R"("iconSpacing":500)", 6, 20, 60, 24},
        {R"("iconSpacing":10.5)", 6, 20, 60, 10.5},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.members);
        const Configuration c = decodedBluetooth(row.members);
        EXPECT_EQ(c.maxDevices, row.maxDevices);
        EXPECT_EQ(c.lowBatteryThreshold, row.threshold);
        EXPECT_EQ(c.refreshInterval, row.interval);
        EXPECT_EQ(c.iconSpacing, row.spacing);
    }
    // An unknown filter falls back alone; a hidden entry without a name empties the list alone.
    const Configuration damaged = decodedBluetooth(
        R"("filter":"everything","layout":"iconOnly","hiddenDevices":[{"address":"a1","name":"A"},{"address":"b2"}],)"
        R"("clickAction":"refresh","fixedColor":{"red":1,"green":0,"blue":0,"alpha":1})");
    // The unreadable filter must not drag its neighbours along: layout, click action and colour
    // from the same text keep their stored values.
    EXPECT_EQ(damaged.filter, BluetoothDeviceFilter::connectedOnly);
    EXPECT_EQ(damaged.layout, BluetoothBatteryLayout::iconOnly);
    // The entry for a1 is complete, yet it goes too, since the list is repaired as a whole and not
    // entry by entry.
    EXPECT_TRUE(damaged.hiddenDevices.empty());
    EXPECT_EQ(damaged.clickAction, BluetoothClickAction::refresh);
    EXPECT_EQ(damaged.fixedColor, (Color{1, 0, 0, 1}));
    // Repair stops at the id and at the outer shape: a missing id or an array in place of the
    // object is an error, not a default configuration.
    EXPECT_THROW(decodeJsonText<Configuration>("{}"), DecodeError);
    EXPECT_THROW(decodeJsonText<Configuration>("[]"), DecodeError);

    // Every key is written, and what is written reads back the same.
    Configuration full = decodedBluetooth(R"("hiddenDevices":[{"address":"a1","name":"A"}])");
    // Values other than the defaults are set before writing, because a key lost on the way would
    // read back as its default and go unnoticed if that were the value.
    full.filter = BluetoothDeviceFilter::connectedAndPaired;
    full.textColor = SystemGaugeTextColor::custom;
    const Json encoded = Coder<Configuration>::encode(full);
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items()) keys.push_back(key);
    // The names are expected in alphabetical order, the order in which the encoded object lists
    // its members. A new configuration field has to be added here at its place in that order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"clickAction", "colorMode", "filter", "fixedColor", "fontSizePreset",
                                        "hiddenDevices", "iconSpacing", "id", "layout", "lowBatteryThreshold",
                                        "maxDevices", "refreshInterval", "showDevicesWithoutBattery",
                                        "splitMultiCellDevices", "textColor", "textCustomColor"}));
    EXPECT_EQ(decodeJsonText<Configuration>(writeJson(encoded)), full);
}

// The list holds one device per case: 02 is paired but off, 03 has no level, 04 reports 0 %, and
// the others are ordinary. The order of the result is the order of the input.
TEST(BluetoothBatteryConfiguration, VisibleDevicesFollowTheFilterTheHiddenListAndTheMaximum) {
    const std::vector<BluetoothDeviceSnapshot> devices = {bluetoothDevice("01", true, {{C::main, 80}}),
                                                          bluetoothDevice("02", false, {{C::main, 70}}),
                                                          bluetoothDevice("03", true, {}),
                                                          bluetoothDevice("04", true, {{C::main, 0}}),
                                                          bluetoothDevice("05", true, {{C::main, 50}}),
                                                          bluetoothDevice("06", true, {{C::main, 40}})};
    const auto addresses = [&](const Configuration& c) {
        std::vector<std::string> shown;
        for (const auto& device : c.visibleDevices(devices)) shown.push_back(device.address);
        return shown;
    };
    using Addresses = std::vector<std::string>;
    Configuration c;
    EXPECT_EQ(addresses(c), (Addresses{"01", "03", "04", "05", "06"}))
        << "the paired one that is off stays out";
    c.filter = BluetoothDeviceFilter::connectedAndPaired;
    EXPECT_EQ(addresses(c), (Addresses{"01", "02", "03", "04", "05", "06"}));
    c.filter = BluetoothDeviceFilter::connectedOnly;
    c.showDevicesWithoutBattery = false;
    EXPECT_EQ(addresses(c), (Addresses{"01", "04", "05", "06"})) << "0 % is a level";
    // Hidden and filtered devices do not count toward the maximum.
    c.maxDevices = 2;
    // The filters run before the cut. 01 is hidden, 02 is off and 03 has no battery, so the first
    // two left are 04 and 05. Cutting to two first would have kept 01 and 02 and then shown
    // nothing.
    c.hiddenDevices = {{"01", "Device"}};
    EXPECT_EQ(addresses(c), (Addresses{"04", "05"}));
    // Set directly, the 0 skips the repair done on decoding, so visibleDevices has to hold the
    // maximum to at least one by itself.
    c.maxDevices = 0;
    EXPECT_EQ(addresses(c), (Addresses{"04"}));

    // hideDevice returns a changed copy with the device appended to the hidden list, or an empty
    // result when its address is already there. A caller can therefore tell from the result
    // whether there is something to store.
    const auto hidden = c.hideDevice(devices[4]);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->hiddenDevices,
              (std::vector<BluetoothHiddenDevice>{{"01", "Device"}, {"05", "Device"}}));
    EXPECT_EQ(c.hiddenDevices.size(), 1u) << "the configuration itself is left alone";
    EXPECT_FALSE(hidden->hideDevice(devices[4])) << "hidden twice";
}

TEST(BluetoothBatteryWidget, IsAsLongAsTheTilesItsViewReported) {
    BluetoothBatteryWidget widget{Uuid::generate(), {}};
    EXPECT_EQ(widget.width(48), 48) << "no report: one icon";
    // Three tiles of 48 with two gaps of 6 make 3 * 48 + 2 * 6 = 156, the same along either
    // orientation. The widget holds no count itself; it asks the shared monitor under its own id.
    BluetoothDeviceMonitor::shared().setVisibleCount(3, widget.id);
    EXPECT_EQ(widget.renderSize(48, DockOrientation::horizontal), 156);
    EXPECT_EQ(widget.renderSize(48, DockOrientation::vertical), 156);
    // A report of zero tiles is measured like no report, so the widget never shrinks to nothing
    // and the empty state keeps its icon.
    BluetoothDeviceMonitor::shared().setVisibleCount(0, widget.id);
    EXPECT_EQ(widget.width(48), 48);
    // The shared monitor outlives this test, so the widget's id is given up here instead of being
    // left registered.
    BluetoothDeviceMonitor::shared().unsubscribe(widget.id);
    EXPECT_EQ(BluetoothBatteryWidget::metadata().description.find("AirPods"), std::string::npos);
}

TEST(BluetoothBatteryCell, EarbudsAreOneTileAtTheLowerBudOrOnePerBatteryWhenSplit) {
    const auto earbuds = bluetoothDevice(
        "aa0000000001", true, {{C::left, 74}, {C::right, 68}, {C::caseBattery, 91}}, K::airpods, "Buds");
    const auto oneBud = bluetoothDevice("aa0000000002", true, {{C::left, 40}}, K::airpods, "Bud");
    const auto silent = bluetoothDevice("aa0000000003", true, {}, K::mouse, "Mouse");
    Configuration c;
    // Unsplit, a pair of buds gives one cell under the main component at the lower bud, min(74,
    // 68) = 68. A single reported bud stands for the pair, and a device without levels still gets
    // a cell, with no level in it.
    EXPECT_EQ(bluetoothBatteryCells(c, {earbuds, oneBud, silent}),
              (std::vector<BluetoothBatteryCell>{
                  {earbuds, C::main, 68}, {oneBud, C::main, 40}, {silent, C::main, std::nullopt}}));
    c.splitMultiCellDevices = true;
    const auto split = bluetoothBatteryCells(c, {earbuds, oneBud});
    std::vector<std::string> ids;
    // The cell id joins address and component, so the three tiles of one device stay distinct. The
    // -1 merely marks a missing level in the text being compared. A device with a single battery
    // keeps the main id even when splitting is on.
    for (const auto& cell : split) ids.push_back(cell.id() + ":" + std::to_string(cell.level.value_or(-1)));
    EXPECT_EQ(ids, (std::vector<std::string>{"aa0000000001-left:74", "aa0000000001-right:68",
                                             "aa0000000001-case:91", "aa0000000002-main:40"}));
}

// Red reaches up to and including the threshold, amber covers the next 20 points, and green starts
// above that. With a threshold of 35, a level of 55 is still amber and 56 is green. With 0, only
// an empty battery is red.
TEST(BluetoothBatteryCell, TheChargeIsRedAmberOrGreenAroundTheThresholdAndLowTilesSaySo) {
    const Color red{1.0, 0.36, 0.4, 1.0}, amber{1.0, 0.72, 0.2, 1.0}, green{0.3, 0.85, 0.46, 1.0};
    const struct {
        int threshold;
        int level;
        Color colour;
        bool low;
    } table[] = {{20, 20, red, true},    {20, 21, amber, false}, {20, 40, amber, false},
                 {20, 41, green, false}, {35, 55, amber, false}, {35, 56, green, false},
                 {0, 0, red, true},      {0, 1, amber, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.threshold) + " " + std::to_string(row.level));
        Configuration c;
        c.lowBatteryThreshold = row.threshold;
        // The level goes in twice, in the snapshot and as the cell's own level, because a cell
        // carries the value it shows beside the device it came from.
        const BluetoothBatteryCell cell{bluetoothDevice("01", true, {{C::main, row.level}}), C::main,
                                        row.level};
        EXPECT_EQ(bluetoothLevelColor(cell, c), row.colour);
        EXPECT_EQ(cell.isLow(row.threshold), row.low);
        const std::string tip = bluetoothCellToolTip(cell, c);
        // The warning stands on a line of its own at the end, so the test can check its presence
        // and its position with one suffix.
        EXPECT_EQ(tip.ends_with("\nLow battery"), row.low) << tip;
    }
    Configuration fixed;
    fixed.colorMode = SystemGaugeColorMode::fixed;
    const BluetoothBatteryCell low{bluetoothDevice("01", true, {{C::main, 5}}), C::main, 5};
    // In fixed mode the level plays no part in the colour: 5 % would be red otherwise. The last
    // check shows the one exception, a cell without a level, which has no level colour even in
    // fixed mode.
    EXPECT_EQ(bluetoothLevelColor(low, fixed), fixed.fixedColor);
    EXPECT_TRUE(bluetoothCellToolTip(low, fixed).ends_with("Low battery"))
        << "the warning outlives the colours";
    const BluetoothBatteryCell away{bluetoothDevice("01", false, {{C::main, 5}}), C::main, 5};
    EXPECT_FALSE(away.isLow(20)) << "a device that is off is never low";
    EXPECT_FALSE(bluetoothLevelColor({bluetoothDevice("01", true, {}), C::main, std::nullopt}, fixed));
}

TEST(BluetoothBatteryCell, ItsPartsFollowTheIconSizeWithFloorsForSmallDocks) {
    // At an icon size of 20 these parts have reached their smallest size. A pure proportion would
    // make badges and digits too small to make out.
    const auto small =
        BluetoothCellMetrics::at(20, BluetoothBatteryLayout::iconAndPercent, FontSizePreset::small);
    EXPECT_EQ(small.componentBadgeSize, 6);
    EXPECT_EQ(small.statusBadgeSize, 6);
    EXPECT_EQ(small.lowDotDiameter, 4);
    EXPECT_EQ(small.barHeight, 4);
    EXPECT_EQ(small.percentFontSize, 7);
    const auto only = BluetoothCellMetrics::at(60, BluetoothBatteryLayout::iconOnly, FontSizePreset::medium);
    // At 60 the sizes are plain proportions: the glyph is 0.58 * 60 = 34.8, its frame is 0.78 * 60
    // = 46.8 wide and 1.1 * 34.8 = 38.28 high. The comparison allows for the rounding of such
    // products.
    EXPECT_DOUBLE_EQ(only.glyphSize, 34.8);
    EXPECT_DOUBLE_EQ(only.glyphFrameWidth, 46.8);
    EXPECT_DOUBLE_EQ(only.glyphFrameHeight, 38.28);
    const auto percent =
        BluetoothCellMetrics::at(60, BluetoothBatteryLayout::iconAndPercent, FontSizePreset::medium);
    // With a percentage below it the glyph gives up height, 0.46 * 60 = 27.6 in place of 34.8, and
    // the digits take 0.22 * 60 = 13.2.
    EXPECT_DOUBLE_EQ(percent.glyphSize, 27.6);
    EXPECT_DOUBLE_EQ(percent.percentFontSize, 13.2);
}

TEST(BluetoothBatteryCell, ItsMenuNamesTheDeviceAndRunsItsActions) {
    int refreshed = 0, hidden = 0;
    // The device has an empty name, so its menu heading falls back to the kind, "Keyboard". Of the
    // handlers, the second and third count refreshes and hides; the first is left empty and is not
    // called here.
    BluetoothBatteryCellView view({bluetoothDevice("01", true, {}, K::keyboard, ""), C::main, std::nullopt},
                                  {}, 48, {{}, [&] { ++refreshed; }, [&] { ++hidden; }});
    const auto entries = view.menuEntries();
    EXPECT_EQ(menuTitles(entries),
              (std::vector<std::string>{"Keyboard", "", "Refresh Now", "Bluetooth Settings\u2026", "",
                                        "Hide from This Widget"}));
    // The heading is an entry like the others but disabled. Empty titles are the separators and
    // take up an index too, which is why the two actions sit at 2 and 5.
    EXPECT_FALSE(entries[0].enabled);
    entries[2].action();
    entries[5].action();
    EXPECT_EQ(std::make_pair(refreshed, hidden), std::make_pair(1, 1));
    // Without a level the tile shows a dash, not "0%", which would claim an empty battery.
    EXPECT_EQ(view.percentText(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(view.size(), QSize(48, 48));
    EXPECT_FALSE(view.grab().isNull());
}

// A device names itself: every text of a tile that shows the name (the tooltip the dock draws, the
// tile's menu as it shows, the toolkit's tooltip of a tile outside a dock) reads it as written, never
// as markup, its turning mark as an escape.
TEST(BluetoothBatteryCell, EveryTextOfATileShowsTheDevicesNameAsWritten) {
    // The rule is installed on the application object, so the dereferenced cast needs a
    // QApplication; the program's main starts one.
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const std::string name = "<b>Bold</b> Phones & Co\u202eevil";
    const QString written = QString::fromUtf8("<b>Bold</b> Phones & Co\\u202eevil");
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    const BluetoothBatteryCell cell{bluetoothDevice("01", true, {{C::main, 40}}, K::headphones, name),
                                    C::main, 40};
    // This tile knows its dock and offers its tooltip text for the dock to draw. The second one
    // has no dock, so the toolkit shows the tooltip itself and a separate path has to be checked.
    BluetoothBatteryCellView inDock(cell, {}, 48, {{}, {}, {}, {}, {}, &dock});
    BluetoothBatteryCellView alone(cell, {}, 48, {});
    alone.show();
    QMenu menu;
    fillMenu(menu, inDock.menuEntries());
    ASSERT_FALSE(menu.actions().isEmpty());
    const QPoint at(4, 4);
    // The event is sent by hand, as the toolkit would after the pointer has rested on the tile, so
    // the test needs neither a pointer nor a delay.
    QHelpEvent help(QEvent::ToolTip, at, alone.mapToGlobal(at));
    QApplication::sendEvent(&alone, &help);
    QLabel* tip = nullptr;
    // Qt shows a tooltip in a top-level label of its own and returns no pointer to it, so the
    // label is looked up by the object name Qt gives it.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown->isVisible() && shown->objectName() == "qtooltip_label") tip = qobject_cast<QLabel*>(shown);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(PlainTextRule::drawsMarkup(*tip));
    struct Shown {
        const char* where;
        QString text;
    };
    // A menu's "&" is doubled so that it shows, and marks no shortcut.
    for (const Shown& shown : {Shown{"dock tooltip", inDock.toolTipText()},
                               Shown{"menu", menu.actions().front()->text().replace("&&", "&")},
                               Shown{"toolkit tooltip", tip->text()}}) {
        // Only the beginning is compared, as the tooltips go on with more text after the name.
        EXPECT_TRUE(shown.text.startsWith(written)) << shown.where << ": " << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains(QChar(0x202e))) << shown.where;
    }
    // A tooltip left open would still be among the top-level widgets when another test looks for
    // one.
    QToolTip::hideText();
}

// On a dock's plate, light or dark, over a black or a white desktop, a tile's percentage and the label
// of a device without a level read at 4.5:1 on what the dock draws under them: the tile takes the
// plate's ink, as a gauge on the same plate does.
TEST(BluetoothBatteryCell, ItsTextReadsOnALightAndADarkDockPlateAsAGaugesDoes) {
    for (const char* plate : {"#E0E0E0C0", "#1E1E1ECC", "#4A4A4AFF"}) {
        SCOPED_TRACE(plate);
        DockState state(Uuid::generate(), DockOrientation::horizontal, Color::clear(), "Dock");
        state.setBackgroundColor(*Color::fromHexString(plate));
        state.setBackgroundOpacity(1);
        state.setBlurEnabled(false);
        QWidget host;
        host.resize(64, 64);
        // The host stands in for the dock: it gets the plate's ink in its palette, and the tile
        // built as its child has to pick that up. The palette check below proves this before
        // pixels are measured.
        applyDockPlateInk(host, state);
        for (const std::optional<int> level : {std::optional<int>(88), std::optional<int>()}) {
            const std::map<C, int> levels = level ? std::map<C, int>{{C::main, *level}} : std::map<C, int>{};
            BluetoothBatteryCellView cell({bluetoothDevice("01", true, levels), C::main, level}, {}, 64, {},
                                          &host);
            const GaugeTextColors gauge =
                gaugeTextColors(SystemGaugeTextColor::automatic, Color::white(), host.palette());
            EXPECT_EQ(cell.palette().color(QPalette::WindowText), gauge.number);
            for (const QColor desktop : {QColor(Qt::black), QColor(Qt::white)}) {
                SCOPED_TRACE(desktop.name().toStdString());
                QImage picture(64, 64, QImage::Format_RGB32);
                picture.fill(desktop);
                QPainter painter(&picture);
                // The plate is painted 20 pixels beyond the 64 pixel picture on each side, 64 + 2
                // * 20 = 104, so its edges and corners stay out of the measurement. The desktop
                // was filled in first so that what shows through the plate counts as ground.
                DockBarChrome::from(state).paint(painter, QRectF(-20, -20, 104, 104));
                // DrawChildren alone leaves out the widget's window background, which would
                // otherwise cover the plate and make the measured ground wrong.
                cell.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                painter.end();
                // The text lies under the glyph, in the tile's lower third. The dash of a tile without
                // a level is a hairline no pixel shows at full strength: its colour is measured.
                auto shown = testing::measureContrast(picture, QRect(4, 44, 56, 18));
                // Just the ground is taken from the picture here; the ink comes from the gauge's
                // label colour.
                if (!level) shown.ratio = contrastRatio(gauge.label, shown.ground);
                EXPECT_GE(shown.ratio, kLegibleContrast)
                    << cell.percentText().toStdString() << ": " << shown.ink.name().toStdString() << " on "
                    << shown.ground.name().toStdString();
            }
        }
    }
}

TEST(BluetoothSettings, TheFirstInstalledEntryOpens) {
    platform::SimApplications applications;
    BluetoothSettingsOpener opener;
    EXPECT_FALSE(opener.open()) << "no desktop services";
    opener.applications = &applications;
    EXPECT_FALSE(opener.open()) << "none installed";
    platform::InstalledApplication blueman;
    blueman.id = "blueman-manager.desktop";
    platform::InstalledApplication panel;
    panel.id = "gnome-bluetooth-panel.desktop";
    applications.setInstalled({blueman});
    EXPECT_TRUE(opener.open());
    // The panel comes second in the installed list and is still the one opened, so the preference
    // is the opener's own and not the order of installation. The two earlier calls that returned
    // false left no launch behind.
    applications.setInstalled({blueman, panel});
    EXPECT_TRUE(opener.open());
    ASSERT_EQ(applications.launches().size(), 2u);
    EXPECT_EQ(applications.launches()[0].id, "blueman-manager.desktop");
    EXPECT_EQ(applications.launches()[1].id, "gnome-bluetooth-panel.desktop");
}

// A monitor on a scripted Bluetooth service and a manual clock, and one widget's dock.
class BluetoothWidgetWorld : public ::testing::Test {
  protected:
    std::shared_ptr<platform::sim::SimBluetoothService> service =
        std::make_shared<platform::sim::SimBluetoothService>();
    platform::SimBluetoothAccess access;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{1000}};
    WidgetRuntimeRegistry runtimes;
    // The monitor holds pointers to the members above it, so it has to be declared after them:
    // members are built in order and destroyed in reverse, which ends the monitor first.
    BluetoothDeviceMonitor monitor{{service, &access, &scheduler, &clock, "", &runtimes}};
    DockState dock{Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock"};
    const Uuid widget = Uuid::generate();

    // Grants access and sets a tree with one powered adapter and no devices. Besides running
    // before each test, it is called again inside one to take the devices away; it does not create
    // the members anew.
    void SetUp() override {
        access.state = platform::BluetoothAccess::Authorization::allowedAlways;
        BluetoothService::ObjectTree tree{BluetoothService::Status::available, {}};
        tree.objects["/org/bluez/hci0"]["org.bluez.Adapter1"] = {{"Powered", true}};
        service->setTree(tree);
        dock.setIconSize(48);
    }
    // Views dropped with deleteLater() are destroyed here, while the monitor and dock they refer
    // to still exist; the fixture's members go after TearDown.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Adds to the tree the service has now, so calls accumulate, and a second call with the same
    // suffix updates that device. Passing no battery adds no battery interface but does not remove
    // one set earlier. The address ends in the suffix and later appears as, for example,
    // "aabbccddee01". A scan() has to follow before the new state is compared.
    void device(const std::string& suffix, const std::string& name, bool connected,
                std::optional<long long> battery) {
        BluetoothService::ObjectTree tree = service->managedObjects(std::chrono::seconds(1));
        const std::string path = "/org/bluez/hci0/dev_" + suffix;
        if (battery) tree.objects[path]["org.bluez.Battery1"] = {{"Percentage", *battery}};
        tree.objects[path]["org.bluez.Device1"] = {{"Address", "AA:BB:CC:DD:EE:" + suffix},
                                                   {"Name", name},
                                                   {"Adapter", std::string("/org/bluez/hci0")},
                                                   {"Connected", connected},
                                                   {"Paired", true}};
        service->setTree(tree);
    }
    void scan() {
        monitor.refresh();
        // Waits until a first result exists and no scan is running; checking only one of these
        // could pass too early. A failed ASSERT leaves this function alone, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(spinUntil([this] { return monitor.isPrimed() && !monitor.isScanning(); }, 10000));
    }
    void settle() {
        QCoreApplication::processEvents();
        // No event loop is running in a test, so objects given to deleteLater() go away only when
        // their events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(BluetoothWidgetWorld, TheViewShowsATilePerVisibleDeviceAndReportsItsCount) {
    Configuration c;
    c.maxDevices = 2;
    BluetoothBatteryWidgetView view(widget, c, dock, monitor);
    EXPECT_TRUE(view.isEmptyStateShown());
    EXPECT_EQ(view.emptyStateToolTip(), QString::fromUtf8("Looking for Bluetooth devices\u2026"));
    // Subscription is checked after show(), since a view has to be on show for the monitor to work
    // for it. The placeholder already reports a count of one, so the dock has a length before the
    // first scan ends.
    view.show();
    EXPECT_TRUE(monitor.isSubscribed(widget));
    EXPECT_EQ(monitor.visibleCount(widget), 1) << "the empty state is one icon long";
    ASSERT_NO_FATAL_FAILURE(scan());
    EXPECT_EQ(view.emptyStateToolTip(), "No Bluetooth devices connected");

    device("01", "Keyboard", true, 88);
    device("02", "Mouse", true, 12);
    device("03", "Headset", true, 50);
    device("04", "Speaker", false, 70);
    ASSERT_NO_FATAL_FAILURE(scan());
    settle();
    // The connected devices sort by name as Headset, Keyboard, Mouse, and the speaker is off. A
    // maximum of 2 leaves the first two, so the tile at index 1 is the keyboard although it was
    // added first.
    ASSERT_EQ(view.cellViews().size(), 2u) << "the first two of three connected devices";
    EXPECT_EQ(monitor.visibleCount(widget), 2);
    // A right click on a tile opens that device's menu.
    view.adjustSize();
    settle();
    const BluetoothBatteryCellView* second = view.cellViews()[1];
    EXPECT_EQ(second->cell().device.name, "Keyboard") << "connected ones by name";
    EXPECT_EQ(menuTitles(view.menuEntriesAt(second->mapToGlobal(QPoint(4, 4)))).front(), "Keyboard");

    // The same rounded icon size keeps the tiles; another one makes new ones.
    const BluetoothBatteryCellView* first = view.cellViews().front();
    // 47.6 and 48.4 both round to 48, so the same tile object must still be there; 48.6 rounds to
    // 49 and the tiles are rebuilt at that size. Without the rounding, each small step of a size
    // change would rebuild them.
    dock.setIconSize(47.6);
    settle();
    dock.setIconSize(48.4);
    settle();
    EXPECT_EQ(view.cellViews().front(), first);
    dock.setIconSize(48.6);
    settle();
    EXPECT_NE(view.cellViews().front(), first);
    EXPECT_EQ(view.cellViews().front()->size(), QSize(49, 49));

    // The new tree has no objects at all, not even the adapter. The view must return to its
    // placeholder and report one again, or the dock would keep room for two tiles.
    service->setTree({BluetoothService::Status::available, {}});
    ASSERT_NO_FATAL_FAILURE(scan());
    settle();
    EXPECT_TRUE(view.isEmptyStateShown());
    EXPECT_EQ(monitor.visibleCount(widget), 1);
}

// The Bluetooth battery widget as a dock holds it, measured by the count its view stored in this
// test's monitor (the program's widget reads the program's monitor).
struct DockedBluetooth {
    using Configuration = BluetoothBatteryConfiguration;
    Uuid id;
    Configuration configuration;
    // The dock sizes a widget by value and passes no context, so the test's monitor is reached
    // through this pointer. It has to be set before a size is asked for.
    static inline BluetoothDeviceMonitor* monitor = nullptr;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{
            "com.wharfside.widget.test.dockedbluetooth", "Docked Bluetooth", "", "", "", "1"};
        return m;
    }
    // Follows the same measure as the real widget: a missing or zero count is one icon, and three
    // cells at 48 with the default gap give 156.
    double renderSize(double iconSize, DockOrientation) const {
        const int cells = std::max(monitor->visibleCount(id).value_or(1), 1);
        return iconSize * cells + (cells - 1) * configuration.iconSpacing;
    }
};

// A device that connects adds a cell: the dock's row gives the widget room for every cell, floating
// and fixed alike, as it does when one goes; a collapsed dock keeps its frame.
TEST_F(BluetoothWidgetWorld, TheDocksRowGrowsAndShrinksWithTheCells) {
    DockedBluetooth::monitor = &monitor;
    // Ties the test widget's identifier to a view on this fixture's monitor. It comes before the
    // ContentView is built, so that the row gets this view for the docked widget.
    WidgetView::registerViewMaker(DockedBluetooth::metadata().identifier,
                                  [this](const AnyDockWidget& docked, DockState& state, QWidget* parent) {
                                      return new BluetoothBatteryWidgetView(
                                          docked.id(), std::any_cast<Configuration>(docked.configuration()),
                                          state, monitor, parent);
                                  });
    testing::ServicesFixture services;
    testing::FakeAppDelegate delegate(services.context);
    const AnyDockWidget docked(DockedBluetooth{widget, {}});
    auto model = std::make_shared<DockItemsModel>(std::vector<DockElement>{DockElement(docked)});
    delegate.models[dock.id()] = model;
    ContentView row(*model, dock, services.context);
    row.resize(row.sizeHint());
    row.show();
    // The scan its first showing asked for.
    ASSERT_NO_FATAL_FAILURE(scan());
    settle();
    const auto* slot = magnificationSlotOf(row.widgetView(widget));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->width(), 48) << "the empty state, one icon long";
    const int spacing = static_cast<int>(Configuration{}.iconSpacing);
    const auto rescan = [&] {
        scan();
        // Handling one event can post the next, from new tiles to a new count to a new layout, so
        // several turns run before a width is read. If scan() fails, the lambda goes on, and the
        // macro around rescan() reports it.
        for (int turn = 0; turn < 5; ++turn) settle();
    };

    for (const DockMode mode : {DockMode::floating, DockMode::fixed}) {
        SCOPED_TRACE(mode == DockMode::floating ? "floating" : "fixed");
        // Each mode begins and ends at one icon, so growing from 48 to 156 and shrinking back is
        // seen twice, and the second round does not profit from the first.
        dock.setMode(mode);
        device("01", "Keyboard", true, 88);
        device("02", "Mouse", true, 12);
        device("03", "Headset", true, 50);
        ASSERT_NO_FATAL_FAILURE(rescan());
        EXPECT_EQ(slot->width(), 3 * 48 + 2 * spacing) << "room for three cells";
        SetUp();  // the adapter alone: the devices went
        ASSERT_NO_FATAL_FAILURE(rescan());
        EXPECT_EQ(slot->width(), 48) << "back to one icon";
    }
    dock.setIsCollapsed(true);
    // Two cells would ask for 2 * 48 + 6 = 102. The frame staying at 48 shows that the new count
    // is not applied to a collapsed dock.
    device("01", "Keyboard", true, 88);
    device("02", "Mouse", true, 12);
    ASSERT_NO_FATAL_FAILURE(rescan());
    EXPECT_EQ(slot->width(), 48) << "a collapsed dock keeps its frame";
}

TEST_F(BluetoothWidgetWorld, HidingADeviceStoresTheConfigurationThroughTheApplicationOnce) {
    device("02", "Mouse", true, 12);
    ASSERT_NO_FATAL_FAILURE(scan());
    DockContext context;
    // The host carries a plain spacer because its content does not matter: the Bluetooth view is
    // made its child and finds the dock's services, and through them the application, by way of
    // this host.
    WidgetView host(AnyDockWidget(SpacerWidget{Uuid::generate(), {}}), dock);
    host.setDockServices(&context, {});
    auto* view = new BluetoothBatteryWidgetView(widget, {}, dock, monitor, &host);
    const BluetoothDeviceSnapshot mouse = monitor.devices().front();
    view->hide(mouse);  // no application yet: nothing
    // Constructing the delegate on the context is what makes an application available; the earlier
    // call to hide() had none, and the count of exactly one update shows that it was not kept for
    // later.
    testing::FakeAppDelegate delegate(context);
    view->hide(mouse);
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 1u);
    const auto& update = delegate.widgetConfigurationUpdates.front();
    EXPECT_EQ(update.widget, widget);
    EXPECT_EQ(update.dock, dock.id());
    // The configuration travels as std::any, so the cast must name the exact type that was put in;
    // another type would throw. The hidden address is lower case without colons, unlike the form
    // the service reports.
    EXPECT_EQ(std::any_cast<Configuration>(update.configuration).hiddenDevices,
              (std::vector<BluetoothHiddenDevice>{{"aabbccddee02", "Mouse"}}));
    Configuration hidden;
    hidden.hiddenDevices = {{"aabbccddee02", "Mouse"}};
    // This view starts with the mouse hidden, and since hideDevice then gives no new
    // configuration, the application is not called a second time.
    BluetoothBatteryWidgetView already(widget, hidden, dock, monitor, &host);
    already.hide(mouse);
    EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), 1u) << "hidden already: nothing is stored";
}

TEST_F(BluetoothWidgetWorld, TheEmptyStateNamesTheFilterAndOffersRefreshAndSettings) {
    Configuration paired;
    paired.filter = BluetoothDeviceFilter::connectedAndPaired;
    paired.clickAction = BluetoothClickAction::refresh;
    BluetoothBatteryWidgetView view(widget, paired, dock, monitor);
    // The scan has to come first: until one has finished, the placeholder says that it is looking
    // for devices, whatever the filter.
    ASSERT_NO_FATAL_FAILURE(scan());
    EXPECT_EQ(view.emptyStateToolTip(), "No Bluetooth devices paired");
    EXPECT_EQ(menuTitles(view.emptyStateMenuEntries()),
              (std::vector<std::string>{"Refresh Now", "Bluetooth Settings\u2026"}));
    const int before = monitor.scansStarted();
    view.performClickAction();
    // The count is read without waiting, so a click has to start its scan before returning. The
    // scan above had ended, which leaves none in progress to blur the difference of one.
    EXPECT_EQ(monitor.scansStarted(), before + 1);
    view.resize(48, 48);
    EXPECT_FALSE(view.grab().isNull());
}

// The settings page over a held configuration.
class BluetoothPage : public BluetoothWidgetWorld {
  protected:
    // The held value is set before the page is built, since the page reads it through the binding.
    // The binding's setter stores the configuration, and the second callback records each change,
    // so a test can check both what was stored and how often.
    void open(Configuration initial = {}) {
        held = initial;
        page = std::make_unique<BluetoothBatteryConfigView>(
            ConfigurationBinding<Configuration>{[this] { return held; },
                                                [this](const Configuration& c) { held = c; }},
            [this](const Configuration& c) { changes.push_back(c); }, monitor, clock);
    }
    // Works for chips and for size cards alike, as it needs nothing but isSelected() from the
    // elements.
    std::vector<bool> selection(const auto& chips) const {
        std::vector<bool> selected;
        for (const auto* chip : chips) selected.push_back(chip->isSelected());
        return selected;
    }
    Configuration held;
    std::vector<Configuration> changes;
    // Declared last so that it is destroyed first: the page's callbacks reach into held and
    // changes above.
    std::unique_ptr<BluetoothBatteryConfigView> page;
};

TEST_F(BluetoothPage, ANewWidgetsPageShowsTheDefaults) {
    open();
    using B = std::vector<bool>;
    EXPECT_EQ(selection(page->filterChips()), (B{true, false}));
    EXPECT_EQ(page->filterCaption()->text(), "Only devices connected right now appear in the dock.");
    EXPECT_TRUE(page->withoutBatteryToggle()->isChecked());
    EXPECT_FALSE(page->splitToggle()->isChecked());
    EXPECT_EQ(page->maxDevicesStepper()->value(), 6);
    EXPECT_EQ(selection(page->layoutChips()), (B{true, false, false}));
    EXPECT_EQ(page->spacingLabel()->text(), "6px");
    EXPECT_FALSE(page->textSizeGroup()->isHidden());
    EXPECT_EQ(selection(page->sizeCards()), (B{false, true, false}));
    EXPECT_EQ(selection(page->colorModeChips()), (B{true, false}));
    EXPECT_EQ(page->thresholdLabel()->text(), "20%");
    EXPECT_EQ(selection(page->textColorChips()), (B{true, false, false, false}));
    EXPECT_EQ(page->clickActionPicker()->currentText(), "Open Bluetooth settings");
    EXPECT_EQ(selection(page->intervalChips()), (B{false, false, true, false}));
    EXPECT_EQ(page->devicesPlaceholder()->text(), QString::fromUtf8("Scanning\u2026"));
    EXPECT_TRUE(page->updatedLabel()->isHidden());
    EXPECT_EQ(page->sectionTitles(), (std::vector<QString>{"Devices", "Your Devices", "Layout", "Color",
                                                           "Text Color", "Behavior", "Tips"}));
    // Filling the controls with their first values must not count as an edit, or merely opening
    // the page would write the configuration.
    EXPECT_TRUE(changes.empty());
    page->resize(520, 900);
    EXPECT_FALSE(page->grab().isNull());

    Configuration odd;
    // A stored interval that matches none of the choices selects no chip and is not rounded to a
    // neighbour. The 60.005 below still selects the 60 second chip, so the comparison allows a
    // small tolerance.
    odd.refreshInterval = 45;
    open(odd);
    EXPECT_EQ(selection(page->intervalChips()), (B{false, false, false, false}));
    odd.refreshInterval = 60.005;
    open(odd);
    EXPECT_EQ(selection(page->intervalChips()), (B{false, false, true, false}));
}

// A device names itself: its name in the list reads as written, on one line, never as markup.
TEST_F(BluetoothPage, ADevicesNameIsListedAsWritten) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    device("01", "<b>Bold</b> Phones\u202eevil", true, 40);
    scan();
    open();
    page->show();
    settle();
    std::vector<const QLabel*> shown;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->text().contains("Phones")) shown.push_back(label);
    // Exactly one label may hold the name; a second one would mean that it also appears at a place
    // this test does not check.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), "<b>Bold</b> Phones\\u202eevil");
    EXPECT_FALSE(PlainTextRule::drawsMarkup(*shown[0]));
}

TEST_F(BluetoothPage, ChosenChipsWriteNothingButTheRateTheSizeAndEveryOtherEditDo) {
    Configuration fixed;
    fixed.colorMode = SystemGaugeColorMode::fixed;
    open(fixed);
    // These three clicks hit choices that are already in effect: fixed colour from the initial
    // configuration, then the default filter and layout. The interval and size clicks below also
    // repeat the current choice but are written each time.
    page->colorModeChips()[1]->click();
    page->filterChips()[0]->click();
    page->layoutChips()[0]->click();
    EXPECT_TRUE(changes.empty());
    page->intervalChips()[2]->click();
    page->sizeCards()[1]->click();
    EXPECT_EQ(changes.size(), 2u);

    page->layoutChips()[1]->click();
    EXPECT_EQ(held.layout, BluetoothBatteryLayout::iconAndBar);
    EXPECT_TRUE(page->textSizeGroup()->isHidden());
    // The slider's lowest position is 10, so asking for 2 gives 10. Stored data may go down to 5,
    // so the page offers a narrower range than decoding accepts.
    page->thresholdSlider()->setValue(2);
    EXPECT_EQ(held.lowBatteryThreshold, 10);
    EXPECT_EQ(page->thresholdLabel()->text(), "10%");
    // The sample mouse at 12 is no longer low.
    const auto& mouse = page->previewViews()[2]->cell();
    EXPECT_EQ(mouse.level, 12);
    EXPECT_FALSE(page->previewViews()[2]->toolTipText().contains("Low battery"));
    page->spacingSlider()->setValue(11);
    EXPECT_EQ(page->spacingLabel()->text(), "11px");
    page->maxDevicesStepper()->setValue(3);
    // Emits the signal of a user's choice; setting the index from code would not emit it.
    page->clickActionPicker()->activated(2);
    EXPECT_EQ(held.maxDevices, 3);
    EXPECT_EQ(held.clickAction, BluetoothClickAction::noAction);
    EXPECT_EQ(changes.back(), held) << "each change hands on the whole configuration";
    // Two repeated clicks plus layout, threshold, spacing, maximum and click action make seven, so
    // each edit is handed on exactly once.
    EXPECT_EQ(changes.size(), 7u);
}

TEST_F(BluetoothPage, TheDeviceListHidesAndShowsDevicesAndDatesTheScan) {
    open();
    ASSERT_NO_FATAL_FAILURE(scan());
    EXPECT_EQ(page->devicesPlaceholder()->text(), "No Bluetooth devices found.");
    EXPECT_EQ(page->updatedLabel()->text(), "Updated just now");
    // Has neither name nor battery and is added first, yet the list places it second, after the
    // keyboard.
    device("02", "", true, std::nullopt);
    device("01", "Keyboard", true, 88);
    ASSERT_NO_FATAL_FAILURE(scan());
    ASSERT_EQ(page->deviceToggles().size(), 2u);
    EXPECT_TRUE(page->devicesPlaceholder()->isHidden());
    EXPECT_EQ(page->deviceNames()[1]->text(), "Bluetooth Device") << "an empty name reads as its kind";
    clock.advance(125);
    ASSERT_NO_FATAL_FAILURE(scan());
    const BluetoothDeviceSnapshot keyboard = monitor.devices().front();
    page->deviceToggles()[0]->click();
    EXPECT_EQ(held.hiddenDevices, (std::vector<BluetoothHiddenDevice>{{"aabbccddee01", "Keyboard"}}));
    EXPECT_FALSE(page->deviceToggles()[0]->isChecked()) << "a hidden device stays listed";
    EXPECT_EQ(page->deviceToggles()[0]->toolTip(), "Hidden from this widget");
    // Goes round the toggle to ask for the state already in effect. The page compares with the
    // stored configuration and so writes nothing.
    page->setHidden(true, keyboard);
    EXPECT_EQ(changes.size(), 1u) << "hidden already: nothing written";
    // Showing removes every entry of the address, also duplicates from stored data.
    held.hiddenDevices.push_back({"aabbccddee01", "Keyboard"});
    // The duplicate was put into held behind the page's back, so the page has to read the current
    // value on a click. Both entries go in one write: had it removed one alone, the device would
    // have stayed hidden.
    page->deviceToggles()[0]->click();
    EXPECT_TRUE(held.hiddenDevices.empty());
    EXPECT_EQ(changes.size(), 2u);

    // Below 5 seconds, including a negative age after the clock was set back, the text is "just
    // now". Larger ages are cut, not rounded: 59.9 gives 59s and 179 gives 2m. Minutes are the
    // largest unit, so an hour reads 60m.
    const struct {
        double seconds;
        const char* text;
    } ages[] = {{4.9, "just now"}, {-3, "just now"}, {5, "5s ago"},    {59.9, "59s ago"},
                {60, "1m ago"},    {179, "2m ago"},  {3600, "60m ago"}};
    for (const auto& row : ages)
        EXPECT_EQ(BluetoothBatteryConfigView::relativeUpdateText(row.seconds), row.text);
    // The list spells out every battery of a device with its letter, in contrast to the tile,
    // which shows the lower bud. A device without levels says so in words.
    EXPECT_EQ(BluetoothBatteryConfigView::deviceStatusText(bluetoothDevice(
                  "01", true, {{C::left, 74}, {C::right, 68}, {C::caseBattery, 91}}, K::airpods)),
              QString::fromUtf8("AirPods \u00B7 Connected \u00B7 L 74% \u00B7 R 68% \u00B7 C 91%"));
    EXPECT_EQ(BluetoothBatteryConfigView::deviceStatusText(bluetoothDevice("01", false, {}, K::mouse)),
              QString::fromUtf8("Mouse \u00B7 Not connected \u00B7 no battery reported"));
}

// The assistant's controls over a monitor the widget subscribed to and a dock holding the widget.
class BluetoothControls : public BluetoothWidgetWorld {
  protected:
    DockContext context;
    // Optional so that it can be built in SetUp on the context above and taken away in the middle
    // of a test, which leaves the context without an application.
    std::optional<testing::FakeAppDelegate> delegate;
    Configuration configuration;

    void SetUp() override {
        // The base must run first: it grants access and puts the adapter in place that device()
        // refers to.
        BluetoothWidgetWorld::SetUp();
        delegate.emplace(context);
        delegate->models[dock.id()] = std::make_shared<DockItemsModel>(std::vector<DockElement>{
            DockElement(AnyDockWidget(BluetoothBatteryWidget{widget, configuration}))});
        // The application stores the configuration in the dock, as it does.
        delegate->onWidgetConfigurationUpdate = [this](const std::any& value, const Uuid& id,
                                                       const Uuid& at) {
            // Replaces the dock's whole element list with the one changed widget. This is the
            // state in which the hide control afterwards looks for its change.
            delegate->models[at]->setElements({DockElement(
                AnyDockWidget(BluetoothBatteryWidget{id, std::any_cast<Configuration>(value)}))});
        };
    }
    // Sends the fixture's configuration member as it is at the time of the call, not what the
    // dock's model has stored. After a successful hide a test therefore has to update that member
    // itself.
    bridge::JSONValue run(const std::string& action, bridge::JSONValue::Object parameters = {}) {
        return performBluetoothBatteryControl(
            {action, std::move(parameters), dock.id(),
             AnyDockWidget(BluetoothBatteryWidget{widget, configuration}), nullptr, &context},
            &monitor);
    }
    std::string failure(const std::string& action, bridge::JSONValue::Object parameters = {}) {
        try {
            run(action, std::move(parameters));
        } catch (const MCPHostError& error) {
            return error.what();
        }
        // Matches none of the expected messages, so a control that wrongly succeeds fails the
        // comparison. Exceptions of other types are not caught and fail the test directly.
        return "no failure";
    }
    static bridge::JSONValue::Object deviceID(const std::string& address) {
        return {{"device_id", bridge::JSONValue::string(address)}};
    }
};

TEST_F(BluetoothControls, ListAndHideWorkOnTheVisibleDevicesOfAShownWidget) {
    device("01", "Keyboard", true, 88);
    device("02", "Mouse", true, 12);
    device("03", "Speaker", false, std::nullopt);
    ASSERT_NO_FATAL_FAILURE(scan());
    EXPECT_EQ(failure("list_devices"), "Show the widget before using runtime controls");
    // Opening the settings works before the widget is subscribed, as it needs no device data. The
    // reply says "submitted" for an action that is merely started; hiding replies "completed"
    // because its effect is checked.
    EXPECT_EQ(*run("open_bluetooth_settings")["submitted"]->stringValue(), "open_bluetooth_settings");
    monitor.subscribe(widget, 60);
    EXPECT_NE(runtimes.object(widget, WidgetRuntimeRole::bluetoothSubscription), nullptr);

    const bridge::JSONValue listed = run("list_devices");
    ASSERT_EQ(listed.arrayValue()->size(), 2u) << "the speaker that is off is filtered out";
    const bridge::JSONValue& keyboard = (*listed.arrayValue())[0];
    EXPECT_EQ(*keyboard["device_id"]->stringValue(), "aabbccddee01");
    EXPECT_EQ(*keyboard["name"]->stringValue(), "Keyboard");
    EXPECT_EQ(*keyboard["connected"]->boolValue(), true);
    EXPECT_EQ(*keyboard["has_battery"]->boolValue(), true);

    // The speaker is known to the monitor but off, so the filter keeps it out. Hiding looks in the
    // visible devices, not in everything the monitor has found.
    EXPECT_EQ(failure("hide_device", deviceID("aabbccddee03")),
              "Bluetooth device is no longer visible in this widget");
    const bridge::JSONValue hidden = run("hide_device", deviceID("aabbccddee02"));
    EXPECT_EQ(*hidden["completed"]->stringValue(), "hide_device");
    EXPECT_EQ(*hidden["device_id"]->stringValue(), "aabbccddee02");
    // Brings the configuration sent with the next call in line with the hide just stored. The same
    // request then fails, as the mouse is no longer visible.
    configuration.hiddenDevices = {{"aabbccddee02", "Mouse"}};
    EXPECT_EQ(failure("hide_device", deviceID("aabbccddee02")),
              "Bluetooth device is no longer visible in this widget");
    EXPECT_EQ(run("list_devices").arrayValue()->size(), 1u);

    // An application that does not store the change is found out; none at all is not ready.
    configuration.hiddenDevices.clear();
    // Without the handler the delegate accepts the update but the dock's model stays as it was.
    // The control compares the stored widget after asking and reports the difference.
    delegate->onWidgetConfigurationUpdate = nullptr;
    // Puts an unhidden configuration back into the model, so the failure below comes from the
    // change that was not stored and not from the earlier hide.
    delegate->models[dock.id()]->setElements(
        {DockElement(AnyDockWidget(BluetoothBatteryWidget{widget, configuration}))});
    EXPECT_EQ(failure("hide_device", deviceID("aabbccddee01")),
              "Native Bluetooth widget configuration did not update");
    delegate.reset();
    EXPECT_EQ(failure("hide_device", deviceID("aabbccddee01")), "Wharfside is not ready");

    // A scan may still be running since the subscription; waiting for its end makes the count rise
    // by exactly one for the refresh.
    ASSERT_TRUE(spinUntil([this] { return !monitor.isScanning(); }, 10000));
    const int before = monitor.scansStarted();
    EXPECT_EQ(*run("refresh")["submitted"]->stringValue(), "refresh");
    EXPECT_EQ(monitor.scansStarted(), before + 1);
    // Ending the subscription brings back the first refusal, so the control asks for the present
    // state and does not remember that the widget was shown before.
    monitor.unsubscribe(widget);
    EXPECT_EQ(failure("refresh"), "Show the widget before using runtime controls");
}

}  // namespace
}  // namespace wharfside
