/*
 * Registers the tool widgets with the model, their views and their settings pages, and carries out
 * assistant actions on the timer, the clicker and the metronome. A handler is registered under its
 * widget type's identifier, finds the live object by the widget's id, acts on it and answers with
 * the state read afterwards; a refusal is thrown as an MCPHostError. The timer's run state is
 * created when there is none, while the clicker and the metronome need an object that exists
 * already. Counts and tapped tempos also go into the stored configuration through the dock's
 * delegate.
 */
#include "widgets/tools/ToolsFamily.h"

#include <exception>
#include <string>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/tools/ClickerConfigView.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/ClickerWidgetStore.h"
#include "widgets/tools/DividerConfigView.h"
#include "widgets/tools/DividerWidget.h"
#include "widgets/tools/MetronomeConfigView.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/MetronomeWidgetEngine.h"
#include "widgets/tools/TimerConfigView.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside {

namespace {

// "toggle", "restart" and "stop_and_reset" on the widget's countdown, answered with its phase and the
// seconds left afterwards.
bridge::JSONValue timerRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    // Kept in a local because the pointer taken from it below points into it.
    const std::any configuration = call.widget.configuration();
    const auto* timer = std::any_cast<TimerConfiguration>(&configuration);
    if (!timer) throw MCPHostError::invalidArgument("Timer configuration unavailable");
    // Checked before runState, which registers a countdown for an unknown id, so an unsupported
    // action creates nothing.
    if (call.action != "toggle" && call.action != "restart" && call.action != "stop_and_reset")
        throw MCPHostError::invalidArgument("Unsupported timer action");
    TimerWidgetRunState& state = TimerWidget::runState(call.widget.id(), *timer);
    if (call.action == "toggle") {
        state.toggle();
    } else if (call.action == "restart") {
        // The full duration is put back before the start, whatever the phase, so a restart does
        // not carry on from the seconds that were left.
        state.setRemaining(state.duration());
        state.start();
    } else {
        state.reset();
    }
    return JSONValue::object({{"phase", JSONValue::string(std::string(phaseName(state.phase())))},
                              {"remaining_seconds", JSONValue::number(double(state.remaining()))}});
}

// The largest count an assistant can read back exactly: its answers carry numbers as doubles.
constexpr std::int64_t kLargestBridgedCount = 9007199254740991;

// "increment", "decrement" and "reset" on the shown widget's count, written into the dock at once and
// answered with the count afterwards.
bridge::JSONValue clickerRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    const auto store = ClickerWidget::existingStore(call.widget.id());
    if (!store) throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "increment" || call.action == "decrement") {
        // A clicker that does not allow decrementing answers this just as it answers an unknown
        // action.
        if (call.action == "decrement" && !store->latest().allowDecrement)
            throw MCPHostError::invalidArgument("Unsupported counter action");
        const std::int64_t step = store->latest().effectiveStep();
        const std::int64_t by = call.action == "increment" ? step : -step;
        std::int64_t next = 0;
        // The sum is tried out before the store is touched: the builtin reports one beyond 64
        // bits, the comparisons one beyond what a double holds exactly. From a count of
        // 9007199254740990 a step of 1 still passes, while a step of 2 is refused.
        if (__builtin_add_overflow(store->count(), by, &next) || next > kLargestBridgedCount ||
            next < -kLargestBridgedCount)
            throw MCPHostError::invalidArgument("Counter would exceed integer limits");
        store->increment(by);
    } else if (call.action == "reset") {
        store->reset();
    } else {
        throw MCPHostError::invalidArgument("Unsupported counter action");
    }
    const std::any configuration = call.widget.configuration();
    const auto* stored = std::any_cast<ClickerConfiguration>(&configuration);
    if (!stored) throw MCPHostError::invalidArgument("Counter configuration unavailable");
    // The stored configuration is the base and just its count is replaced, so the clicker's other
    // settings are written back as they were.
    ClickerConfiguration written = *stored;
    written.count = store->count();
    if (!call.context || !call.context->delegate)
        throw MCPHostError::invalidArgument("Wharfside is not ready");
    call.context->delegate->updateWidgetConfiguration(std::any(written), call.widget.id(), call.dock);
    return JSONValue::object({{"count", JSONValue::number(double(store->count()))}});
}

// "start", "stop" and "tap_tempo" on the shown widget's engine, answered with whether it plays and its
// tempo afterwards. A tap stores the configuration whether or not it gave a new tempo.
bridge::JSONValue metronomeRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    // Looked up, never created: an engine is there only once something else has made it.
    MetronomeWidgetEngine* engine = MetronomeWidget::existingEngine(call.widget.id());
    if (!engine) throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "start") {
        engine->start();
    } else if (call.action == "stop") {
        engine->stop();
    } else if (call.action == "tap_tempo") {
        engine->tapTempo();
        if (!call.context || !call.context->delegate)
            throw MCPHostError::invalidArgument("Wharfside is not ready");
        // The engine's configuration is read after the tap, so a tempo the tap has just changed is
        // the one stored.
        call.context->delegate->updateWidgetConfiguration(std::any(engine->config()), call.widget.id(),
                                                          call.dock);
    } else {
        throw MCPHostError::invalidArgument("Unsupported metronome action");
    }
    return JSONValue::object(
        {{"playing", JSONValue::boolean(engine->isPlaying())}, {"bpm", JSONValue::number(engine->bpm())}});
}

// The stored form is read leniently and clamps what it reads, so an assistant's tempo of 300 would
// quietly become 240: its own numbers are checked before they are read.
bool metronomeNumberWithin(const Json& object, const char* key, int lowest, int highest) {
    // A missing key or a value that is no number passes, since this judges the range alone and
    // leaves the rest to the reading of the configuration. The comparison is made in doubles, so
    // 240.5 is refused against a highest value of 240 instead of being cut down to it.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return true;
    const double value = found->get<double>();
    return value >= lowest && value <= highest;
}

// Registers the metronome twice under one identifier. The first registration produces the usual
// factories; they are read back, and the second puts a range check in front of the one for
// assistants.
void registerMetronomeWidget(WidgetRegistry& registry) {
    using C = MetronomeConfiguration;
    const std::string identifier = MetronomeWidget::metadata().identifier;
    // This check sees values already decoded and clamped, so it cannot notice a number that was
    // out of range in the text; the second registration looks at the raw JSON for that.
    registry.registerWidget<MetronomeWidget>([](const C& c) {
        return c.bpm >= C::kMinimumBPM && c.bpm <= C::kMaximumBPM && c.beatsPerMeasure >= C::kMinimumBeats &&
               c.beatsPerMeasure <= C::kMaximumBeats;
    });
    const auto automation = registry.automationFactory(identifier);
    const auto factory = registry.factory(identifier);
    // Without both factories the first registration stays in force as it is.
    if (!automation || !factory) return;
    // The ordinary factory is passed on unchanged. The automation lambda holds copies of its
    // factory and of the identifier, because it is called after these locals have gone.
    registry.registerType(
        MetronomeWidget::metadata(), *factory, [] { return parseJson(writeJson(Coder<C>::encode(C{}))); },
        [automation = *automation, identifier](const Uuid& id, const Bytes& data,
                                               const platform::PathLook& look) {
            // Text that does not parse leaves this null, which is no object, so the range check is
            // skipped and the wrapped factory judges the data itself.
            Json given;
            try {
                given = parseJson(stringFromBytes(data));
            } catch (const std::exception&) {
            }
            if (given.is_object() &&
                (!metronomeNumberWithin(given, "bpm", C::kMinimumBPM, C::kMaximumBPM) ||
                 !metronomeNumberWithin(given, "beatsPerMeasure", C::kMinimumBeats, C::kMaximumBeats)))
                throw InvalidWidgetConfigurationError(identifier);
            return automation(id, data, look);
        });
}

}  // namespace

void registerToolWidgets(WidgetRegistry& registry) {
    // The predicates tell which configurations are acceptable: a timer needs at least one second,
    // and a clicker may have any step but 0, negative ones included. The divider sets no
    // condition.
    registry.registerWidget<TimerWidget>([](const TimerConfiguration& c) { return c.durationSeconds >= 1; });
    registry.registerWidget<ClickerWidget>([](const ClickerConfiguration& c) { return c.step != 0; });
    registry.registerWidget<DividerWidget>();
    registerMetronomeWidget(registry);
}

void registerToolWidgetViews() {
    registerWidgetView<TimerWidget>();
    registerWidgetView<ClickerWidget>();
    registerWidgetView<DividerWidget>();
    registerWidgetView<MetronomeWidget>();
    WidgetConfigFamilies::shared().add(timerConfigFamily());
    WidgetConfigFamilies::shared().add(clickerConfigFamily());
    WidgetConfigFamilies::shared().add(dividerConfigFamily());
    WidgetConfigFamilies::shared().add(metronomeConfigFamily());
    auto& runtime = WidgetRuntimeRegistry::shared();
    // The static's initialiser runs on the first call alone, so the three handlers are registered
    // once. The array is never deleted, which keeps the registrations for the life of the process.
    static auto* const handlers = new WidgetRuntimeRegistry::Registration[]{
        runtime.registerHandler(TimerWidget::metadata().identifier, timerRuntimeAction),
        runtime.registerHandler(ClickerWidget::metadata().identifier, clickerRuntimeAction),
        runtime.registerHandler(MetronomeWidget::metadata().identifier, metronomeRuntimeAction)};
    (void)handlers;
}

}  // namespace wharfside
