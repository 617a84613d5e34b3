/*
 * Copies the badge counts held by the badge service into the application items of the docks. A
 * request first checks the setting and then hands the pass to the scheduler. The pass reads the
 * models in dockData_, looks up each application item by its identifier and writes a list back
 * only if a count in it differs.
 */
#include "app/AppDelegate.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "model/DockNotifications.h"
#include "model/NotificationSettings.h"
#include "platform/Notification.h"
#include "platform/PathQuestions.h"

// The application delegate's side of the badges: the counts the observer read go into the docks'
// application items.

namespace wharfside {

void AppDelegate::scheduleBadgeCountRefresh() {
    const auto* settings = c_.dock.services.notificationSettings;
    if (!settings || !settings->globalBadgesEnabled()) return;
    // The task holds the delegate weakly, so one that is still queued when the delegate goes does
    // nothing.
    c_.scheduler.after(0, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) (*self)->refreshBadgeCountsInDockModels();
    });
}

void AppDelegate::refreshBadgeCountsInDockModels() {
    const auto* badges = c_.services.badges;
    if (!badges) return;
    bool anyChanged = false;
    platform::PathQuestions& paths =
        c_.dock.services.paths ? *c_.dock.services.paths : platform::PathQuestions::shared();
    for (const auto& [id, model] : dockData_) {
        if (model->elements().empty()) continue;
        // The counts change in a copy, so a dock gets at most one setElements per pass.
        std::vector<DockElement> elements = model->elements();
        bool changed = false;
        for (auto& element : elements) {
            const DockItem* item = element.item();
            if (!item) continue;
            // Items whose entry is not known keep their count.
            const auto bundleID = ApplicationResolution::learntIdentifier(*item, paths);
            if (!bundleID) continue;
            const auto badge = badges->cachedBadge(*bundleID);
            // An item without a cached badge, or with one that has no number, gets 0, so a stored
            // 3 is cleared once its badge is gone.
            const std::int64_t count = badge ? badge->numericCount().value_or(0) : 0;
            if (count == item->notificationCount) continue;
            DockItem updated = *item;
            updated.notificationCount = count;
            element = DockElement(std::move(updated));
            changed = true;
        }
        if (!changed) continue;
        model->setElements(std::move(elements));
        anyChanged = true;
    }
    if (anyChanged) c_.notifications.post(DockNotifications::dockItemsChanged);
}

}  // namespace wharfside
