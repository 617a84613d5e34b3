#pragma once

#include <QObject>
#include <map>
#include <string>

#include "DockNotifications.h"

namespace wharfside {

namespace platform {
class NotificationCenter;
class UserDefaults;
}  // namespace platform

// Whether docks show the badge counts of applications, globally and per application. Every
// change is stored at once; changes are announced with "com.wharfSide.notificationSettingsDidChange",
// always from a later pass of the main event loop.
class NotificationSettings : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kDidChange = DockNotifications::notificationSettingsDidChange;
    static constexpr const char* kGlobalEnabledKey = "notification.badges.globalEnabled";
    static constexpr const char* kUserOptedInKey = "notification.badges.userOptedIn";
    static constexpr const char* kShowFullNumberKey = "notification.badges.showFullNumber";
    static constexpr const char* kPerAppKey = "notification.badges.perApp";

    // Reads the four settings; writes and posts nothing.
    NotificationSettings(platform::UserDefaults& defaults, platform::NotificationCenter& notifications,
                         QObject* parent = nullptr);
    static NotificationSettings& shared();

    bool globalBadgesEnabled() const { return globalBadgesEnabled_; }
    bool userHasOptedIn() const { return userHasOptedIn_; }
    // When off, counts above 99 show as 99+.
    bool showFullNumber() const { return showFullNumber_; }
    // By bundle identifier: false hides that application's badge.
    const std::map<std::string, bool>& perAppSettings() const { return perAppSettings_; }

    // Each assignment stores the value, also an unchanged one, and (but for userHasOptedIn) announces it.
    void setGlobalBadgesEnabled(bool value);
    void setUserHasOptedIn(bool value);
    void setShowFullNumber(bool value);
    void setPerAppSettings(std::map<std::string, bool> value);

    // Shown only while badges are on and the application's entry is not false.
    bool isBadgeEnabled(const std::string& bundleID) const;
    void setBadgeEnabled(bool enabled, const std::string& bundleID);
    void enableAfterPermissionGranted();
    // The user chose to turn badges on: opted in from now on, and a pending request that the first
    // check finding the permission granted finishes by turning badges on. Badges are not touched here.
    void userRequestedEnable();
    bool hasPendingEnableRequest() const { return pendingEnableRequest_; }
    // True once, for the check that finishes the user's request.
    bool takePendingEnableRequest();
    void disableFeature();
    void notifySettingsChanged();

  signals:
    // Before a setting takes its new value.
    void willChange();
    // After a setting took its new value.
    void didChange();

  private:
    platform::UserDefaults& defaults_;
    platform::NotificationCenter& notifications_;
    bool globalBadgesEnabled_ = false;
    bool userHasOptedIn_ = false;
    bool showFullNumber_ = true;
    std::map<std::string, bool> perAppSettings_;
    bool pendingEnableRequest_ = false;
};

}  // namespace wharfside
