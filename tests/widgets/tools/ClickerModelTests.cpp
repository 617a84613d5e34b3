/*
 * Checks the click counter from its stored configuration to the controls an assistant calls, plus
 * one case of the timer's toggle. A widget's live count is kept in a store found by widget id;
 * taps, the menu and the assistant's handler change that store, and the count goes back to the
 * dock through the delegate. Clicks are written after a pause on a manually advanced clock, while
 * assistant actions are written at once. Because stores are shared by id, the cases take fresh ids
 * from their environment, and the order of store, change and clock advance decides what is
 * written.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../../dock/DockViewTestSupport.h"
#include "../../dock/DockWorld.h"
#include "ClickerTestSupport.h"
#include "TimerTestSupport.h"
#include "bridge/MCPHostError.h"
#include "dock/views/WidgetMenu.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using bridge::JSONValue;
using testing::ClickerTestEnvironment;
using testing::clickerWith;
using testing::DockWorld;

// The counter's range is symmetric, from -kMax to kMax, so any count can be negated without
// overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

ClickerConfiguration decodedClicker(const std::string& text) {
    return decodeJsonText<ClickerConfiguration>(text);
}

// Throws if there is no such update or if it holds another widget's configuration, which fails the
// test. The result refers into the delegate's recorded updates, so read it before more are
// recorded.
const ClickerConfiguration& writtenClicker(const testing::FakeAppDelegate& delegate, std::size_t index) {
    return std::any_cast<const ClickerConfiguration&>(
        delegate.widgetConfigurationUpdates.at(index).configuration);
}

TEST(ClickerConfiguration, ReadsLenientlyAndLeavesTheCountOutOfEquality) {
    const std::string id = Uuid::generate().toString();
    const ClickerConfiguration bare = decodedClicker(R"({"id":")" + id + R"("})");
    EXPECT_EQ(bare.count, 0);
    EXPECT_EQ(bare.step, 1);
    EXPECT_TRUE(bare.allowDecrement);
    EXPECT_EQ(bare.backgroundColor, (Color{0.16, 0.16, 0.2, 1}));
    EXPECT_EQ(bare.textColor, Color::white());
    EXPECT_EQ(bare.label, "");
    EXPECT_FALSE(bare.showLabel);
    EXPECT_EQ(bare.fontSizePreset, FontSizePreset::medium);

    // Each unusable field falls back on its own while the good ones beside it are kept: the text
    // count becomes 0, the step of -3 becomes 1, the unknown font size becomes medium, and a
    // colour with red alone becomes white.
    const ClickerConfiguration odd =
        decodedClicker(R"({"id":")" + id +
                       R"(","count":"12","step":-3,"label":"laps","showLabel":true,
        "fontSizePreset":"Huge","textColor":{"red":1},"allowDecrement":false})");
    EXPECT_EQ(odd.count, 0) << "a count of the wrong type reads as none";
    EXPECT_EQ(odd.step, 1) << "held to its stepper's range where it is read";
    EXPECT_EQ(odd.label, "laps");
    EXPECT_TRUE(odd.showLabel);
    EXPECT_FALSE(odd.allowDecrement);
    EXPECT_EQ(odd.fontSizePreset, FontSizePreset::medium);
    EXPECT_EQ(odd.textColor, Color::white());
    // The id is the exception to lenient reading: without it there is no widget to attach the rest
    // to, so decoding throws.
    EXPECT_THROW(decodedClicker(R"({"count":4})"), DecodeError);

    // The smallest 64-bit count has no magnitude: it reads as the smallest the counter keeps.
    EXPECT_EQ(decodedClicker(R"({"id":")" + id + R"(","count":-9223372036854775808})").count, -kMax);
    // Since equality leaves the count out, this round trip vouches for the other fields and says
    // nothing of the count.
    const ClickerConfiguration round = decodedClicker(writeJson(encodeJson(odd)));
    EXPECT_EQ(round, odd);

    ClickerConfiguration counted = bare;
    counted.count = 41;
    EXPECT_EQ(counted, bare);
    // Equal values must have equal hashes, so a field left out of equality has to be left out of
    // the hash too. Otherwise hashed containers would lose entries when the count changes.
    EXPECT_EQ(std::hash<ClickerConfiguration>{}(counted), std::hash<ClickerConfiguration>{}(bare));
    counted.step = 2;
    EXPECT_NE(counted, bare);
    EXPECT_NE(std::hash<ClickerConfiguration>{}(counted), std::hash<ClickerConfiguration>{}(bare));
}

TEST(ClickerConfiguration, TheRegistryBuildsDefaultsAndRefusesAStepOfZeroFromAssistants) {
    WidgetRegistry registry;
    registerToolWidgets(registry);
    const std::string identifier = "com.wharfside.widget.clicker";
    const Uuid widget = Uuid::generate();
    // This data has no id and cannot be decoded, so the factory falls back to a default
    // configuration under the id it was given. That is why the count is 0 and not the 9 in the
    // text.
    const AnyDockWidget unreadable =
        (*registry.factory(identifier))(widget, bytesFromString(R"({"count":9})"));
    EXPECT_EQ(unreadable.id(), widget);
    EXPECT_EQ(std::any_cast<ClickerConfiguration>(unreadable.configuration()).count, 0);

    const Json entry = registry.automationTemplate(identifier);
    EXPECT_EQ(entry["step"], 1);
    EXPECT_EQ(entry["count"], 0);
    EXPECT_EQ(entry["fontSizePreset"], "Medium");

    const auto automation = *registry.automationFactory(identifier);
    Json zero = entry;
    zero["step"] = 0;
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared as well.
    try {
        automation(widget, bytesFromString(writeJson(zero)), platform::KnownPaths::look);
        ADD_FAILURE() << "a step of 0 was taken";
    } catch (const std::exception& error) {
        // The clicker holds its step to the stepper's range: 0 is not what it would get.
        EXPECT_STREQ(error.what(), "configuration.step was rejected by its native configuration");
    }
    // A step within the range passes through the same factory unchanged, which shows that the
    // refusal depends on the value and not on the field being edited.
    Json five = entry;
    five["step"] = 5;
    EXPECT_EQ(
        std::any_cast<ClickerConfiguration>(
            automation(widget, bytesFromString(writeJson(five)), platform::KnownPaths::look).configuration())
            .step,
        5);
}

TEST(ClickerWidgetStore, ABurstOfClicksIsWrittenBackOnce0Point4SecondsAfterTheLast) {
    DockWorld world;
    testing::FakeAppDelegate& delegate = world.delegate;
    ClickerTestEnvironment environment(&delegate);
    const Uuid widget = environment.widget(), dock = Uuid::generate();
    const auto store = ClickerWidget::store(widget, clickerWith(0), dock);
    // This widget value keeps its own count of 0 throughout. Its taps reach the store through the
    // shared id, so the store is where the new count is found.
    const AnyDockWidget clicker(ClickerWidget{widget, clickerWith(0)});
    for (int click = 0; click < 5; ++click) {
        clicker.handleAction(WidgetAction::tap());
        environment.scheduler.advance(0.1);
    }
    EXPECT_EQ(store->count(), 5);
    // Taps fall at 0, 0.1, 0.2, 0.3 and 0.4 seconds, and the loop ends at 0.5. With each tap
    // restarting the wait, the write is due at 0.8: nothing at 0.79, one write at 0.81.
    environment.scheduler.advance(0.29);
    EXPECT_TRUE(delegate.widgetConfigurationUpdates.empty());
    environment.scheduler.advance(0.02);
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 1u);
    EXPECT_EQ(writtenClicker(delegate, 0).count, 5);
    EXPECT_EQ(delegate.widgetConfigurationUpdates[0].widget, widget);
    EXPECT_EQ(delegate.widgetConfigurationUpdates[0].dock, dock);
    environment.scheduler.advance(5);
    EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), 1u);

    // Written back before the program is ready, the count waits for the next change.
    environment.delegate = nullptr;
    // This click takes the count to 6, and its write comes due with no delegate to receive it. The
    // next click makes 7, and that one write carries both.
    store->increment(1);
    environment.scheduler.advance(1);
    environment.delegate = &delegate;
    store->increment(1);
    environment.scheduler.advance(1);
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 2u);
    EXPECT_EQ(writtenClicker(delegate, 1).count, 7);
}

TEST(ClickerWidgetStore, ADigitMoreCelebratesAndEachChangeTurnsTheDirection) {
    ClickerTestEnvironment environment;
    // Celebration asks whether the count gained a digit, whatever the size of the change: 99 + 5 =
    // 104 does, 10 + 1 = 11 does not. The sign is no digit, so -10 to -9 loses one and -5 to 15
    // gains one. At kMax the count cannot move, yet the direction still turns to 1.
    const struct {
        std::int64_t from, by;
        bool celebrates;
    } table[] = {{9, 1, true},   {99, 5, true},  {0, 10, true},    {10, 1, false}, {-10, 1, false},
                 {-1, 1, false}, {9, -1, false}, {kMax, 1, false}, {-5, 20, true}};
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.from) + " + " + std::to_string(row.by));
        // Each row needs a widget id of its own, because a store that already exists for an id
        // keeps its count and would ignore the row's starting value.
        const auto store =
            ClickerWidget::store(environment.widget(), clickerWith(row.from), Uuid::generate());
        store->increment(row.by);
        EXPECT_EQ(store->celebrationToken(), row.celebrates ? 1 : 0);
        EXPECT_EQ(store->lastDirection(), row.by < 0 ? -1 : 1);
        EXPECT_EQ(store->latest().count, store->count());
    }

    // Clicks and menus stop at the ends of the range.
    const auto top = ClickerWidget::store(environment.widget(), clickerWith(kMax - 1), Uuid::generate());
    top->increment(5);
    EXPECT_EQ(top->count(), kMax);
    const auto bottom = ClickerWidget::store(environment.widget(), clickerWith(-kMax + 1), Uuid::generate());
    bottom->increment(-kMax);
    EXPECT_EQ(bottom->count(), -kMax);

    // Reset sets the direction by the way the count travels to zero: down from 7, up from -3.
    const struct { std::int64_t from, direction; } resets[] = {{7, -1}, {-3, 1}};
    for (const auto& row : resets) {
        const auto store =
            ClickerWidget::store(environment.widget(), clickerWith(row.from), Uuid::generate());
        store->reset();
        EXPECT_EQ(store->count(), 0);
        EXPECT_EQ(store->lastDirection(), row.direction);
        EXPECT_TRUE(store->hasPendingPersist());
    }
    const auto zero = ClickerWidget::store(environment.widget(), clickerWith(0), Uuid::generate());
    zero->reset();
    EXPECT_EQ(zero->lastDirection(), 0);
    EXPECT_FALSE(zero->hasPendingPersist()) << "resetting nothing writes nothing";
}

TEST(ClickerWidgetStore, AStaleConfigurationNeverRollsTheCountBack) {
    DockWorld world;
    testing::FakeAppDelegate& delegate = world.delegate;
    ClickerTestEnvironment environment(&delegate);
    const Uuid widget = environment.widget(), first = Uuid::generate(), second = Uuid::generate();
    const auto store = ClickerWidget::store(widget, clickerWith(8), first);
    ClickerConfiguration edited = clickerWith(3, 4);
    edited.label = "reps";
    // Asking again with the same id returns the existing store. It takes over the step, the label
    // and the new dock, but keeps its count of 8 over the incoming 3. As the dock now holds an
    // older count, a write-back is scheduled to correct it.
    EXPECT_EQ(ClickerWidget::store(widget, edited, second), store);
    EXPECT_EQ(store->count(), 8);
    EXPECT_EQ(store->latest().step, 4);
    EXPECT_TRUE(store->hasPendingPersist());
    environment.scheduler.advance(0.4);
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 1u);
    EXPECT_EQ(writtenClicker(delegate, 0).count, 8);
    EXPECT_EQ(writtenClicker(delegate, 0).label, "reps");
    // The write goes to the dock named last, so a widget that moved is not written to the dock it
    // left.
    EXPECT_EQ(delegate.widgetConfigurationUpdates[0].dock, second);
    // The dock's own write-back brings the same count: nothing more to write.
    ClickerWidget::store(widget, writtenClicker(delegate, 0), second);
    EXPECT_FALSE(store->hasPendingPersist());
}

TEST(ClickerWidgetStore, ReleasingTheWidgetForgetsItsStoreAndItsPendingWriteBack) {
    DockWorld world;
    testing::FakeAppDelegate& delegate = world.delegate;
    ClickerTestEnvironment environment(&delegate);
    const Uuid widget = environment.widget();
    const auto store = ClickerWidget::store(widget, clickerWith(2), Uuid::generate());
    auto& runtime = WidgetRuntimeRegistry::shared();
    ASSERT_EQ(runtime.object(widget, WidgetRuntimeRole::counterStore), store);
    // Leaves a write-back pending, so that the release has something to cancel.
    store->increment(1);
    ClickerWidget::releaseStore(widget);
    EXPECT_EQ(ClickerWidget::existingStore(widget), nullptr);
    EXPECT_EQ(runtime.object(widget, WidgetRuntimeRole::counterStore), nullptr);
    // Well past the 0.4 second wait, so a write that had survived the release would have appeared
    // by now.
    environment.scheduler.advance(1);
    EXPECT_TRUE(delegate.widgetConfigurationUpdates.empty())
        << "a count written after the widget left would overwrite an imported one";
    // Shown again, the widget starts from what its dock stores.
    EXPECT_EQ(ClickerWidget::store(widget, clickerWith(2), Uuid::generate())->count(), 2);
}

TEST(ClickerWidgetStore, TheWidgetMenuDecreasesAndResetsOnlyWhenTheUserSaysReset) {
    ClickerTestEnvironment environment;
    DockWorld world;
    testing::ScriptedAlerts alerts;
    world.context.services.alerts = &alerts;
    // The menu reaches the counters through this service, so it has to be set before a menu is
    // built.
    world.context.services.widgetMenus.clickers = &clickerWidgetCounters();
    testing::TestDock& dock = world.addDock();
    const Uuid widget = environment.widget();
    ClickerConfiguration configuration = clickerWith(12, 5);
    const auto store = ClickerWidget::store(widget, configuration, dock.state->id());
    // Builds a new menu for the configuration given, so whether Decrease is offered follows the
    // widget's allowDecrement at that moment.
    const auto titles = [&](const ClickerConfiguration& c) {
        std::vector<std::string> result;
        for (const auto& action :
             WidgetMenu(AnyDockWidget(ClickerWidget{widget, c}), *dock.model, *dock.state, world.context)
                 .widgetMenuActions())
            result.push_back(action.title);
        return result;
    };
    EXPECT_EQ(titles(configuration), (std::vector<std::string>{"Decrease", "Reset to Zero"}));
    configuration.allowDecrement = false;
    EXPECT_EQ(titles(configuration), std::vector<std::string>{"Reset to Zero"});
    configuration.allowDecrement = true;

    // A title that is not in the menu does nothing and raises no failure, so the count or the
    // alert checked after each call is what proves that the action ran.
    const auto perform = [&](const std::string& title) {
        for (const auto& action : WidgetMenu(AnyDockWidget(ClickerWidget{widget, configuration}), *dock.model,
                                             *dock.state, world.context)
                                      .widgetMenuActions())
            if (action.title == title) action.perform();
    };
    // One decrease takes a whole step: 12 - 5 = 7.
    perform("Decrease");
    EXPECT_EQ(store->count(), 7);
    // Answers are button positions, where 1 is Cancel and 0 confirms. The alert quotes the store's
    // 7, not the 12 still in the widget's configuration.
    alerts.answers = {1};
    perform("Reset to Zero");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Reset counter to zero?");
    EXPECT_EQ(alerts.shown[0].informativeText,
              "The current count (7) will be cleared. This can't be undone.");
    EXPECT_EQ(store->count(), 7) << "Cancel keeps the count";
    alerts.answers = {0};
    perform("Reset to Zero");
    EXPECT_EQ(store->count(), 0);
}

// The assistant's counter controls, as its adapter calls them.
struct ClickerControls {
    // Registering the views comes first, since the lookup after it depends on the handler having
    // been registered. The pointer is null if there is none, so a test should check it before
    // calling.
    ClickerControls() {
        registerToolWidgetViews();
        handler = WidgetRuntimeRegistry::shared().handler(ClickerWidget::metadata().identifier);
    }
    // Uses the handler without a null check. The context is passed as a pointer so that a test can
    // leave it out.
    JSONValue call(const std::string& action, const AnyDockWidget& widget, DockContext* context) const {
        return (*handler)({action, {}, dock, widget, nullptr, context});
    }
    // Returns the host's message when the action is refused and an empty text when it is accepted,
    // in which case the action has really been carried out. Other exceptions are not caught and
    // fail the test.
    std::string refusal(const std::string& action, const AnyDockWidget& widget, DockContext* context) const {
        try {
            call(action, widget, context);
        } catch (const MCPHostError& error) {
            return error.what();
        }
        return "";
    }
    const WidgetRuntimeRegistry::Handler* handler = nullptr;
    Uuid dock = Uuid::generate();
};

TEST(ClickerControls, CountThroughTheStoreAndWriteTheCountBackAtOnce) {
    DockWorld world;
    ClickerTestEnvironment environment(&world.delegate);
    const ClickerControls controls;
    ASSERT_NE(controls.handler, nullptr);
    const Uuid id = environment.widget();
    // The step of 0 is set directly, without the decoding that would turn it into 1, so the store
    // itself has to cope with it.
    ClickerConfiguration configuration = clickerWith(10, 0);
    configuration.label = "laps";
    const AnyDockWidget widget(ClickerWidget{id, configuration});
    // The controls do not create a store on their own: until the widget has one, the action is
    // refused.
    EXPECT_EQ(controls.refusal("increment", widget, &world.context),
              "Show the widget before using runtime controls");

    const auto store = ClickerWidget::store(id, configuration, controls.dock);
    EXPECT_EQ(controls.call("increment", widget, &world.context), JSONValue::parse(R"({"count":11})"))
        << "a step of 0 counts 1";
    // The clock has not been advanced, so this write did not wait out the pause that clicks get.
    ASSERT_EQ(world.delegate.widgetConfigurationUpdates.size(), 1u);
    EXPECT_EQ(writtenClicker(world.delegate, 0).count, 11);
    EXPECT_EQ(writtenClicker(world.delegate, 0).label, "laps");
    EXPECT_EQ(world.delegate.widgetConfigurationUpdates[0].dock, controls.dock);
    // The widget value still says 10, so the answers 10 and then 0 come from the store's running
    // count of 11.
    EXPECT_EQ(controls.call("decrement", widget, &world.context), JSONValue::parse(R"({"count":10})"));
    EXPECT_EQ(controls.call("reset", widget, &world.context), JSONValue::parse(R"({"count":0})"));
    EXPECT_EQ(store->count(), 0);
    EXPECT_EQ(world.delegate.widgetConfigurationUpdates.size(), 3u);

    // Going down is offered, and done, only while the store's configuration allows it.
    auto& runtime = WidgetRuntimeRegistry::shared();
    EXPECT_TRUE(runtime.object(id, WidgetRuntimeRole::counterStore)->offers("decrement"));
    configuration.allowDecrement = false;
    // Fetching the store again is how a changed configuration reaches it.
    ClickerWidget::store(id, configuration, controls.dock);
    EXPECT_FALSE(runtime.object(id, WidgetRuntimeRole::counterStore)->offers("decrement"));
    EXPECT_TRUE(runtime.object(id, WidgetRuntimeRole::counterStore)->offers("reset"));
    // The widget passed here was built while decrement was allowed, so the refusal comes from the
    // store's configuration and not from the widget's.
    EXPECT_EQ(controls.refusal("decrement", widget, &world.context), "Unsupported counter action");
    EXPECT_EQ(controls.refusal("double", widget, &world.context), "Unsupported counter action");
    // A spacer under the clicker's id finds the store but carries no clicker configuration, so it
    // is refused before anything is reset.
    EXPECT_EQ(controls.refusal("reset", AnyDockWidget(SpacerWidget{id, {}}), &world.context),
              "Counter configuration unavailable");
    EXPECT_EQ(controls.refusal("reset", widget, nullptr), "Wharfside is not ready");
}

TEST(ClickerControls, RefuseCountsAnAssistantCannotReadBackExactly) {
    DockWorld world;
    ClickerTestEnvironment environment(&world.delegate);
    const ClickerControls controls;
    // The limit is 2^53 - 1 = 9007199254740991, up to which a double holds each integer exactly.
    // Reaching it is allowed, as 9007199254740990 + 1 does; one step beyond is refused in either
    // direction. The last row's result, -kMax, fits 64 bits but is far past the limit.
    const struct {
        std::int64_t count, step;
        std::string action;
        bool refused;
    } table[] = {
        {9007199254740990, 1, "increment", false}, {9007199254740991, 1, "increment", true},
        {-9007199254740991, 1, "decrement", true}, {kMax, 1, "increment", true},
        {-kMax + 1, 1, "decrement", true},         {0, kMax, "decrement", true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.count) + " " + row.action);
        const Uuid id = environment.widget();
        const auto store = ClickerWidget::store(id, clickerWith(row.count, row.step), controls.dock);
        const std::string refusal = controls.refusal(
            row.action, AnyDockWidget(ClickerWidget{id, clickerWith(row.count, row.step)}), &world.context);
        EXPECT_EQ(refusal, row.refused ? "Counter would exceed integer limits" : "");
        if (row.refused) {
            // The check has to come before the change: a count altered first and refused
            // afterwards would leave the store out of step with the answer given.
            EXPECT_EQ(store->count(), row.count) << "a refused change changes nothing";
        }
    }
}

TEST(TimerControls, ToggleOnAFinishedTimerGoesIdleWithTheFullDuration) {
    testing::TimerTestEnvironment environment;
    registerToolWidgetViews();
    const auto* handler = WidgetRuntimeRegistry::shared().handler(TimerWidget::metadata().identifier);
    const Uuid id = environment.widget();
    TimerConfiguration configuration;
    configuration.durationSeconds = 60;
    const AnyDockWidget widget(TimerWidget{id, configuration});
    (*handler)({"toggle", {}, Uuid::generate(), widget});
    // The toggle above started the 60 second timer; 61 seconds takes it past its end, so the next
    // toggle meets a finished timer and not a running one.
    environment.scheduler.advance(61);
    ASSERT_EQ(TimerWidget::existingRunState(id)->phase(), TimerPhase::finished);
    // From finished, toggle goes back to idle with the configured 60 seconds instead of starting a
    // new run.
    EXPECT_EQ((*handler)({"toggle", {}, Uuid::generate(), widget}),
              JSONValue::parse(R"({"phase":"idle","remaining_seconds":60})"));
}

}  // namespace
}  // namespace wharfside
