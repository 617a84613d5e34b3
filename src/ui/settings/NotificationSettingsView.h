#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/Applications.h"
#include "platform/WindowList.h"
#include "ui/settings/BadgeExplanationModal.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsStatusPill.h"

class QLabel;
class QPushButton;

namespace wharfside {

class InfoCard;
class NotificationSettings;
class PermissionPromptView;
class SettingsSwitch;

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

// The Notifications page: the opt-in to notification badges (through the explanation window), the
// Accessibility permission badge reading needs, the badge switches and a switch per running
// application. The permission is read when the page comes on screen, on "Check Again", 0.8 s after a
// request and when the explanation window finds it granted; it is never polled.
class NotificationSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    static constexpr double kRecheckDelay = 0.8;

    struct AppInfo {
        std::string bundleId;
        std::string name;
        std::string icon;
    };

    struct Collaborators {
        NotificationSettings& settings;
        platform::AccessibilityManager& accessibility;
        platform::Scheduler& scheduler;
        // The running applications; none lists none.
        const platform::Applications* applications = nullptr;
        // Which processes have an ordinary window; none counts every listed process as regular.
        const platform::WindowList* windowList = nullptr;
        // Shows "Permission Required"; none uses the desktop's alert.
        std::function<bool()> runPermissionRequiredAlert = {};
    };

    explicit NotificationSettingsView(Collaborators collaborators, QWidget* parent = nullptr);

    // One entry per desktop ID (the first instance wins), regular applications only, sorted by name
    // without regard to case.
    static std::vector<AppInfo> runningApps(const std::vector<platform::RunningApplication>& running,
                                            const std::function<bool(int pid)>& isRegular);

    const std::vector<AppInfo>& runningApps() const { return runningApps_; }
    bool isPermissionGranted() const { return isPermissionGranted_; }
    SettingsStatusPill::Status badgeStatus() const;

    void loadRunningApps();
    void checkPermissionStatus();
    void requestAccessibilityPermission();
    // Opens a new explanation window; the last one opened is kept for tests.
    QWidget* showBadgeExplanation();

    SettingsStatusPill* statusPill() const { return pill_; }
    QPushButton* enableButton() const { return enable_; }
    PermissionPromptView* permissionPrompt() const { return prompt_; }
    SettingsSwitch* badgesSwitch() const { return badges_; }
    SettingsSwitch* fullNumberSwitch() const { return fullNumber_; }
    QWidget* perAppBlock() const { return perApp_; }
    QPushButton* refreshButton() const { return refresh_; }
    // The per-application switches, in list order.
    std::vector<SettingsSwitch*> appSwitches() const;
    InfoCard* noRunningAppsCard() const { return noApps_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void rebuildRows();
    BadgeExplanationModal::Services services();

    NotificationSettings& settings_;
    platform::AccessibilityManager& accessibility_;
    platform::Scheduler& scheduler_;
    const platform::Applications* applications_;
    const platform::WindowList* windowList_;
    std::function<bool()> runAlert_;
    std::vector<AppInfo> runningApps_;
    bool isPermissionGranted_ = false;

    SettingsStatusPill* pill_;
    QWidget* notOptedIn_;
    QPushButton* enable_;
    PermissionPromptView* prompt_;
    QWidget* switches_;
    SettingsSwitch* badges_;
    SettingsSwitch* fullNumber_;
    QWidget* perApp_;
    QPushButton* refresh_;
    QWidget* rowsPanel_;
    InfoCard* noApps_ = nullptr;
    std::vector<SettingsSwitch*> appSwitches_;
};

}  // namespace wharfside
