#pragma once

#include <memory>
#include <set>
#include <string>

#include "app/AppServices.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

class BadgeObserver;
struct DockContext;
class NotificationSettings;

namespace platform {
class AccessibilityManager;
class Applications;
class Scheduler;
}  // namespace platform

// Whether and what the badge observer observes: with badges switched on, the application items of
// every dock (and every running application while a dock holds a Live Dock or Space awareness
// widget); restarted when the docks' contents or the badge settings change, stopped when badges
// go off or nothing is left to observe. Hands each change of the badges on to the delegate's
// badge-count refresh. Main thread.
class BadgeSystem final : public BadgeCoordination {
  public:
    static constexpr const char* kLiveDockWidget = "com.wharfside.widget.livedock";
    static constexpr const char* kSpaceAwarenessWidget = "com.wharfside.widget.spaceawareness";

    struct Collaborators {
        std::shared_ptr<BadgeObserver> observer;
        NotificationSettings& settings;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        // The docks, through the delegate it holds once there is one.
        DockContext& dock;
        // Whether other applications may be read; trusted when absent.
        const platform::AccessibilityManager* accessibility = nullptr;
        const platform::Applications* applications = nullptr;
    };

    explicit BadgeSystem(Collaborators collaborators);
    ~BadgeSystem() override;

    void setupBadgeSystem() override;
    void startBadgeObservation() override;
    std::optional<BadgeValue> cachedBadge(const std::string& bundleID) const override;

    void stopBadgeObservation();
    std::set<std::string> collectBadgeBundleIDs() const;
    void notificationSettingsDidChange();
    void applyNotificationSettingsChange();
    void badgeCountsDidChange();

    const std::set<std::string>& observedBadgeBundleIds() const { return observedBadgeBundleIds_; }

  private:
    Collaborators c_;
    std::set<std::string> observedBadgeBundleIds_;
    platform::ObserverRegistration settingsObserver_;
    platform::ObserverRegistration badgesObserver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
