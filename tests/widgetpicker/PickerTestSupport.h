/*
 * Builds widget pickers for tests from a fixed list of widget types and the shared application
 * harness. The metadata table fills a registry, the harness joins that registry and the simulated
 * services into a sheet, and the sheet's two callbacks write back into the harness, where a test
 * reads what was chosen and how often devices were refreshed. A test calls make() or shown()
 * before anything that reads the sheet. The free helpers at the end read label texts and wait on
 * the event loop for changes that take time.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "../WidgetKeys.h"
#include "../app/AppDelegateTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/BluetoothPermissionManager.h"
#include "ui/widgetpicker/WidgetPickerSheet.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {

// The metadata of the twenty-four built-in widget types, in the order they are registered.
inline const std::vector<WidgetMetadata>& builtInMetadata() {
    // The list is built on the first call and kept for the whole run, so references into it, such
    // as those builtIn() hands out, stay valid from test to test.
    static const std::vector<WidgetMetadata> rows = [] {
        // A row holds the last part of the identifier, the display name, the description, the icon
        // name and the category. Tests compare orders, search results and the total with these
        // rows, so adding or rewording one can change what they expect.
        const std::vector<std::array<const char*, 5>> table = {
            {"spacer", "Spacer", "Add custom spacing between items", "arrow.left.and.right", "Layout"},
            {"divider", "Divider", "Add a visible separator line between items", "line.3.horizontal",
             "Layout"},
            {"clock", "Clock", "Live digital clock with customizable format", "clock.fill", "Utility"},
            {"ip", "IP Address", "Display public and local IP addresses from selected network adapters",
             "wifi", "Network"},
            {"stripe", "Stripe Balance", "Display Stripe account balance (requires API key)",
             "creditcard.fill", "Finance"},
            {"trash", "Trash", "Drag files to trash, monitor count, and empty trash", "trash", "System"},
            {"folderstack", "Folder Stack", "Keep a set of folders behind one dock icon", "folder.fill",
             "Files"},
            {"dockfolder", "App stack", "Group apps, files, and folders behind one stack icon",
             "folder.fill.badge.plus", "Files"},
            {"finder", "Finder", "Quick access to Finder at your favorite location", "folder.fill", "System"},
            {"livedock", "Live Dock", "Mirror running apps or the complete macOS dock in real-time",
             "dock.rectangle", "System"},
            {"pixiepaw", "PixiePaw", "A virtual pet cat that lives in your dock", "pawprint.fill", "Fun"},
            {"url", "URL", "Add a URL shortcut to open websites or links", "link", "Utility"},
            {"shelf", "Shelf (Personal)", "Local temporary storage for drag and drop files", "tray",
             "Utility"},
            {"shelf.cloud", "Shelf (Cloud)", "A private cloud shelf for files you want across devices.",
             "icloud.and.arrow.up", "Utility"},
            {"worldcup", "World Cup 2026",
             "Live scores, a countdown to your team's next match, fixtures and results", "sportscourt.fill",
             "Sports"},
            {"timer", "Timer",
             "A one-tap countdown / pomodoro timer. Click to start, click to stop. Add several for "
             "independent "
             "timers.",
             "timer", "Utility"},
            {"cpu", "CPU Usage",
             "Live processor load as a clean gauge ring. Turns amber then red as your Mac heats up.", "cpu",
             "System"},
            {"memory", "Memory Usage",
             "How much RAM is in use right now, shown as a live gauge with used / total in the tooltip.",
             "memorychip", "System"},
            {"gpu", "GPU Usage",
             "Live graphics processor load as a gauge ring. Climbs amber then red under heavy rendering, "
             "gaming or "
             "ML work.",
             "cube.transparent", "System"},
            {"battery", "Battery",
             "Battery charge as a gauge ring with a charging bolt and time-remaining tooltip. Shows AC on "
             "desktops.",
             "battery.100", "System"},
            {"clicker", "Clicker", "A tap-to-count tally clicker. Click to add, right-click to reset.",
             "hand.tap.fill", "Utility"},
            {"metronome", "Metronome",
             "Adjustable-BPM metronome with time signatures, subdivisions and accents.", "music.note",
             "Music"},
            {"bluetooth", "Bluetooth Battery",
             "Charge level and connection state for your AirPods, keyboard, mouse and other Bluetooth "
             "accessories.",
             "wave.3.right.circle", "System"},
            {"spaceawareness", "Space Awareness", "Show apps with windows on the current desktop",
             "rectangle.on.rectangle", "System"},
        };
        std::vector<WidgetMetadata> result;
        // The row "shelf.cloud" becomes "com.wharfside.widget.shelf.cloud" with version "1.0.0";
        // the table leaves out what all the types share.
        for (const auto& row : table)
            result.push_back(
                {std::string("com.wharfside.widget.") + row[0], row[1], row[2], row[3], row[4], "1.0.0"});
        return result;
    }();
    return rows;
}

// Takes the short name, as in builtIn("clock"), and compares the whole identifier, case included.
// An unknown name throws std::out_of_range, so a misspelt type fails its test instead of yielding
// empty metadata.
inline const WidgetMetadata& builtIn(const std::string& name) {
    for (const auto& metadata : builtInMetadata())
        if (metadata.identifier == "com.wharfside.widget." + name) return metadata;
    throw std::out_of_range(name);
}

// A registry of its own holding the given types; each builds a spacer, which the picker never asks for.
inline std::unique_ptr<WidgetRegistry> registryOf(const std::vector<WidgetMetadata>& types) {
    auto registry = std::make_unique<WidgetRegistry>();
    // All types get the same two factories, so they differ from one another only in their
    // metadata.
    for (const auto& metadata : types)
        registry->registerType(
            metadata,
            [](const Uuid& id, const std::optional<Bytes>&) {
                return AnyDockWidget(SpacerWidget{id, {}});
            },
            [] { return Json::object(); });
    return registry;
}

// A picker over its own registry, settings, scheduler, alerts and Bluetooth, with every choice recorded.
struct PickerHarness {
    explicit PickerHarness(const std::vector<WidgetMetadata>& types = builtInMetadata())
        : registry(registryOf(types)) {}

    // Builds a new sheet on the same services and drops the one before it, so a reference from an
    // earlier make() or shown() must not be used afterwards. The recorded choices and refreshes
    // are kept and go on adding up.
    WidgetPickerSheet& make() {
        WidgetPickerServices services{*registry, app.scheduler, app.alerts};
        // The services take pointers and references into this harness, and both callbacks capture
        // it, so the harness has to outlive its sheet and stay where it is in memory.
        services.settings = &app.settings();
        services.accessibility = app.sim.accessibility;
        services.bluetooth = &bluetooth;
        services.refreshBluetoothDevices = [this] { ++refreshes; };
        sheet = std::make_unique<WidgetPickerSheet>(
            std::move(services),
            [this](const WidgetMetadata& chosen) { selected.push_back(chosen.identifier); });
        return *sheet;
    }
    WidgetPickerSheet& shown() {
        make().show();
        return *sheet;
    }
    // Reads the filtered list from the sheet, so it needs a make() or shown() first: before that
    // the pointer is null.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& metadata : sheet->filteredWidgets()) result.push_back(metadata.displayName);
        return result;
    }

    // The order of these members matters. The Bluetooth manager is built from the simulated access
    // inside app, so app comes first; the sheet comes last so that it is destroyed before the
    // registry and the services it refers to.
    AppHarness app;
    std::unique_ptr<WidgetRegistry> registry;
    BluetoothPermissionManager bluetooth{*app.sim.bluetooth};
    int refreshes = 0;
    std::vector<std::string> selected;
    std::unique_ptr<WidgetPickerSheet> sheet;
};

// The texts of the visible labels under a widget, in order.
inline QStringList visibleTexts(const QWidget& root) {
    QStringList texts;
    // Visibility is judged relative to the root, so labels count even when the root itself is not
    // on screen, while a label inside a hidden child is left out. Empty labels are skipped too.
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

// Runs the event loop until the condition holds or the time is up; whether it holds.
template <class Condition>
bool waitUntil(Condition condition, int milliseconds = 3000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events, and one that comes true during the last round of events still counts.
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        // Handles events for up to about 20 ms at a time, so timers and animations can advance
        // between two looks at the condition.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace wharfside::testing
