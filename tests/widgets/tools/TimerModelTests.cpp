/*
 * Checks the countdown timer from its stored settings up to the commands an assistant sends it.
 * The first tests decode and encode a configuration, make widgets through the registry, and format
 * seconds and look up chimes. The run state tests then drive the phases idle, running and finished
 * on a manual scheduler, so time passes only when a test advances it and chimes land in a recorder
 * instead of a sound device. The last two tests reach run states by widget id, through the
 * process-wide registry and the assistant's handler, with a test environment supplying the
 * scheduler and recorder and releasing the ids it handed out.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TimerTestSupport.h"
#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using platform::sim::ManualScheduler;
using testing::RecordingTimerSounds;
using testing::TimerTestEnvironment;

// Builds a JSON object with a fresh id and the given members pasted in as raw text. The comma is
// added only when there are members, so an empty string still gives valid JSON.
TimerConfiguration decodedTimer(const std::string& members) {
    const std::string id = "\"id\": \"" + Uuid::generate().toString() + "\"";
    return decodeJsonText<TimerConfiguration>("{" + id + (members.empty() ? "" : ", " + members) + "}");
}

TEST(TimerConfiguration, ReadsEveryFieldLenientlyAroundItsId) {
    const TimerConfiguration bare = decodedTimer("");
    TimerConfiguration defaults;
    // The id is the one field with no fixed default, so it is copied over before the whole objects
    // are compared.
    defaults.id = bare.id;
    EXPECT_EQ(bare, defaults);
    EXPECT_EQ(bare.accentColor, (Color{1.0, 0.42, 0.38, 1.0}));

    // Two kinds of bad value part ways here. A whole number out of range is moved to the nearest
    // bound, so -30 becomes 1, while a value of the wrong kind, such as 90.5 or the string "90",
    // gives the default 300. A colour without its alpha falls back as a whole rather than keeping
    // the parts it has. An unknown sound name is kept as written; it is the resource lookup that
    // turns it away.
    const struct {
        std::string members;
        std::int64_t duration;
        std::string sound;
        FontSizePreset preset;
        Color accent;
    } table[] = {
        {"\"durationSeconds\": 0", 1, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"durationSeconds\": -30", 1, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"durationSeconds\": 90.5", 300, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"durationSeconds\": \"90\"", 300, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        // Held to the largest the page offers, three hours less a second.
        {"\"durationSeconds\": 86400000", 10859, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"finishSoundName\": null", 300, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"finishSoundName\": \"../../x\"", 300, "../../x", FontSizePreset::medium,
         TimerConfiguration::kCoral},
        {"\"fontSizePreset\": \"Huge\"", 300, "Glass", FontSizePreset::medium, TimerConfiguration::kCoral},
        {"\"fontSizePreset\": \"Large\"", 300, "Glass", FontSizePreset::large, TimerConfiguration::kCoral},
        {"\"accentColor\": {\"red\": 0, \"green\": 0.5, \"blue\": 1}", 300, "Glass", FontSizePreset::medium,
         TimerConfiguration::kCoral},
        {"\"accentColor\": {\"red\": 0, \"green\": 0.5, \"blue\": 1, \"alpha\": 0.5}", 300, "Glass",
         FontSizePreset::medium, Color{0, 0.5, 1, 0.5}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.members);
        const TimerConfiguration c = decodedTimer(row.members);
        EXPECT_EQ(c.durationSeconds, row.duration);
        EXPECT_EQ(c.finishSoundName, row.sound);
        EXPECT_EQ(c.fontSizePreset, row.preset);
        EXPECT_EQ(c.accentColor, row.accent);
    }
    // The id is the exception to the leniency: without it decoding throws, and the registry's
    // factory relies on that to notice a damaged timer.
    EXPECT_THROW(decodeJsonText<TimerConfiguration>("{\"durationSeconds\": 60}"), DecodeError);
}

TEST(TimerConfiguration, WritesItsNineFieldsAndReadsThemBack) {
    // The values differ from the defaults seen above, such as 1500 for 300 and "Hero" for "Glass",
    // so a field lost on the way out would read back as its default and fail the comparison at the
    // end.
    TimerConfiguration c;
    c.durationSeconds = 1500;
    c.playSoundOnFinish = false;
    c.repeatUntilStopped = true;
    c.finishSoundName = "Hero";
    c.accentColor = {0.2, 0.4, 0.6, 1};
    c.label = "focus";
    c.showLabel = true;
    c.fontSizePreset = FontSizePreset::small;
    const Json encoded = Coder<TimerConfiguration>::encode(c);
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items()) keys.push_back(key);
    // Comparing vectors checks order as well as content: the keys have to come out alphabetically,
    // and a tenth field would fail here until it is listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"accentColor", "durationSeconds", "finishSoundName",
                                              "fontSizePreset", "id", "label", "playSoundOnFinish",
                                              "repeatUntilStopped", "showLabel"}));
    // The preset is stored by its capitalised name, the same spelling the decoder takes; a name it
    // doesn't know reads as medium.
    EXPECT_EQ(encoded["fontSizePreset"], "Small");
    EXPECT_EQ(decodeJsonText<TimerConfiguration>(writeJson(encoded)), c);
}

TEST(TimerConfiguration, TheRegistryMakesADamagedTimerADefaultOneAndRefusesNoDurationFromAnAssistant) {
    WidgetRegistry registry;
    registerToolWidgets(registry);
    const Uuid widget = Uuid::generate();
    // These bytes have no id, so they cannot be decoded. The factory then answers with a default
    // timer under the widget id it was given: the 60 is dropped for 300, and the widget keeps its
    // identity.
    const AnyDockWidget damaged = (*registry.factory(TimerWidget::metadata().identifier))(
        widget, bytesFromString("{\"durationSeconds\": 60}"));
    EXPECT_EQ(damaged.id(), widget);
    EXPECT_EQ(std::any_cast<TimerConfiguration>(damaged.configuration()).durationSeconds, 300);

    // The trailing underscore is needed because template is a C++ keyword.
    const Json template_ = registry.automationTemplate(TimerWidget::metadata().identifier);
    EXPECT_EQ(template_["durationSeconds"], 300);
    EXPECT_EQ(template_["finishSoundName"], "Glass");
    EXPECT_EQ(template_["fontSizePreset"], "Medium");
    EXPECT_EQ(template_["label"], "");
    EXPECT_EQ(template_["accentColor"]["green"], 0.42);

    // What an assistant asks for is what it gets: a duration of none is not quietly made one second.
    const auto automation = *registry.automationFactory(TimerWidget::metadata().identifier);
    const std::string id = Uuid::generate().toString();
    // The same 0 that plain decoding raises to 1 has to throw here, so the automation factory must
    // look at the requested value and not just at the decoded result.
    EXPECT_ANY_THROW(automation(widget, bytesFromString("{\"id\": \"" + id + "\", \"durationSeconds\": 0}"),
                                platform::KnownPaths::look));
    // The same payload with 90 is accepted, which shows that the refusal above came from the
    // duration and not from the shape of the JSON.
    const AnyDockWidget made =
        automation(widget, bytesFromString("{\"id\": \"" + id + "\", \"durationSeconds\": 90}"),
                   platform::KnownPaths::look);
    EXPECT_EQ(std::any_cast<TimerConfiguration>(made.configuration()).durationSeconds, 90);
}

// Hours appear from 3600 on and are neither padded nor wrapped into days; minutes get two digits
// only behind hours, so 300 is "5:00" and 3661 is "1:01:01". Negative input reads as zero, down to
// the smallest integer, whose negation would overflow. The largest leaves 1807 seconds after its
// whole hours, hence 30:07.
TEST(TimerConfiguration, FormatsTheCountdown) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } table[] = {{0, "0:00"},
                 {7, "0:07"},
                 {60, "1:00"},
                 {300, "5:00"},
                 {3599, "59:59"},
                 {3600, "1:00:00"},
                 {3661, "1:01:01"},
                 {90000, "25:00:00"},
                 {-5, "0:00"},
                 {std::numeric_limits<std::int64_t>::min(), "0:00"},
                 {std::numeric_limits<std::int64_t>::max(), "2562047788015215:30:07"}};
    for (const auto& row : table) EXPECT_EQ(formatCountdown(row.seconds), row.text) << row.seconds;
}

TEST(TimerSounds, OnlyTheSixNamesReachASoundFile) {
    for (const std::string_view name : kTimerSoundNames) {
        const auto resource = timerSoundResource(name);
        // An assertion rather than an expectation, as the next line dereferences the result.
        ASSERT_TRUE(resource) << name;
        EXPECT_TRUE(QFile::exists(*resource)) << resource->toStdString();
    }
    // The match is exact: a different case, an added extension, an empty name or a path all give
    // no resource.
    for (const char* name : {"../../x", "glass", "Glass.wav", "", "/usr/share/sounds/x.wav", "Sosumi"})
        EXPECT_FALSE(timerSoundResource(name)) << name;
}

// A run state of its own on a manual clock.
struct Countdown {
    explicit Countdown(TimerConfiguration configuration)
        : state(std::move(configuration), scheduler, sounds) {}
    // The scheduler and sounds must be declared before the state: members are built in this order
    // and the state's constructor takes both. They are destroyed in reverse, so the state goes
    // while both still exist.
    ManualScheduler scheduler;
    RecordingTimerSounds sounds;
    TimerWidgetRunState state;
};

// Sets the fields directly and so bypasses the bounds applied in decoding; that is how durations
// such as 0 or the integer limit reach the run state in the tests below.
TimerConfiguration timerOf(std::int64_t seconds, bool sound = true, bool repeat = false) {
    TimerConfiguration c;
    c.durationSeconds = seconds;
    c.playSoundOnFinish = sound;
    c.repeatUntilStopped = repeat;
    return c;
}

TEST(TimerRunState, CountsDownInWholeSecondsRoundedUpAndFinishesOnTheFirstTickAtZero) {
    Countdown timer(timerOf(300));
    int changes = 0;
    QObject::connect(&timer.state, &TimerWidgetRunState::changed, [&] { ++changes; });
    EXPECT_EQ(timer.state.phase(), TimerPhase::idle);
    EXPECT_EQ(timer.state.remaining(), 300);
    timer.state.start();
    EXPECT_EQ(timer.state.phase(), TimerPhase::running);
    // With 299.5 seconds left the display still says 300; it drops to 299 only once a full second
    // has gone.
    timer.scheduler.advance(0.5);
    EXPECT_EQ(timer.state.remaining(), 300);
    timer.scheduler.advance(0.5);
    EXPECT_EQ(timer.state.remaining(), 299);
    const int afterFirstSecond = changes;
    // This brings the clock to 299.5 seconds: the half second left is rounded up to 1, and the
    // timer is still running.
    timer.scheduler.advance(298.5);
    EXPECT_EQ(timer.state.remaining(), 1);
    EXPECT_EQ(timer.state.phase(), TimerPhase::running);
    // One change a second, not one a tick.
    EXPECT_EQ(changes - afterFirstSecond, 298);
    EXPECT_EQ(timer.state.finishToken(), 0);
    timer.scheduler.advance(0.5);
    EXPECT_EQ(timer.state.phase(), TimerPhase::finished);
    EXPECT_EQ(timer.state.remaining(), 0);
    EXPECT_EQ(timer.state.finishToken(), 1);
    EXPECT_FALSE(timer.state.endDate());
    EXPECT_FALSE(timer.state.isTicking());
    EXPECT_EQ(timer.sounds.played, std::vector<std::string>{"Glass"});
    // Without the repeat, the finish plays its one chime and no alert stays on.
    EXPECT_FALSE(timer.state.isAlerting());
}

TEST(TimerRunState, ARepeatingAlertChimesEveryTwoSecondsUntilStoppedAndOnlyWithTheSoundOn) {
    Countdown timer(timerOf(5, true, true));
    timer.state.start();
    timer.scheduler.advance(5);
    ASSERT_EQ(timer.state.phase(), TimerPhase::finished);
    EXPECT_EQ(timer.sounds.played.size(), 1u);
    // The first chime comes with the finish itself and the interval counts from there, so 1.9
    // seconds later there is still one and at 2.0 the second.
    timer.scheduler.advance(1.9);
    EXPECT_EQ(timer.sounds.played.size(), 1u);
    timer.scheduler.advance(0.1);
    EXPECT_EQ(timer.sounds.played.size(), 2u);
    // The next chime is the sound chosen meanwhile; a new colour changes nothing else.
    TimerConfiguration ping = timerOf(5, true, true);
    ping.finishSoundName = "Ping";
    ping.accentColor = {0, 0, 1, 1};
    // The duration is unchanged, so the update keeps the finished phase and the rhythm of the
    // alert; chimes fall at 5, 7 and 9 seconds, the last with the new name.
    timer.state.update(ping);
    timer.scheduler.advance(2);
    EXPECT_EQ(timer.sounds.played, (std::vector<std::string>{"Glass", "Glass", "Ping"}));
    EXPECT_EQ(timer.state.phase(), TimerPhase::finished);
    // A click dismisses: idle, the whole duration, silent.
    timer.state.toggle();
    EXPECT_EQ(timer.state.phase(), TimerPhase::idle);
    EXPECT_EQ(timer.state.remaining(), 5);
    timer.scheduler.advance(10);
    EXPECT_EQ(timer.sounds.played.size(), 3u);

    // With the sound off the repeat setting has no effect: the timer finishes without an alert.
    Countdown silent(timerOf(5, false, true));
    silent.state.start();
    silent.scheduler.advance(5);
    EXPECT_EQ(silent.state.phase(), TimerPhase::finished);
    EXPECT_FALSE(silent.state.isAlerting());
    silent.scheduler.advance(10);
    EXPECT_TRUE(silent.sounds.played.empty());

    // Turning the repeat off in the settings stops a sounding alert at once; the phase stays.
    Countdown alarm(timerOf(5, true, true));
    alarm.state.start();
    alarm.scheduler.advance(5);
    alarm.state.update(timerOf(5, true, false));
    EXPECT_FALSE(alarm.state.isAlerting());
    EXPECT_EQ(alarm.state.phase(), TimerPhase::finished);
    alarm.scheduler.advance(10);
    EXPECT_EQ(alarm.sounds.played.size(), 1u);
}

TEST(TimerRunState, ANewDurationWaitsForARunningCountdownAndResetsAFinishedOne) {
    Countdown running(timerOf(300));
    running.state.start();
    running.scheduler.advance(100);
    running.state.update(timerOf(600));
    // The new duration is reported at once, though the countdown under way still ends 300 seconds
    // after its start.
    EXPECT_EQ(running.state.duration(), 600);
    EXPECT_EQ(running.state.phase(), TimerPhase::running);
    running.scheduler.advance(200);
    EXPECT_EQ(running.state.phase(), TimerPhase::finished) << "the old end date holds";
    // The first toggle dismisses the finished timer to idle and the second starts it, now from
    // 600, so one second later 599 remain.
    running.state.toggle();
    running.state.toggle();
    running.scheduler.advance(1);
    EXPECT_EQ(running.state.remaining(), 599) << "the next start counts the new duration";

    Countdown finished(timerOf(5, true, true));
    finished.state.start();
    finished.scheduler.advance(5);
    finished.state.update(timerOf(60, true, true));
    EXPECT_EQ(finished.state.phase(), TimerPhase::idle);
    EXPECT_EQ(finished.state.remaining(), 60);
    EXPECT_FALSE(finished.state.isAlerting());

    Countdown idle(timerOf(300));
    // The run state applies the lower bound of one second itself, as this configuration never went
    // through decoding.
    idle.state.update(timerOf(0));
    EXPECT_EQ(idle.state.remaining(), 1);
}

TEST(TimerRunState, StartingWithNothingLeftCountsTheWholeDurationAndStartAgainRestarts) {
    Countdown timer(timerOf(30, true, true));
    // A start from zero would otherwise finish at once; it takes the full 30 instead, so 29 remain
    // after a second.
    timer.state.setRemaining(0);
    timer.state.start();
    timer.scheduler.advance(1);
    EXPECT_EQ(timer.state.remaining(), 29);
    timer.scheduler.advance(29);
    ASSERT_EQ(timer.state.phase(), TimerPhase::finished);
    // "Start Again": the whole duration from now, and the alert falls silent.
    timer.state.setRemaining(timer.state.duration());
    timer.state.start();
    EXPECT_FALSE(timer.state.isAlerting());
    timer.scheduler.advance(29.5);
    EXPECT_EQ(timer.state.remaining(), 1);
    // Still the single chime of the first finish: had the old alert gone on, 29.5 seconds would
    // have added more.
    EXPECT_EQ(timer.sounds.played.size(), 1u);
}

TEST(TimerRunState, ADurationNearTheIntegerLimitNeitherOverflowsNorEnds) {
    const std::int64_t longest = std::numeric_limits<std::int64_t>::max();
    Countdown timer(timerOf(longest));
    timer.state.start();
    timer.scheduler.advance(3600);
    EXPECT_EQ(timer.state.phase(), TimerPhase::running);
    // The bound is coarse because doubles of this size lie 1024 apart, so a remaining time worked
    // out in them could not be exact to the second.
    EXPECT_GT(timer.state.remaining(), longest / 2);
    Countdown almost(timerOf(longest - 1));
    // Here the remaining time exceeds the duration by one and is itself the integer limit, so
    // adding it to the current time must not wrap into the past and end the countdown.
    almost.state.setRemaining(longest);
    almost.state.start();
    almost.scheduler.advance(1);
    EXPECT_EQ(almost.state.phase(), TimerPhase::running);
}

TEST(TimerRunStates, OneRunStatePerWidgetReachedByTheMenusAndTheAssistantAndReleasedWithTheWidget) {
    // Declared first, so that the run states made below get its scheduler and recorder, and its
    // destructor releases the ids it gave out.
    TimerTestEnvironment environment;
    const Uuid first = environment.widget(), second = environment.widget();
    TimerWidgetRunState& state = TimerWidget::runState(first, timerOf(300));
    EXPECT_EQ(&TimerWidget::runState(first, timerOf(120)), &state);
    EXPECT_EQ(state.duration(), 120) << "an existing run state learns the configuration";
    EXPECT_EQ(TimerWidget::existingRunState(second), nullptr);

    TimerRunStates& menus = timerWidgetRunStates();
    EXPECT_EQ(menus.existingRunState(first), &state);
    // A configuration of another widget's type gives null instead of a run state, even though one
    // exists under this id.
    EXPECT_EQ(menus.runState(first, std::any(SpacerConfiguration{})), nullptr);
    TimerRunState* other = menus.runState(second, std::any(timerOf(60)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->duration(), 60);

    // Two timers count on their own; removing one silences it and leaves the other.
    state.start();
    other->start();
    environment.scheduler.advance(10);
    // The environment releases this id again when it is destroyed, so releasing an id that has no
    // run state must do nothing.
    TimerWidget::releaseRunState(first);
    EXPECT_EQ(TimerWidget::existingRunState(first), nullptr);
    EXPECT_FALSE(state.isTicking());
    // 10 and 50 seconds make up the second timer's 60, so the one chime recorded is its own.
    environment.scheduler.advance(50);
    EXPECT_EQ(other->phase(), TimerPhase::finished);
    EXPECT_EQ(environment.sounds.played, std::vector<std::string>{"Glass"});
}

TEST(TimerRunStates, TheAssistantTogglesRestartsAndResetsAndAnswersWithThePhase) {
    TimerTestEnvironment environment;
    registerToolWidgetViews();
    const auto* handler = WidgetRuntimeRegistry::shared().handler(TimerWidget::metadata().identifier);
    ASSERT_NE(handler, nullptr);
    const Uuid id = environment.widget();
    const AnyDockWidget widget(TimerWidget{id, timerOf(90)});
    const auto call = [&](const std::string& action, const AnyDockWidget& target) {
        return (*handler)({action, {}, Uuid::generate(), target});
    };
    // No run state exists for this id yet: the toggle makes one from the widget's configuration
    // and starts it. The manual clock hasn't moved, so the answer still has all 90 seconds.
    const bridge::JSONValue toggled = call("toggle", widget);
    EXPECT_EQ(*toggled["phase"], bridge::JSONValue::string("running"));
    EXPECT_EQ(*toggled["remaining_seconds"], bridge::JSONValue::number(90));
    environment.scheduler.advance(30);
    EXPECT_EQ(*call("toggle", widget)["phase"], bridge::JSONValue::string("idle"));
    environment.scheduler.advance(1);
    const bridge::JSONValue restarted = call("restart", widget);
    EXPECT_EQ(*restarted["phase"], bridge::JSONValue::string("running"));
    environment.scheduler.advance(90);
    EXPECT_EQ(TimerWidget::existingRunState(id)->phase(), TimerPhase::finished);
    // From the finished phase this returns to idle with the full duration, not with the zero the
    // countdown ended on.
    const bridge::JSONValue reset = call("stop_and_reset", widget);
    EXPECT_EQ(*reset["phase"], bridge::JSONValue::string("idle"));
    EXPECT_EQ(*reset["remaining_seconds"], bridge::JSONValue::number(90));

    // Gives the message of the refusal, or an empty string if the call went through; an exception
    // of another type passes on and fails the test.
    const auto refusal = [&](const std::string& action, const AnyDockWidget& target) -> std::string {
        try {
            call(action, target);
        } catch (const MCPHostError& error) {
            return error.what();
        }
        return "";
    };
    EXPECT_EQ(refusal("pause", widget), "Unsupported timer action");
    // The spacer has the timer's own id, under which a run state still exists, so the refusal
    // rests on the configuration's type and not on the id.
    EXPECT_EQ(refusal("toggle", AnyDockWidget(SpacerWidget{id, {}})), "Timer configuration unavailable");
}

}  // namespace
}  // namespace wharfside
