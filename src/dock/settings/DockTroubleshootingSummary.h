#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/screens/DockScreenAssignments.h"
#include "model/AnyDockWidget.h"
#include "platform/Clock.h"
#include "platform/Color.h"

namespace wharfside {

class AppSettings;
class CustomWindow;
class DockState;
class NotificationSettings;

// What the troubleshooting summary reads beyond the dock: the application and system facts, the
// application-wide settings and the display services. The program fills it once.
struct TroubleshootingSources {
    const platform::Clock* clock = &platform::Clock::system();
    // The date and time as the user's locale writes them.
    std::function<std::string(Date)> formatDate;
    std::optional<std::string> shortVersion;
    std::optional<std::string> build;
    std::string operatingSystem;
    std::function<bool()> accessibilityTrusted;
    std::function<bool()> screenRecordingAllowed;
    // The display text of the dock's global shortcut; none when none is registered.
    std::function<std::optional<std::string>(const DockState&)> hotkeyShortcut;
    // The shared instances when absent.
    AppSettings* appSettings = nullptr;
    NotificationSettings* notificationSettings = nullptr;
    const ScreenResolving* screens = nullptr;
    KnownScreenRegistry* registry = nullptr;
};

// The plain-text report of how the application, the permissions and one dock are set up, why the
// dock is or is not shown, and how its screen assignment resolves. Built fresh on every call.
class DockTroubleshootingSummary {
  public:
    explicit DockTroubleshootingSummary(TroubleshootingSources sources) : sources_(std::move(sources)) {}

    std::string summary(CustomWindow& window) const;

    // The pieces, each one line of the report.
    static std::string dockDisplayName(const DockState& state);
    static std::string appModeSummary(const std::string& mode);
    static std::string widgetSummary(const std::vector<AnyDockWidget>& widgets);
    static std::string positionSummary(const CustomWindow& window, const DockState& state);
    static std::string backgroundSummary(const DockState& state);
    static std::string borderSummary(const DockState& state);
    static std::string collapseSummary(const DockState& state);
    static std::string magnificationSummary(const DockState& state);
    static std::string frameSummary(const Rect& frame);
    std::string hotkeySummary(const DockState& state) const;
    std::string hiddenReasons(const CustomWindow& window, const DockState& state) const;
    std::string appPreviewsSummary(const AppSettings& settings) const;
    std::string previewPermissionSummary() const;
    static std::string notificationBadgesSummary(const NotificationSettings& settings);
    std::optional<std::string> preferredFingerprintDescription(const DockState& state) const;

  private:
    std::string currentScreenName(const CustomWindow& window, const DockState& state) const;
    std::vector<std::string> screenResolverLines(const CustomWindow& window) const;

    TroubleshootingSources sources_;
};

}  // namespace wharfside
