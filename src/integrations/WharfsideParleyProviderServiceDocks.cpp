// The docks contract's answers: snapshots of the docks, visibility requests, and the change event
// published shortly after the docks change.

#include <fmt/format.h>
#include <QString>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "integrations/ParleySnapshotCache.h"
#include "integrations/ParleyText.h"
#include "integrations/WharfsideParleyProviderService.h"
#include "integrations/WharfsideRecords.h"
#include "model/DockState.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyError.h"
#include "platform/JsonCoding.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace docks = parley::contracts::WharfsideDocks;
using docks::WharfsideParley;

namespace {

// Any item type other than folder is reported as an application. An element that holds no item
// must hold a widget, since the widget pointer is then dereferenced without a test.
docks::WharfsideItemSummary itemSummary(const DockElement& element) {
    if (const DockItem* item = element.item()) {
        const bool folder = item->type == DockItemType::folder;
        std::optional<std::string> path;
        // A path over the limit is left out whole, not shortened, because a cut path would name
        // some other place. The limit counts user characters, not bytes.
        if (!item->path.empty() &&
            userCharacterCount(QString::fromStdString(item->path)) <= int(WharfsideParley::maximumPathLength))
            path = item->path;
        return {item->id,
                companionItemName(*item),
                folder ? docks::WharfsideItemKind::folder : docks::WharfsideItemKind::application,
                item->bundleID,
                std::move(path),
                std::nullopt};
    }
    const AnyDockWidget& widget = *element.widget();
    return {widget.id(),  widget.metadata().displayName, docks::WharfsideItemKind::widget, std::nullopt,
            std::nullopt, widget.metadata().iconName};
}

}  // namespace

// Builds one dock's entry from the live window, its state and its items model, so the result is
// only as fresh as the moment of the call.
docks::WharfsideSummary WharfsideParleyProviderService::makeDockSummary(const CustomWindow& window) const {
    const DockState& state = window.dockState();
    std::string name = trimmedText(state.customName());
    if (name.empty()) name = kUnnamedDock;
    std::optional<docks::WharfsidePosition> position;
    // The contract's positions are the edges by name.
    if (const auto edge = state.pinnedEdge()) position = fromRaw<docks::WharfsidePosition>(toRaw(*edge));
    // itemCount is the full number of elements even when the list below is cut: a dock with three
    // elements more than maximumItemsPerDock reports them all but lists all except its last three.
    // Without a delegate or model the dock is still reported, with 0 items.
    std::int64_t itemCount = 0;
    std::vector<docks::WharfsideItemSummary> items;
    if (const DockItemsModel* model = c_.dock.delegate ? c_.dock.delegate->itemsModel(state.id()) : nullptr) {
        const auto& elements = model->elements();
        itemCount = static_cast<std::int64_t>(elements.size());
        for (std::size_t i = 0; i < elements.size() && i < WharfsideParley::maximumItemsPerDock; ++i)
            items.push_back(itemSummary(elements[i]));
    }
    return {state.id(), std::move(name), window.isDockVisible, true, position, itemCount, std::move(items)};
}

docks::WharfsidesSnapshot WharfsideParleyProviderService::makeSnapshot() const {
    std::vector<docks::WharfsideSummary> summaries;
    if (const DockAppDelegate* delegate = c_.dock.delegate) {
        for (const auto& window : delegate->docks()) {
            // Tested before adding, so the list stops exactly at the limit. Null windows are
            // skipped and use up no place.
            if (summaries.size() == WharfsideParley::maximumSnapshotDocks) break;
            if (window) summaries.push_back(makeDockSummary(*window));
        }
    }
    return {sessionID_, revision_, docks::WharfsideGeneration::wharfSide4,
            c_.appVersion.empty() ? std::string("0") : c_.appVersion, std::move(summaries)};
}

WharfsideParleyProviderService::VisibilityResult WharfsideParleyProviderService::applyVisibilityChanges(
    const std::vector<docks::DockVisibilityChange>& changes, std::stop_token cancellation) {
    // Both refusals come before the first change, so a rejected request alters no dock and leaves
    // the revision alone.
    if (changes.empty() || changes.size() > kMaximumVisibilityChanges)
        parley::fail(parley::ParleyError::invalidMessage);
    // Cancellation is looked at only here; once the first change is made, a stop request no longer
    // splits the list.
    if (cancellation.stop_requested()) throw parley::CancellationError();
    VisibilityResult result;
    {
        // Each change applies at once, so the next one sees it.
        DockSettingsService::AutomationBatch batch(c_.dock.settings());
        for (const auto& change : changes) {
            // A shared copy, so the window stays alive while its visibility is changed below.
            std::shared_ptr<CustomWindow> window;
            if (const DockAppDelegate* delegate = c_.dock.delegate)
                for (const auto& candidate : delegate->docks())
                    if (candidate && candidate->dockState().id() == change.dockID) {
                        window = candidate;
                        break;
                    }
            if (!window) {
                result.outcomes.emplace_back(change.dockID, docks::DockVisibilityStatus::notFound,
                                             std::nullopt, kDockNotFound);
                continue;
            }
            // A dock being dragged is left as it is, and the outcome carries its present
            // visibility.
            if (window->dockState().isDraggingWindow()) {
                result.outcomes.emplace_back(change.dockID, docks::DockVisibilityStatus::unavailable,
                                             window->isDockVisible, kDockMoving);
                continue;
            }
            // Toggle depends on the visibility at this moment. Two toggles of one visible dock in
            // a single request give false, then true.
            const bool visible = change.action == docks::DockVisibilityAction::toggle
                                     ? !window->isDockVisible
                                     : change.action != docks::DockVisibilityAction::hide;
            c_.dock.settings().setVisibility(visible, change.dockID);
            result.outcomes.emplace_back(change.dockID, docks::DockVisibilityStatus::applied, visible,
                                         std::nullopt);
        }
    }
    // Raised once for the request, not once for each dock, and before the cache is invalidated, so
    // a snapshot built afterwards carries the new number.
    ++revision_;
    snapshots_->invalidate();
    // The caller gets this request's revision; the later event has a higher one. Starting at 7,
    // the result says 8 and the event, if nothing else intervenes, says 9.
    result.revision = revision_;
    schedulePublish();
    log_.notice(fmt::format("Parley visibility request applied to {} dock(s)", result.outcomes.size()));
    return result;
}

void WharfsideParleyProviderService::schedulePublish() {
    if (stopping_) return;
    // Replacing the pending task restarts the delay, so a burst of changes ends in one event.
    publishTask_.cancel();
    publishTask_ = c_.scheduler.schedule(kPublishDelaySeconds, [self = std::weak_ptr(self_)] {
        if (const auto service = self.lock()) (*service)->publishNow();
    });
}

void WharfsideParleyProviderService::publishNow() {
    if (stopping_ || !provider_) return;
    ++revision_;
    snapshots_->invalidate();
    // Taken after the invalidation and before the snapshot is built, so the offer below is tied to
    // the state the payload was read from.
    const auto built = snapshots_->generation();
    parley::JSONValue payload;
    try {
        payload = parley::JSONValue::encoding(makeSnapshot());
    } catch (const std::exception&) {
        // No event goes out, but the raised revision and the emptied cache stand, so the next read
        // builds afresh.
        return;
    }
    // The event's snapshot answers the reads that follow it.
    snapshots_->offer(built, payload);
    // The task holds its own copies of provider and payload and never touches this service, which
    // may be gone by the time it runs.
    c_.work.run(
        [provider = provider_, payload] {
            try {
                provider->publish(std::string(docks::WharfsideDocksAPI::changed), payload);
            } catch (const std::exception&) {
                // An event nobody could be sent is no failure of anyone's.
            }
        },
        {});
}

void WharfsideParleyProviderService::countCall(
    const std::shared_ptr<CallCount>& calls, const std::weak_ptr<WharfsideParleyProviderService*>& service) {
    calls->count.fetch_add(1);
    // One signal for every call counted before it goes out: a burst of reads posts one task.
    if (calls->signalling.exchange(true)) return;
    // The flag is cleared before the signals go out. A call counted while their handlers run then
    // posts another signal; clearing it afterwards could leave that call unannounced.
    const auto signal = [calls, service] {
        calls->signalling = false;
        if (const auto living = service.lock()) {
            emit(*living)->callCountChanged();
            emit(*living)->changed();
        }
    };
    if (platform::MainQueue::isMainThread())
        signal();
    else
        platform::MainQueue::async(signal);
}

// Works from shared and weak pointers instead of a service reference, so a read may outlast the
// service. The builder passed to the cache then fails with unavailable.
parley::JSONValue WharfsideParleyProviderService::readSnapshot(
    const std::shared_ptr<ParleySnapshotCache>& snapshots,
    const std::weak_ptr<WharfsideParleyProviderService*>& service, std::stop_token cancellation) {
    return snapshots->current(
        [service] {
            const auto living = service.lock();
            if (!living) parley::fail(parley::ParleyError::unavailable);
            return parley::JSONValue::encoding((*living)->makeSnapshot());
        },
        std::move(cancellation));
}

}  // namespace wharfside
