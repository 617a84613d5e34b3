/*
 * Turns the docks' contents and the badge switch into the set of application ids the badge
 * observer watches. Set-up subscribes to two notifications and, with badges on, runs a first pass.
 * A pass collects the ids, compares them with observedBadgeBundleIds_ and starts the observer only
 * when they differ, so it may be repeated after any change. A settings change runs a pass or a
 * stop through the scheduler, while a badge change goes straight to the delegate's refresh.
 */
#include "app/BadgeSystem.h"

#include <fmt/format.h>

#include "dock/badges/BadgeObserver.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

const platform::Log& badgeLog() {
    static const platform::Log log("BadgeSystem");
    return log;
}

std::string enabledText(bool enabled) {
    return enabled ? "true" : "false";
}

}  // namespace

// The observer is dereferenced without a check and must be set, whereas accessibility,
// applications and the dock's delegate may be null. The collaborators held by reference must
// outlive this object.
BadgeSystem::BadgeSystem(Collaborators collaborators) : c_(std::move(collaborators)) {}

BadgeSystem::~BadgeSystem() {
    *alive_ = false;
}

void BadgeSystem::setupBadgeSystem() {
    // Both subscriptions come before the switch is read, so a launch with badges off still hears
    // when they are switched on later.
    settingsObserver_ = platform::ObserverRegistration(
        c_.notifications, c_.notifications.addObserver(
                              DockNotifications::notificationSettingsDidChange,
                              [this](const platform::Notification&) { notificationSettingsDidChange(); }));
    badgesObserver_ = platform::ObserverRegistration(
        c_.notifications,
        c_.notifications.addObserver(DockNotifications::badgeCountsDidChange,
                                     [this](const platform::Notification&) { badgeCountsDidChange(); }));
    const bool enabled = c_.settings.globalBadgesEnabled();
    PerformanceDiagnostics::logBadgeFlow("AppDelegate.setupBadgeSystem",
                                         {{"badgesEnabled", enabledText(enabled)}});
    if (enabled) {
        startBadgeObservation();
        badgeLog().info("Setup complete - badges enabled");
    } else {
        badgeLog().info("Setup complete - badges disabled (will start when enabled)");
    }
}

// With badges off this returns without stopping a running observer;
// applyNotificationSettingsChange does the stopping when the switch goes off.
void BadgeSystem::startBadgeObservation() {
    if (!c_.settings.globalBadgesEnabled()) return;
    // Reading other applications needs no permission on X11: trusted unless the desktop says not.
    const bool trusted = !c_.accessibility || c_.accessibility->isTrusted();
    PerformanceDiagnostics::logBadgeFlow("AppDelegate.startBadgeObservation",
                                         {{"accessibility", trusted ? "granted" : "missing"}});
    if (!trusted) {
        stopBadgeObservation();
        badgeLog().info("Accessibility not enabled, cannot observe badges");
        return;
    }
    std::set<std::string> bundleIDs = collectBadgeBundleIDs();
    if (bundleIDs.empty()) {
        stopBadgeObservation();
        badgeLog().info("No app bundle IDs found to observe");
        return;
    }
    // A std::set is sorted and free of duplicates, so reordering items or adding a second copy of
    // one compares equal and leaves the observer running undisturbed.
    if (bundleIDs == observedBadgeBundleIds_) return;
    observedBadgeBundleIds_ = std::move(bundleIDs);
    PerformanceDiagnostics::logBadgeFlow(
        "AppDelegate.startBadgeObservation",
        {{"observingCount", std::to_string(observedBadgeBundleIds_.size())}});
    c_.observer->startObserving({observedBadgeBundleIds_.begin(), observedBadgeBundleIds_.end()});
    badgeLog().info(fmt::format("Started observing {} apps (AX mode)", observedBadgeBundleIds_.size()));
}

// The set is emptied together with the observer: if it were kept, a later start with the same ids
// would return as unchanged and observe nothing.
void BadgeSystem::stopBadgeObservation() {
    PerformanceDiagnostics::logBadgeFlow("AppDelegate.stopBadgeObservation");
    observedBadgeBundleIds_.clear();
    c_.observer->stopObserving();
}

std::optional<BadgeValue> BadgeSystem::cachedBadge(const std::string& bundleID) const {
    return c_.observer->cachedBadge(bundleID);
}

std::set<std::string> BadgeSystem::collectBadgeBundleIDs() const {
    std::set<std::string> bundleIDs;
    bool includeRunning = false;
    const DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) return bundleIDs;
    platform::PathQuestions& paths =
        c_.dock.services.paths ? *c_.dock.services.paths : platform::PathQuestions::shared();
    for (const auto& window : delegate->docks()) {
        const DockItemsModel* model = delegate->itemsModel(window->dockState().id());
        if (!model) continue;
        for (const auto& element : model->elements()) {
            // A widget adds no id of its own. Either of two kinds raises the flag, so running
            // applications are listed once, after the loop, however many such widgets there are.
            if (const auto* widget = element.widget()) {
                const std::string& identifier = widget->metadata().identifier;
                if (identifier == kLiveDockWidget || identifier == kSpaceAwarenessWidget)
                    includeRunning = true;
                continue;
            }
            if (auto id = ApplicationResolution::learntIdentifier(*element.item(), paths))
                bundleIDs.insert(std::move(*id));
        }
    }
    if (includeRunning) {
        // Every application with windows is a regular one here.
        if (c_.applications)
            for (const auto& application : c_.applications->runningApplications())
                if (auto id = ApplicationResolution::bundleIdentifier(application))
                    bundleIDs.insert(std::move(*id));
        // Added even when there is no application list, so one such widget is enough to keep the
        // set from being empty.
        bundleIDs.insert("com.apple.systempreferences");
    }
    return bundleIDs;
}

void BadgeSystem::notificationSettingsDidChange() {
    const bool enabled = c_.settings.globalBadgesEnabled();
    PerformanceDiagnostics::logBadgeFlow("AppDelegate.notificationSettingsDidChange",
                                         {{"enabled", enabledText(enabled)}, {"dispatch", "deferred"}});
    badgeLog().info(fmt::format("Deferring settings change reaction (enabled: {})", enabledText(enabled)));
    // The switch is read again when the callback runs, so on followed by off before then ends in a
    // stop both times. The weak pointer expires with this object, and a callback still queued then
    // does nothing.
    c_.scheduler.after(0, [this, alive = std::weak_ptr(alive_)] {
        if (alive.lock()) applyNotificationSettingsChange();
    });
}

void BadgeSystem::applyNotificationSettingsChange() {
    const bool enabled = c_.settings.globalBadgesEnabled();
    PerformanceDiagnostics::logBadgeFlow("AppDelegate.notificationSettingsDidChange.apply",
                                         {{"enabled", enabledText(enabled)}});
    if (enabled)
        startBadgeObservation();
    else
        stopBadgeObservation();
    // Asked for on either branch, because a pass that finds the set unchanged returns early and
    // starts nothing.
    if (auto* delegate = c_.dock.delegate) delegate->scheduleBadgeCountRefresh();
}

void BadgeSystem::badgeCountsDidChange() {
    if (auto* delegate = c_.dock.delegate) delegate->scheduleBadgeCountRefresh();
}

}  // namespace wharfside
