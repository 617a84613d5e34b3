/*
 * Answers runtime calls on a Bluetooth battery widget by acting on the device monitor or by
 * changing the configuration the dock stores. A call comes in through the registered handler,
 * which picks up the existing monitor and passes both on. Opening the settings needs nothing else;
 * the other actions first need a monitor to which the widget is subscribed. Hiding a device is the
 * one action that writes, and it reads the dock's model back before it reports completion.
 */
#include "widgets/system/BluetoothBatteryControls.h"

#include <algorithm>
#include <any>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "model/DockElement.h"
#include "widgets/system/BluetoothBatteryWidget.h"
#include "widgets/system/BluetoothDeviceMonitor.h"

namespace wharfside {

using bridge::JSONValue;

namespace {

// The configuration the dock now holds for the widget; none when it is gone or of another type.
std::optional<BluetoothBatteryConfiguration> savedBluetoothConfiguration(DockAppDelegate& delegate,
                                                                         const Uuid& dock,
                                                                         const Uuid& widget) {
    const DockItemsModel* model = delegate.itemsModel(dock);
    if (!model) return std::nullopt;
    for (const DockElement& element : model->elements()) {
        if (element.id() != widget || !element.widget()) continue;
        // The cast below yields a pointer into this object, so it has to be a named local that
        // lives until the value is copied out.
        const std::any configuration = element.widget()->configuration();
        if (const auto* typed = std::any_cast<BluetoothBatteryConfiguration>(&configuration)) return *typed;
        return std::nullopt;
    }
    return std::nullopt;
}

JSONValue bluetoothSubmitted(const std::string& action) {
    return JSONValue::object({{"submitted", JSONValue::string(action)}});
}

// Uses `existing()`, not `shared()`, so a call cannot bring a monitor into being; with none, the
// call is refused below.
JSONValue bluetoothRuntimeAction(const WidgetRuntimeCall& call) {
    return performBluetoothBatteryControl(call, BluetoothDeviceMonitor::existing());
}

}  // namespace

JSONValue performBluetoothBatteryControl(const WidgetRuntimeCall& call, BluetoothDeviceMonitor* monitor) {
    // Handled ahead of the checks below, so it also works for a widget that is not shown and
    // before there is a monitor.
    if (call.action == "open_bluetooth_settings") {
        BluetoothBatteryWidget::openBluetoothSettings();
        return bluetoothSubmitted(call.action);
    }
    // `configuration` points into `held`, and is null when the widget carries another type of
    // configuration.
    const std::any held = call.widget.configuration();
    const auto* configuration = std::any_cast<BluetoothBatteryConfiguration>(&held);
    if (!monitor || !configuration || !monitor->isSubscribed(call.widget.id()))
        throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "refresh") {
        // Returns without waiting for the scan, hence "submitted"; during a running scan the
        // monitor starts no second one.
        monitor->refresh();
        return bluetoothSubmitted(call.action);
    }
    // Both remaining actions work on what the widget shows, so a device that is filtered out or
    // beyond `maxDevices` can be neither listed nor hidden.
    const std::vector<BluetoothDeviceSnapshot> visible = configuration->visibleDevices(monitor->devices());
    if (call.action == "list_devices") {
        JSONValue::Array devices;
        for (const auto& device : visible)
            devices.push_back(
                JSONValue::object({{"device_id", JSONValue::string(device.address)},
                                   {"name", JSONValue::string(device.name)},
                                   {"connected", JSONValue::boolean(device.isConnected)},
                                   {"has_battery", JSONValue::boolean(!device.levels.empty())}}));
        return JSONValue::array(std::move(devices));
    }
    if (call.action == "hide_device") {
        const auto found = call.parameters.find("device_id");
        const std::string* address = found == call.parameters.end() ? nullptr : found->second.stringValue();
        // A call without "device_id" leaves `address` null, which matches no device and ends in
        // the same error as an unknown address.
        const auto device = std::find_if(
            visible.begin(), visible.end(),
            [&](const BluetoothDeviceSnapshot& each) { return address && each.address == *address; });
        if (device == visible.end())
            throw MCPHostError::invalidArgument("Bluetooth device is no longer visible in this widget");
        const BluetoothBatteryConfiguration updated =
            configuration->hideDevice(*device).value_or(*configuration);
        DockAppDelegate* delegate = call.context ? call.context->delegate : nullptr;
        if (!delegate) throw MCPHostError::invalidArgument("Wharfside is not ready");
        delegate->updateWidgetConfiguration(std::any(updated), call.widget.id(), call.dock);
        // The update returns nothing to go by, so success is judged from the dock's model: the
        // address must now be among the saved hidden ones.
        const auto saved = savedBluetoothConfiguration(*delegate, call.dock, call.widget.id());
        if (!saved || !saved->hiddenAddresses().count(device->address))
            throw MCPHostError::invalidArgument("Native Bluetooth widget configuration did not update");
        return JSONValue::object({{"completed", JSONValue::string("hide_device")},
                                  {"device_id", JSONValue::string(device->address)}});
    }
    throw MCPHostError::invalidArgument("This widget has no native runtime controls");
}

void registerBluetoothBatteryControls() {
    // The static makes repeated calls register once, and the object is never deleted, so the
    // registration lasts as long as the program.
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            BluetoothBatteryWidget::metadata().identifier, bluetoothRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
