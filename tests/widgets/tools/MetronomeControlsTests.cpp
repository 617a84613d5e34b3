/*
 * Drives the metronome's runtime handler, taken from the widget runtime registry, inside a test
 * dock world with a clock that the test moves by hand. It checks the JSON replies, the error texts
 * and the configuration updates that reach the dock's delegate. All steps share one widget, engine
 * and clock, so their order matters: the first refusal needs an engine that does not exist yet,
 * and the second tap is measured from the first.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../dock/DockWorld.h"
#include "MetronomeTestSupport.h"
#include "bridge/MCPHostError.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/MetronomeWidgetEngine.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using bridge::JSONValue;

TEST(MetronomeControls, StartStopAndTapThroughTheShownWidgetsEngine) {
    testing::DockWorld world;
    testing::MetronomeTestEnvironment environment;
    registerToolWidgetViews();
    const auto* handler = WidgetRuntimeRegistry::shared().handler(MetronomeWidget::metadata().identifier);
    ASSERT_NE(handler, nullptr);
    const MetronomeWidget widget = environment.widget();
    const AnyDockWidget any(widget);
    const Uuid dock = Uuid::generate();
    const auto call = [&](const std::string& action, DockContext* context) {
        return (*handler)({action, {}, dock, any, nullptr, context});
    };
    // An action that goes through gives an empty string, so a missing refusal fails the comparison
    // with the expected text. An exception of another type is not caught here and fails the test.
    const auto refusal = [&](const std::string& action, DockContext* context) -> std::string {
        try {
            call(action, context);
        } catch (const MCPHostError& error) {
            return error.what();
        }
        return "";
    };
    // A context is given, so it is the missing engine that is refused; the engine is only created
    // by the call below.
    EXPECT_EQ(refusal("start", &world.context), "Show the widget before using runtime controls");

    MetronomeWidgetEngine& engine = widget.engine(dock);
    EXPECT_EQ(call("start", nullptr), JSONValue::parse(R"({"playing":true,"bpm":120})"));
    EXPECT_EQ(call("stop", nullptr), JSONValue::parse(R"({"playing":false,"bpm":120})"));
    EXPECT_FALSE(engine.isPlaying());

    // One tap gives no tempo: the tempo stays and the configuration is stored all the same.
    EXPECT_EQ(call("tap_tempo", &world.context), JSONValue::parse(R"({"playing":false,"bpm":120})"));
    ASSERT_EQ(world.delegate.widgetConfigurationUpdates.size(), 1u);
    EXPECT_EQ(world.delegate.widgetConfigurationUpdates[0].widget, widget.id);
    EXPECT_EQ(world.delegate.widgetConfigurationUpdates[0].dock, dock);
    EXPECT_EQ(
        std::any_cast<MetronomeConfiguration>(world.delegate.widgetConfigurationUpdates[0].configuration).bpm,
        120);
    // The second tap comes 0.4 s after the first, and 60 / 0.4 gives 150 BPM.
    environment.clock.advance(0.4);
    EXPECT_EQ(*call("tap_tempo", &world.context)["bpm"], JSONValue::number(150));
    EXPECT_EQ(
        std::any_cast<MetronomeConfiguration>(world.delegate.widgetConfigurationUpdates.back().configuration)
            .bpm,
        150);

    // The engine exists by now, so the missing context alone causes this refusal, while start and
    // stop above went through without one.
    EXPECT_EQ(refusal("tap_tempo", nullptr), "Wharfside is not ready");
    EXPECT_EQ(refusal("pause", &world.context), "Unsupported metronome action");
}

}  // namespace
}  // namespace wharfside
