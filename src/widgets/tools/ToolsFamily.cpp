#include "widgets/tools/ToolsFamily.h"

#include <string>

#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/tools/TimerConfigView.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside {

namespace {

// "toggle", "restart" and "stop_and_reset" on the widget's countdown, answered with its phase and the
// seconds left afterwards.
bridge::JSONValue timerRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    const std::any configuration = call.widget.configuration();
    const auto* timer = std::any_cast<TimerConfiguration>(&configuration);
    if (!timer) throw MCPHostError::invalidArgument("Timer configuration unavailable");
    if (call.action != "toggle" && call.action != "restart" && call.action != "stop_and_reset")
        throw MCPHostError::invalidArgument("Unsupported timer action");
    TimerWidgetRunState& state = TimerWidget::runState(call.widget.id(), *timer);
    if (call.action == "toggle") {
        state.toggle();
    } else if (call.action == "restart") {
        state.setRemaining(state.duration());
        state.start();
    } else {
        state.reset();
    }
    return JSONValue::object({{"phase", JSONValue::string(std::string(phaseName(state.phase())))},
                              {"remaining_seconds", JSONValue::number(double(state.remaining()))}});
}

}  // namespace

void registerToolWidgets(WidgetRegistry& registry) {
    registry.registerWidget<TimerWidget>([](const TimerConfiguration& c) { return c.durationSeconds >= 1; });
}

void registerToolWidgetViews() {
    registerWidgetView<TimerWidget>();
    WidgetConfigFamilies::shared().add(timerConfigFamily());
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            TimerWidget::metadata().identifier, timerRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
