/*
 * Keeps the badge settings in memory, writes them through to the user defaults and tells others
 * about changes in two ways. The Qt signals are emitted around the assignment, inside the setter,
 * while the notification goes out later through the main queue. Turning badges on takes two steps:
 * userRequestedEnable() records the wish, and enableAfterPermissionGranted() switches them on once
 * permission is there.
 */
#include "NotificationSettings.h"

#include <QPointer>
#include <utility>

#include "PerformanceDiagnostics.h"
#include "platform/DecodeError.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

const platform::Log notificationLog{"NotificationSettings"};

// All or nothing: {"a": true, "b": 1} gives no entries at all, not just the one for "a". Without
// entries, each application shows its badge as long as badges are on globally.
std::map<std::string, bool> decodePerApp(const std::optional<Bytes>& data) {
    if (!data) return {};
    try {
        const Json object = parseJson(stringFromBytes(*data));
        if (!object.is_object()) return {};
        std::map<std::string, bool> entries;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().is_boolean()) return {};
            entries.emplace(it.key(), it.value().get<bool>());
        }
        return entries;
    } catch (const DecodeError&) {
        return {};
    }
}

}  // namespace

NotificationSettings::NotificationSettings(platform::UserDefaults& defaults,
                                           platform::NotificationCenter& notifications, QObject* parent)
    : QObject(parent), defaults_(defaults), notifications_(notifications) {
    // With nothing stored, badges are off, the user has not opted in and counts show in full.
    globalBadgesEnabled_ = defaults_.boolValue(kGlobalEnabledKey).value_or(false);
    userHasOptedIn_ = defaults_.boolValue(kUserOptedInKey).value_or(false);
    showFullNumber_ = defaults_.boolValue(kShowFullNumberKey).value_or(true);
    // Data that cannot be read stays stored until the entries are next changed.
    perAppSettings_ = decodePerApp(defaults_.data(kPerAppKey));
}

NotificationSettings& NotificationSettings::shared() {
    // Created on first use and never deleted, so no destructor runs at exit and late callers still
    // find the object.
    static NotificationSettings* settings =
        new NotificationSettings(platform::UserDefaults::standard(), platform::NotificationCenter::shared());
    return *settings;
}

// Slots connected directly to willChange still read the old value; by didChange the new one is
// both in memory and handed to the defaults. The other setters keep the same order.
void NotificationSettings::setGlobalBadgesEnabled(bool value) {
    emit willChange();
    globalBadgesEnabled_ = value;
    defaults_.set(kGlobalEnabledKey, value);
    emit didChange();
    notifySettingsChanged();
}

void NotificationSettings::setUserHasOptedIn(bool value) {
    emit willChange();
    userHasOptedIn_ = value;
    defaults_.set(kUserOptedInKey, value);
    emit didChange();
}

void NotificationSettings::setShowFullNumber(bool value) {
    emit willChange();
    showFullNumber_ = value;
    defaults_.set(kShowFullNumberKey, value);
    emit didChange();
    notifySettingsChanged();
}

void NotificationSettings::setPerAppSettings(std::map<std::string, bool> value) {
    emit willChange();
    perAppSettings_ = std::move(value);
    // If encoding fails, the new entries still apply in memory and are announced, while the stored
    // data stays as it was.
    try {
        defaults_.setData(kPerAppKey, bytesFromString(writeJson(Json(perAppSettings_))));
    } catch (const EncodeError&) {
    }
    emit didChange();
    notifySettingsChanged();
}

// An application without an entry counts as enabled, so only an explicit false hides its badge.
bool NotificationSettings::isBadgeEnabled(const std::string& bundleID) const {
    if (!globalBadgesEnabled_) return false;
    auto it = perAppSettings_.find(bundleID);
    return it == perAppSettings_.end() || it->second;
}

void NotificationSettings::setBadgeEnabled(bool enabled, const std::string& bundleID) {
    // Works on a copy because perAppSettings_ has to keep its old entries until
    // setPerAppSettings() has emitted willChange.
    auto entries = perAppSettings_;
    entries[bundleID] = enabled;
    setPerAppSettings(std::move(entries));
}

// Returns early when badges are already on, since the setter would store and announce even an
// unchanged value.
void NotificationSettings::enableAfterPermissionGranted() {
    if (globalBadgesEnabled_) {
        PerformanceDiagnostics::logBadgeFlow("NotificationSettings.enableAfterPermissionGranted",
                                             {{"result", "alreadyEnabled"}});
        notificationLog.info("Enable requested but badges are already enabled");
        return;
    }
    PerformanceDiagnostics::logBadgeFlow("NotificationSettings.enableAfterPermissionGranted",
                                         {{"result", "enabling"}});
    setGlobalBadgesEnabled(true);
    notificationLog.info("Badges enabled after permission granted");
}

void NotificationSettings::userRequestedEnable() {
    PerformanceDiagnostics::logBadgeFlow("NotificationSettings.userRequestedEnable");
    // Set before the opt-in so that slots run by its signals already see the request. It is held
    // in memory only and does not outlast the process.
    pendingEnableRequest_ = true;
    setUserHasOptedIn(true);
}

bool NotificationSettings::takePendingEnableRequest() {
    return std::exchange(pendingEnableRequest_, false);
}

// Leaves the opt-in and the per-application entries alone, so turning badges on again brings back
// the same choices.
void NotificationSettings::disableFeature() {
    PerformanceDiagnostics::logBadgeFlow("NotificationSettings.disableFeature");
    setGlobalBadgesEnabled(false);
    notificationLog.info("Badges disabled");
}

void NotificationSettings::notifySettingsChanged() {
    PerformanceDiagnostics::logBadgeFlow("NotificationSettings.notifySettingsChanged",
                                         {{"dispatch", "deferred"}});
    // Never in the pass of the change itself; and not at all once the settings are gone.
    QPointer<NotificationSettings> self(this);
    // The center is captured by reference and has to outlive the queued call. Nothing is merged:
    // two changes in one pass post two notifications.
    platform::MainQueue::async([self, &center = notifications_] {
        if (self) center.post(kDidChange, self.data());
    });
}

}  // namespace wharfside
