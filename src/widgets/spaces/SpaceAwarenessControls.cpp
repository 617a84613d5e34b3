// The assistant's controls of a Space Awareness widget: the applications it shows, revealing, hiding and
// quitting them, their windows, and an application hidden from the widget for good.

#include <algorithm>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/livedock/LiveDockControls.h"
#include "widgets/livedock/LiveDockViewRules.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"
#include "widgets/spaces/SpaceAwarenessViews.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {

using bridge::JSONValue;

namespace {

// Does not return, which is why the code after a guard may use `configuration` and `found` without
// testing them again.
[[noreturn]] void refuseSpace(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

// The context key of the display the widget's dock is on; none when the dock is gone.
std::optional<std::string> spaceDockContextKey(const DockContext& context,
                                               const SpaceAwarenessDataSource& source, const Uuid& dock) {
    if (!context.delegate) return std::nullopt;
    // Null windows in the delegate's list are skipped. The key comes from the source's own
    // contextKey, so it equals the one its refreshes use for the same display.
    for (const auto& window : context.delegate->docks())
        if (window && window->dockState().id() == dock) return source.contextKey(window->dockState());
    return std::nullopt;
}

}  // namespace

// Works in a fixed order: the widget must have a visible list, listing is answered at once, and
// the other actions first find their item in that list. Hiding and revealing finish before the
// running application is looked up, since neither needs a process.
JSONValue spaceAwarenessRuntimeAction(const WidgetRuntimeCall& call) {
    // 1-2. The shown widget's applications.
    SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
    // Kept in a local because the any_cast below returns a pointer into it, which is used until
    // the end of the call. A configuration of another type gives null and is refused below.
    const std::any stored = call.widget.configuration();
    const auto* configuration = std::any_cast<SpaceAwarenessConfiguration>(&stored);
    if (!source ||
        !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::spaceAwarenessDataSource) ||
        !configuration || !source->hasVisibleItems(call.widget.id()))
        refuseSpace("Show the widget before using runtime controls");
    // This is a copy, so `item` below stays valid even when retaining or refreshing changes the
    // source.
    const std::vector<SpaceAwarenessItem> shown = source->visibleItems(call.widget.id());

    // 3.
    if (call.action == "list_items") {
        // The live_id given out here is the item's stableID, the same value later calls are
        // matched against.
        JSONValue::Array listed;
        for (const auto& item : shown)
            listed.push_back(JSONValue::object({{"live_id", JSONValue::string(item.stableID)},
                                                {"name", JSONValue::string(item.name)},
                                                {"path", JSONValue::string(item.path)}}));
        return JSONValue::array(std::move(listed));
    }

    // 4.
    const std::string id = LiveControls::liveID(call);
    // Searched in the list as it is now, so an id from an earlier listing is refused once its item
    // has left the widget.
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const SpaceAwarenessItem& item) { return item.stableID == id; });
    if (found == shown.end()) refuseSpace("Space Awareness item no longer visible");
    const SpaceAwarenessItem& item = *found;
    DockContext& context = LiveControls::readyContext(call);

    // 5.
    if (call.action == "hide_live_item") {
        // Hiding changes the configuration and leaves the source's visible list alone; the new
        // value is built from the configuration read at the start of this call.
        LiveControls::storeConfiguration(
            context, spaceAwarenessHiding(*configuration, item.stableID, item.name), call);
        return JSONValue::object({{"submitted", JSONValue::string("hide_live_item")}});
    }
    platform::Applications& applications = *context.services.applications;
    // 6.
    if (call.action == "live_reveal") {
        applications.reveal(item.path);
        return JSONValue::object({{"submitted", JSONValue::string("live_reveal")}});
    }
    // 7-8. The running application as the widget matched it, which the approval was given for.
    const auto matched = SpaceAwarenessApplications::runningApplication(item, source->runningApplications());
    // Empty when no running application matches the item; the steps below take that as an
    // optional, not as a process id of 0.
    const std::optional<std::int32_t> runningProcess =
        matched ? std::optional(matched->processIdentifier) : std::nullopt;
    const auto application = LiveControls::applicationOfProcess(applications, runningProcess);
    // Passes the process id recorded with the item and the one matched just now. The two can
    // differ, for example 812 and 900 after the application was started again.
    if (call.action == "live_quit") LiveControls::checkQuitProcess(item.processIdentifier, runningProcess);
    // 9.
    if (call.action == "live_click") {
        // Takes its options from the function of the item view, so the configured left-click
        // action decides here too.
        const auto options = SpaceAwarenessItemView::options(item, *configuration, false, DockEdge::bottom);
        DockItemActivationRequest request;
        request.source = options.activation.source;
        request.behavior = *options.activation.behavior;
        request.preferredWindowNumber = options.activation.preferredWindowNumber;
        request.supportsWindowCycling = true;
        request.spacePolicy = options.activation.spacePolicy;
        // The callback owns its copy of the item but only refers to `applications`, which must
        // still exist when the callback runs.
        request.launchOrReopen = [live = SpaceAwarenessItemView::liveItem(item), &applications] {
            return LiveDockViewRules::launchEntry(live, applications);
        };
        const auto result = LiveControls::activate(context, application, request);
        // Only some outcomes ask for the application to be kept as minimized, depending on the
        // result and the configured action. With the dock gone there is no key to file it under,
        // and nothing is retained.
        if (SpaceAwarenessItemView::followUp(result, configuration->leftClickAction).retainAsMinimized)
            if (const auto key = spaceDockContextKey(context, *source, call.dock))
                source->retainMinimizedApp(item, *key);
        // Comes after retaining, because the request copies the retained applications when it is
        // built and must already contain this one.
        source->requestRefresh(SpaceAwarenessRefreshTrigger::manual);
        return JSONValue::object({{"submitted", JSONValue::string("live_click")},
                                  {"result", JSONValue::string(LiveControls::outcomeText(result))}});
    }
    // 10.
    JSONValue result = LiveControls::runningApplicationAction(context, call, application);
    // Listing windows changes nothing, so it is the one action here that needs no new snapshot.
    if (call.action != "list_windows") source->requestRefresh(SpaceAwarenessRefreshTrigger::manual);
    return result;
}

}  // namespace wharfside
