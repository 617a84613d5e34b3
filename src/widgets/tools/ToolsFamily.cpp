#include "widgets/tools/ToolsFamily.h"

#include <exception>
#include <string>

#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/tools/MetronomeConfigView.h"
#include "widgets/tools/MetronomeWidget.h"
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

// The stored form is read leniently and clamps what it reads, so an assistant's tempo of 300 would
// quietly become 240: its own numbers are checked before they are read.
bool metronomeNumberWithin(const Json& object, const char* key, int lowest, int highest) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return true;
    const double value = found->get<double>();
    return value >= lowest && value <= highest;
}

void registerMetronomeWidget(WidgetRegistry& registry) {
    using C = MetronomeConfiguration;
    const std::string identifier = MetronomeWidget::metadata().identifier;
    registry.registerWidget<MetronomeWidget>([](const C& c) {
        return c.bpm >= C::kMinimumBPM && c.bpm <= C::kMaximumBPM && c.beatsPerMeasure >= C::kMinimumBeats &&
               c.beatsPerMeasure <= C::kMaximumBeats;
    });
    const auto automation = registry.automationFactory(identifier);
    const auto factory = registry.factory(identifier);
    if (!automation || !factory) return;
    registry.registerType(
        MetronomeWidget::metadata(), *factory, [] { return parseJson(writeJson(Coder<C>::encode(C{}))); },
        [automation = *automation, identifier](const Uuid& id, const Bytes& data) {
            Json given;
            try {
                given = parseJson(stringFromBytes(data));
            } catch (const std::exception&) {
            }
            if (given.is_object() &&
                (!metronomeNumberWithin(given, "bpm", C::kMinimumBPM, C::kMaximumBPM) ||
                 !metronomeNumberWithin(given, "beatsPerMeasure", C::kMinimumBeats, C::kMaximumBeats)))
                throw InvalidWidgetConfigurationError(identifier);
            return automation(id, data);
        });
}

}  // namespace

void registerToolWidgets(WidgetRegistry& registry) {
    registry.registerWidget<TimerWidget>([](const TimerConfiguration& c) { return c.durationSeconds >= 1; });
    registerMetronomeWidget(registry);
}

void registerToolWidgetViews() {
    registerWidgetView<TimerWidget>();
    registerWidgetView<MetronomeWidget>();
    WidgetConfigFamilies::shared().add(timerConfigFamily());
    WidgetConfigFamilies::shared().add(metronomeConfigFamily());
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            TimerWidget::metadata().identifier, timerRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
