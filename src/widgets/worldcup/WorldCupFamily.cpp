#include "widgets/worldcup/WorldCupFamily.h"

#include "bridge/MCPHostError.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/worldcup/ScheduleStore.h"

namespace wharfside {

namespace {

bridge::JSONValue worldCupRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    ScheduleStore* store = ScheduleStore::current();
    if (!store || !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::worldCupScheduleStore))
        throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "refresh_schedule") {
        store->refresh();
        return JSONValue::object({{"submitted", JSONValue::string("refresh_schedule")}});
    }
    throw MCPHostError::invalidArgument("This widget has no native runtime controls");
}

}  // namespace

void registerWorldCupControls() {
    static auto* const handler = new WidgetRuntimeRegistry::Registration(
        WidgetRuntimeRegistry::shared().registerHandler(kWorldCupWidgetIdentifier, worldCupRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
