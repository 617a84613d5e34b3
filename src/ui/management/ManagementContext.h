#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>

#include "platform/Bytes.h"
#include "platform/Uuid.h"

namespace wharfside::platform {
class AccessibilityManager;
class NotificationCenter;
class Scheduler;
}  // namespace wharfside::platform

namespace wharfside {

class AppSettings;
class BluetoothPermissionManager;
class DockAlertPresenter;
class DockManager;
class KnownScreenRegistry;
struct DockInfo;
struct DockContext;

// The floating panels of the stack widgets, which follow a changed configuration of the widget they
// show. Each stack widget family implements its part; without one nothing is refreshed.
class WidgetPanels {
  public:
    virtual ~WidgetPanels() = default;
    // Closes the folder-stack panel when it shows this widget.
    virtual void dismissFolderStackPanel(const Uuid& widget) = 0;
    // Shows the app-stack panel again in place with the configuration when it shows this widget.
    virtual void refreshDockFolderPanel(const Uuid& widget, const std::any& configuration) = 0;
};

// What the management window's views reach beyond themselves: the mirror of the docks, the dock
// context (the application delegate, the settings service, the desktop's services), notifications,
// time and the choosers.
struct ManagementContext {
    DockManager& dockManager;
    DockContext& dock;
    platform::NotificationCenter& notifications;
    platform::Scheduler& scheduler;
    DockAlertPresenter& alerts;
    // The application's other windows; a missing one hides its button.
    std::function<void()> showAbout = {};
    std::function<void()> showSettings = {};
    // The displays the Properties tab's screen lists offer; the connected screens when absent.
    KnownScreenRegistry* knownScreens = nullptr;
    // The Accessibility reminder reads the trust and the reminder's setting; without both it is never shown.
    AppSettings* settings = nullptr;
    platform::AccessibilityManager* accessibility = nullptr;
    // The widget picker's question before a Bluetooth battery widget; without it access counts as decided.
    BluetoothPermissionManager* bluetoothPermissions = nullptr;
    // The support request: the address, a dock's troubleshooting summary (none, with a log line, when
    // no dock window has the id), and the hand-over of a mailto address to the desktop's mail
    // application (false when none took it). Without an address there is no Support button.
    std::string supportAddress = {};
    std::function<std::optional<std::string>(const Uuid&)> troubleshootingSummary = {};
    std::function<bool(const std::string& url)> openMailURL = {};
    // A widget's new configuration written as the registry's factory for the identifier reads it;
    // none when the identifier has no row, the value is of another type or cannot be written.
    std::function<std::optional<Bytes>(const std::any& configuration, const std::string& identifier)>
        encodeWidgetConfiguration = {};
    WidgetPanels* widgetPanels = nullptr;
    // Opens the sheet that shares a dock on the layout service; without it the pane has no share button.
    std::function<void(const DockInfo&)> shareDock = {};
};

}  // namespace wharfside
