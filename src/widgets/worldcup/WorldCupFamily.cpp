/*
 * Answers runtime actions sent to world cup widgets. A call is matched on its action string, then
 * either refreshes the schedule store or posts a notification, and the reply echoes the action's
 * name under "submitted".
 */
#include "widgets/worldcup/WorldCupFamily.h"

#include <nlohmann/json.hpp>

#include "bridge/MCPHostError.h"
#include "platform/NotificationCenter.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

namespace wharfside {

namespace {

bridge::JSONValue worldCupRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    ScheduleStore* store = ScheduleStore::current();
    // Checked ahead of the action, so without a store "show_panel" and unknown actions get this
    // error too.
    if (!store || !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::worldCupScheduleStore))
        throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "refresh_schedule") {
        store->refresh();
        return JSONValue::object({{"submitted", JSONValue::string("refresh_schedule")}});
    }
    if (call.action == "show_panel") {
        // The widget's view opens its panel when the notification names it.
        platform::NotificationCenter::shared().post(
            kWorldCupShowPanelRequested, nullptr, nlohmann::json{{"widgetID", call.widget.id().toString()}});
        return JSONValue::object({{"submitted", JSONValue::string("show_panel")}});
    }
    throw MCPHostError::invalidArgument("This widget has no native runtime controls");
}

}  // namespace

void registerWorldCupControls() {
    // The static runs its initialiser once, so repeated calls register one handler. The object is
    // never deleted, so the registration isn't undone at exit.
    static auto* const handler = new WidgetRuntimeRegistry::Registration(
        WidgetRuntimeRegistry::shared().registerHandler(kWorldCupWidgetIdentifier, worldCupRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
