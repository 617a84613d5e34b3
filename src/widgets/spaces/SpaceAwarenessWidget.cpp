/*
 * Connects the widget to its host: metadata, measured length, view, settings page and the
 * assistant's runtime actions. The parts meet in the data source: a view on screen stores its list
 * there under the widget's id, and renderSize() and spaceAwarenessRuntimeAction() read that list
 * without touching the view. The settings page and the runtime handler are available only after
 * registerSpaceAwarenessWidgetViews() has run. The runtime action goes from the least demanding
 * requests to those that need a running process.
 */
#include "widgets/spaces/SpaceAwarenessWidget.h"

#include <QPointer>
#include <algorithm>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/FileIcons.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/livedock/LiveDockControls.h"
#include "widgets/livedock/LiveDockViewRules.h"
#include "widgets/spaces/SpaceAwarenessConfigView.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"
#include "widgets/spaces/SpaceAwarenessViews.h"

namespace wharfside {

// Made at the first call and kept until the program ends, so the returned reference stays valid.
// Its identifier is also the key for the configuration family and the runtime handler below.
const WidgetMetadata& SpaceAwarenessWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.spaceawareness",
                                         "Space Awareness",
                                         "Show apps with windows on the current desktop",
                                         "rectangle.on.rectangle",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

// Uses the same formula as the view's sizeHint(), but counts the stored list. With nothing stored
// the count is 0 and the result is one icon's length, so a widget not yet shown still takes up
// room.
double SpaceAwarenessWidget::renderSize(double iconSize, DockOrientation) const {
    // Measuring never makes the data source: without one no view has stored a list.
    const SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
    const std::size_t count = source ? source->visibleItems(id).size() : 0;
    return spaceAwarenessWidth(count, iconSize, configuration.iconSpacing);
}

QWidget* SpaceAwarenessWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    // The view's constructor takes a reference, so this uses shared() where measuring uses
    // current(). The host is asked for its context at each call; if the parent is not a
    // WidgetView, the answer is null and the view works without badges or the dock's filter.
    return new SpaceAwarenessWidgetView(
        id, configuration, dockState, SpaceAwarenessDataSource::shared(),
        [host]() -> DockContext* { return host ? host->dockContext() : nullptr; }, parent);
}

void registerSpaceAwarenessWidgetViews() {
    registerWidgetView<SpaceAwarenessWidget>();
    WidgetConfigFamilies::shared().add(configFamily<SpaceAwarenessConfiguration>(
        "spaceawareness", {SpaceAwarenessWidget::metadata().identifier},
        "Saving Space Awareness configuration: ", LiveChangeKind::ignoring,
        [](const WidgetConfigPage<SpaceAwarenessConfiguration>& page) {
            // The desktop's services are those the program gave its data source.
            const SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
            // Looked up whenever a page is built, not at registration. Without a data source the
            // page gets null for both services, and its pictures are requested with the stable id
            // as the path.
            platform::Applications* applications = source ? source->applications() : nullptr;
            return new SpaceAwarenessConfigView(
                page.configuration, page.onChange, source ? source->accessibility() : nullptr,
                platform::Scheduler::main(),
                [applications](const SpaceAwarenessHiddenItem& entry, QObject* context,
                               std::function<void(QImage)> arrived) {
                    // The installed application of the identifier, else the identifier as a path, its
                    // picture read on a file reader.
                    std::optional<std::string> path;
                    if (applications)
                        path = ApplicationResolution::applicationPath(entry.stableID, *applications);
                    platform::FileIcons::shared().requestIcon(path.value_or(entry.stableID), context,
                                                              std::move(arrived));
                });
        }));
    // The static makes a second call of this function register no second handler. The object is
    // never deleted, so the registration's destructor does not run at exit.
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            SpaceAwarenessWidget::metadata().identifier, spaceAwarenessRuntimeAction));
    (void)handler;
}

using bridge::JSONValue;

// The assistant's controls: the applications the widget shows, revealing, hiding and quitting them,
// their windows, and an application hidden from the widget for good.
namespace {

// Being noreturn, it lets the code after each check rely on the condition, such as a non-null
// configuration.
[[noreturn]] void refuseSpace(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

// The context key of the display the widget's dock is on; none when the dock is gone.
std::optional<std::string> spaceDockContextKey(const DockContext& context,
                                               const SpaceAwarenessDataSource& source, const Uuid& dock) {
    // Uses the same contextKey() as the view, so an application retained under this key belongs to
    // the desktop whose list the view reads.
    if (!context.delegate) return std::nullopt;
    for (const auto& window : context.delegate->docks())
        if (window && window->dockState().id() == dock) return source.contextKey(window->dockState());
    return std::nullopt;
}

}  // namespace

JSONValue spaceAwarenessRuntimeAction(const WidgetRuntimeCall& call) {
    // 1-2. The shown widget's applications.
    SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
    const std::any stored = call.widget.configuration();
    // Points into `stored`, which must therefore live as long as it is used. The pointer form of
    // any_cast gives null for another type instead of throwing, and the check below turns that
    // into a refusal.
    const auto* configuration = std::any_cast<SpaceAwarenessConfiguration>(&stored);
    if (!source ||
        !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::spaceAwarenessDataSource) ||
        !configuration || !source->hasVisibleItems(call.widget.id()))
        refuseSpace("Show the widget before using runtime controls");
    // A copy: `item` below refers into it and stays valid even if an action changes the source's
    // lists.
    const std::vector<SpaceAwarenessItem> shown = source->visibleItems(call.widget.id());

    // 3.
    if (call.action == "list_items") {
        // Answered before a live id is read, so listing needs none. The id handed out is the
        // stable one, because an item's own id is new in each snapshot.
        JSONValue::Array listed;
        for (const auto& item : shown)
            listed.push_back(JSONValue::object({{"live_id", JSONValue::string(item.stableID)},
                                                {"name", JSONValue::string(item.name)},
                                                {"path", JSONValue::string(item.path)}}));
        return JSONValue::array(std::move(listed));
    }

    // 4.
    const std::string id = LiveControls::liveID(call);
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const SpaceAwarenessItem& item) { return item.stableID == id; });
    // An application that left the row since it was listed is refused here, before any action
    // runs.
    if (found == shown.end()) refuseSpace("Space Awareness item no longer visible");
    const SpaceAwarenessItem& item = *found;
    DockContext& context = LiveControls::readyContext(call);

    // 5.
    if (call.action == "hide_live_item") {
        // Builds on the configuration read from the call's widget, with the same helper as the
        // view's hideItem(), so hiding an application twice adds no second entry.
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
    // Matched against the applications running now, so it can differ from the number in the item:
    // after a restart the item may say 4100 and this 4200. live_quit passes both to
    // checkQuitProcess() before going further.
    const std::optional<std::int32_t> runningProcess =
        matched ? std::optional(matched->processIdentifier) : std::nullopt;
    const auto application = LiveControls::applicationOfProcess(applications, runningProcess);
    if (call.action == "live_quit") LiveControls::checkQuitProcess(item.processIdentifier, runningProcess);
    // 9.
    if (call.action == "live_click") {
        // The badge and edge arguments are only fillers, since nothing but the activation part is
        // read below.
        const auto options = SpaceAwarenessItemView::options(item, *configuration, false, DockEdge::bottom);
        DockItemActivationRequest request;
        request.source = options.activation.source;
        // Can be dereferenced because options() sets a behavior on both of its branches.
        request.behavior = *options.activation.behavior;
        request.preferredWindowNumber = options.activation.preferredWindowNumber;
        request.supportsWindowCycling = true;
        request.spacePolicy = options.activation.spacePolicy;
        request.launchOrReopen = [live = SpaceAwarenessItemView::liveItem(item), &applications] {
            return LiveDockViewRules::launchEntry(live, applications);
        };
        const auto result = LiveControls::activate(context, application, request);
        // The same rule as the view's afterClick(), but without its delay: the refresh is
        // requested as soon as the application is retained. If the dock is gone there is no key,
        // and nothing is retained.
        if (SpaceAwarenessItemView::followUp(result, configuration->leftClickAction).retainAsMinimized)
            if (const auto key = spaceDockContextKey(context, *source, call.dock))
                source->retainMinimizedApp(item, *key);
        source->requestRefresh(SpaceAwarenessRefreshTrigger::manual);
        return JSONValue::object({{"submitted", JSONValue::string("live_click")},
                                  {"result", JSONValue::string(LiveControls::outcomeText(result))}});
    }
    // 10.
    JSONValue result = LiveControls::runningApplicationAction(context, call, application);
    // Listing windows changes nothing, so it asks for no refresh. An action that throws leaves
    // before this line and asks for none either.
    if (call.action != "list_windows") source->requestRefresh(SpaceAwarenessRefreshTrigger::manual);
    return result;
}

}  // namespace wharfside
