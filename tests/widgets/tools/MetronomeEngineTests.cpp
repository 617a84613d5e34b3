#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "../../dock/FakeAppDelegate.h"
#include "../../support/Spin.h"
#include "MetronomeTestSupport.h"
#include "dock/context/DockContext.h"
#include "platform/Log.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

namespace wharfside {
namespace {

using testing::FakeAppDelegate;
using testing::MetronomeTestEnvironment;
using testing::spinUntil;

std::vector<int> beatsOver(MetronomeTestEnvironment& env, MetronomeWidgetEngine& engine, int clicks) {
    std::vector<int> beats = {engine.currentBeat()};
    for (int i = 1; i < clicks; ++i) {
        env.nextClick(engine);
        beats.push_back(engine.currentBeat());
    }
    return beats;
}

bool silent(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

constexpr std::size_t kWoodblockFrames = 8114;

TEST(MetronomeEngine, SoundsClickZeroAtStartAndCountsTheMeasure) {
    MetronomeTestEnvironment env;
    const MetronomeWidget widget = env.widget();
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.clickIndex(), -1);

    engine.start();
    // Click 0 is in the block the stream rendered as it opened: strong, synthesised for woodblock at 85 %.
    EXPECT_EQ(env.log->starts, 1);
    EXPECT_EQ(engine.cachedClickKeys(), std::vector<std::string>{"woodblock-strong-85"});
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(engine.soundError(), "");
    EXPECT_EQ(*engine.nextClickFrame(), 22050u);
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    EXPECT_EQ(engine.clickIndex(), 0);
    EXPECT_EQ(engine.currentAccent(), MetronomeAccent::strong);

    engine.start();  // already playing
    EXPECT_EQ(env.log->starts, 1);

    EXPECT_EQ(beatsOver(env, engine, 5), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(engine.clickIndex(), 4);
    EXPECT_EQ(engine.cachedClickKeys(),
              (std::vector<std::string>{"woodblock-medium-85", "woodblock-strong-85"}));
    // Each click starts at its frame, half a second of frames apart, and dies away into silence; later
    // clicks of the same key replay the same samples.
    env.log->pull(kWoodblockFrames);
    const std::vector<float> strong = env.log->at(0, kWoodblockFrames);
    const std::vector<float> medium = env.log->at(22050, kWoodblockFrames);
    ASSERT_EQ(strong.size(), kWoodblockFrames);
    EXPECT_FALSE(silent(strong));
    EXPECT_NE(medium, strong);
    EXPECT_EQ(env.log->at(44100, kWoodblockFrames), medium);
    EXPECT_EQ(env.log->at(66150, kWoodblockFrames), medium);
    EXPECT_EQ(env.log->at(88200, kWoodblockFrames), strong);
    EXPECT_TRUE(silent(env.log->at(kWoodblockFrames, 22050 - kWoodblockFrames)));
    EXPECT_TRUE(silent(env.log->at(66150 + kWoodblockFrames, 22050 - kWoodblockFrames)));

    engine.stop();
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.clickIndex(), -1);
    EXPECT_EQ(engine.currentBeat(), 0);
    EXPECT_FALSE(engine.nextClickFrame());
    EXPECT_EQ(env.log->stops, 1);
    EXPECT_FALSE(env.log->started());
    const long long pulses = engine.pulseToken();
    engine.stop();
    EXPECT_EQ(engine.pulseToken(), pulses);
    EXPECT_EQ(engine.clickIndex(), -1);

    // A new start counts from 0 again, in a new stream.
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == pulses + 1; }));
    EXPECT_EQ(engine.clickIndex(), 0);
    env.log->pull(kWoodblockFrames);
    EXPECT_EQ(env.log->at(0, kWoodblockFrames), strong);
}

// However the stream cuts itself into blocks, click k starts at frame round(k * interval * 44100): at
// 137 BPM, 19313.87 frames apart, so that the rounding shows too.
TEST(MetronomeEngine, WritesEachClickAtItsOwnFrameWhateverTheBlocks) {
    const std::vector<std::vector<std::size_t>> blockings = {{441},   {7},     {1024},
                                                             {19313}, {30000}, {1, 4410, 17, 22050, 3, 1000}};
    for (const auto& blocks : blockings) {
        SCOPED_TRACE(::testing::PrintToString(blocks));
        MetronomeTestEnvironment env;
        MetronomeConfiguration c;
        c.bpm = 137;
        env.log->firstBlock = blocks[0];
        MetronomeWidgetEngine& engine = env.widget(c).engine(Uuid::generate());
        engine.start();
        const double interval = 60.0 / 137 * 44100;
        const auto frame = [interval](int k) { return std::size_t(std::llround(k * interval)); };
        for (std::size_t i = 1; env.log->heard.size() < frame(5) + kWoodblockFrames; ++i)
            env.log->pull(blocks[i % blocks.size()]);
        const std::vector<float> strong = env.log->at(0, kWoodblockFrames);
        const std::vector<float> medium = env.log->at(frame(1), kWoodblockFrames);
        EXPECT_FALSE(silent(medium));
        EXPECT_NE(medium, strong);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(env.log->at(frame(k), kWoodblockFrames), k == 4 ? strong : medium) << k;
            EXPECT_TRUE(silent(
                env.log->at(frame(k - 1) + kWoodblockFrames, frame(k) - frame(k - 1) - kWoodblockFrames)))
                << k;
        }
        engine.stop();
    }
}

TEST(MetronomeEngine, EighthsShareTheirBeatAndPulseTwice) {
    MetronomeTestEnvironment env;
    MetronomeConfiguration c;
    c.subdivision = MetronomeSubdivision::eighth;
    MetronomeWidgetEngine& engine = env.widget(c).engine(Uuid::generate());
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    EXPECT_EQ(*engine.nextClickFrame(), 11025u);
    EXPECT_EQ(beatsOver(env, engine, 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(engine.pulseToken(), 8);
}

TEST(MetronomeEngine, ALiveChangeRetimesOrRestartsTheMeasureAsItMust) {
    MetronomeTestEnvironment env;
    const MetronomeWidget widget = env.widget();
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    env.nextClick(engine);
    ASSERT_EQ(engine.currentBeat(), 1);

    // 120 to 90 BPM: a new interval after what the stream holds, the count goes on.
    MetronomeConfiguration slower = widget.configuration;
    slower.bpm = 90;
    engine.update(slower, dock);
    EXPECT_EQ(*engine.nextClickFrame() - engine.renderedFrames(), 29400u);
    env.nextClick(engine);
    EXPECT_EQ(engine.currentBeat(), 2);
    EXPECT_EQ(engine.clickIndex(), 2);

    // 90 BPM in eighths: another interval and the measure starts again.
    MetronomeConfiguration eighths = slower;
    eighths.subdivision = MetronomeSubdivision::eighth;
    engine.update(eighths, dock);
    env.nextClick(engine);
    EXPECT_EQ(engine.clickIndex(), 0);
    EXPECT_EQ(engine.currentAccent(), MetronomeAccent::strong);

    // 120 in quarters after 60 in eighths keeps the interval: no new schedule, no new count.
    MetronomeConfiguration sixtyEighths = eighths;
    sixtyEighths.bpm = 60;
    engine.update(sixtyEighths, dock);
    env.nextClick(engine);
    ASSERT_EQ(engine.clickIndex(), 1);
    const auto due = *engine.nextClickFrame();
    engine.update(widget.configuration, dock);
    EXPECT_EQ(*engine.nextClickFrame(), due);
    env.nextClick(engine);
    EXPECT_EQ(engine.clickIndex(), 2);
    EXPECT_EQ(engine.currentBeat(), 2);
    // A tempo change while stopped waits for the next start.
    engine.stop();
    engine.update(widget.configuration, dock);
    EXPECT_FALSE(engine.nextClickFrame());
    EXPECT_FALSE(engine.nextClickDue());
}

TEST(MetronomeEngine, AChangedSoundEmptiesTheCacheAndSilenceStillCounts) {
    MetronomeTestEnvironment env;
    const MetronomeWidget widget = env.widget();
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);
    engine.start();
    env.nextClick(engine);
    EXPECT_EQ(engine.cachedClickKeys().size(), 2u);

    MetronomeConfiguration quieter = widget.configuration;
    quieter.volume = 0.5;
    engine.update(quieter, dock);
    EXPECT_TRUE(engine.cachedClickKeys().empty());
    env.nextClick(engine);
    EXPECT_EQ(engine.cachedClickKeys(), std::vector<std::string>{"woodblock-medium-50"});

    MetronomeConfiguration silence = quieter;
    silence.volume = 0;
    silence.timbre = MetronomeTimbre::beep;
    engine.update(silence, dock);
    const std::size_t frame = std::size_t(*engine.nextClickFrame());
    env.nextClick(engine);
    EXPECT_EQ(engine.currentBeat(), 3);
    EXPECT_EQ(engine.cachedClickKeys(), std::vector<std::string>{"beep-medium-0"});
    env.log->pull(16052);
    EXPECT_TRUE(silent(env.log->at(frame, 16052)));
}

TEST(MetronomeEngine, ATickOverlappingAStopShowsNothing) {
    MetronomeTestEnvironment env;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    // The stream rendered click 1; its hand-over to the main thread is still queued.
    env.log->pull(std::size_t(*engine.nextClickFrame() - engine.renderedFrames() + 1));
    engine.stop();
    testing::spinFor(20);
    EXPECT_EQ(engine.pulseToken(), 1);
    EXPECT_EQ(engine.clickIndex(), -1);
}

// A stream renders ahead of what is heard: a click shows when it sounds, and one of an earlier start
// never shows.
TEST(MetronomeEngine, ShowsAClickWhenItIsHeard) {
    MetronomeTestEnvironment env;
    env.log->ahead = 0.08;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    QElapsedTimer started;
    started.start();
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    EXPECT_GE(started.elapsed(), 70);

    // Click 1 begins a block heard 80 ms from now; a stop and a start come before it sounds.
    env.log->pull(std::size_t(*engine.nextClickFrame() - engine.renderedFrames()));
    env.log->pull(1);
    engine.stop();
    engine.start();
    testing::spinFor(200);
    EXPECT_EQ(engine.pulseToken(), 2);
    EXPECT_EQ(engine.clickIndex(), 0);
    engine.stop();
}

TEST(MetronomeEngine, CountsOnSilentlyWhenTheOutputFailsToStart) {
    MetronomeTestEnvironment env;
    env.log->failStart = true;
    platform::LogCapture log;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.start();
    EXPECT_TRUE(log.contains("Failed to start audio engine: no device", "Metronome"));
    EXPECT_EQ(engine.soundError(), "no device");
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_FALSE(engine.nextClickFrame());
    EXPECT_DOUBLE_EQ(*engine.nextClickDue(), env.clock.now() + 0.5);
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    env.nextClick(engine);
    EXPECT_EQ(engine.currentBeat(), 1);
    // Silent ticks re-time from the moment of the change, as the stream does from its last frame.
    MetronomeConfiguration slower = engine.config();
    slower.bpm = 90;
    engine.update(slower, engine.dockId());
    EXPECT_NEAR(*engine.nextClickDue() - env.clock.now(), 60.0 / 90, 1e-9);
    env.nextClick(engine);
    EXPECT_EQ(engine.currentBeat(), 2);
    // Nothing was heard: the output never opened.
    EXPECT_FALSE(env.log->started());
    EXPECT_TRUE(env.log->heard.empty());

    engine.stop();
    EXPECT_FALSE(engine.nextClickDue());
    env.log->failStart = false;
    engine.start();
    EXPECT_EQ(env.log->starts, 2);
    EXPECT_TRUE(env.log->started());
    EXPECT_EQ(engine.soundError(), "");
    EXPECT_FALSE(silent(env.log->at(0, 441)));
    engine.stop();
}

// Opening the sound output takes the sound server a few answers, each a while on a busy machine: a
// press on the metronome (or a stop, which a start often follows) opens it ahead, and the start then
// only writes click 0. Opened ahead for nothing, it is closed again.
TEST(MetronomeEngine, AStartPlaysTheOutputOpenedAheadAndAnUnusedOneCloses) {
    MetronomeTestEnvironment env;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.prepareStart();
    EXPECT_EQ(env.log->openedAhead, 1);
    EXPECT_TRUE(env.log->heard.empty()) << "nothing is rendered before the start";
    engine.prepareStart();
    EXPECT_EQ(env.log->openedAhead, 1) << "one stream ahead at a time";

    engine.start();
    EXPECT_EQ(env.log->playedAhead, 1);
    EXPECT_FALSE(silent(env.log->at(0, 441))) << "click 0 at the stream's first frame";
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    env.scheduler.advance(MetronomeWidgetEngine::kAheadSeconds + 1);
    EXPECT_TRUE(env.log->started()) << "a playing stream is not closed for having been opened ahead";
    engine.prepareStart();
    EXPECT_EQ(env.log->openedAhead, 1) << "nothing while it plays";

    engine.stop();
    engine.prepareStart();
    EXPECT_EQ(env.log->openedAhead, 2);
    const int stops = env.log->stops;
    env.scheduler.advance(MetronomeWidgetEngine::kAheadSeconds - 0.5);
    EXPECT_EQ(env.log->stops, stops) << "still waiting for a start";
    env.scheduler.advance(1);
    EXPECT_EQ(env.log->stops, stops + 1) << "no start came: closed";
    EXPECT_FALSE(env.log->heldAhead);

    // A start without a stream opened ahead opens one as it always did.
    engine.start();
    EXPECT_EQ(env.log->playedAhead, 1);
    EXPECT_TRUE(env.log->started());
    engine.stop();
}

// A stream opened ahead that turns out not to open, after its start: the clicks go on silently and
// the reason is shown, as when the output fails at the start itself.
TEST(MetronomeEngine, AStreamOpenedAheadThatFailsLeavesTheClicksTickingSilently) {
    MetronomeTestEnvironment env;
    platform::LogCapture log;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.prepareStart();
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    ASSERT_TRUE(engine.nextClickFrame());
    env.log->lost("the sound server went away");
    ASSERT_TRUE(spinUntil([&] { return !engine.nextClickFrame(); }));
    EXPECT_EQ(engine.soundError(), "the sound server went away");
    EXPECT_TRUE(log.contains("Failed to start audio engine: the sound server went away", "Metronome"));
    EXPECT_TRUE(engine.isPlaying());
    ASSERT_TRUE(engine.nextClickDue());
    const long long shown = engine.pulseToken();
    env.nextClick(engine);
    EXPECT_GT(engine.pulseToken(), shown) << "the clicks go on";

    // What a stream of an earlier start says comes too late to matter.
    const MetronomeOutput::Lost earlier = env.log->lost;
    engine.stop();
    engine.start();
    ASSERT_TRUE(engine.nextClickFrame());
    earlier("an old stream");
    testing::spinFor(30);
    EXPECT_TRUE(engine.nextClickFrame());
    engine.stop();
}

TEST(MetronomeEngine, TapTempoSetsClampsRetimesAndStoresTheTempo) {
    MetronomeTestEnvironment env;
    DockContext context;
    FakeAppDelegate delegate(context);
    MetronomeWidget::environment().delegate = [&context] { return context.delegate; };
    MetronomeConfiguration c;
    c.bpm = 100;
    const MetronomeWidget widget = env.widget(c);
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);

    engine.tapTempo();
    env.clock.advance(0.5);
    engine.tapTempo();
    EXPECT_EQ(engine.bpm(), 120);
    ASSERT_TRUE(spinUntil([&] { return delegate.widgetConfigurationUpdates.size() == 1; }));
    const auto& stored = delegate.widgetConfigurationUpdates[0];
    EXPECT_EQ(stored.widget, widget.id);
    EXPECT_EQ(stored.dock, dock);
    EXPECT_EQ(std::any_cast<MetronomeConfiguration>(stored.configuration).bpm, 120);

    // The same tempo again changes and stores nothing.
    env.clock.advance(0.5);
    engine.tapTempo();
    testing::spinFor(20);
    EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), 1u);

    // A new series 2 s apart gives 30, clamped to 40; a playing metronome takes it at once.
    engine.start();
    env.clock.advance(2.5);
    engine.tapTempo();
    env.clock.advance(2.0);
    engine.tapTempo();
    EXPECT_EQ(engine.bpm(), 40);
    EXPECT_EQ(*engine.nextClickFrame() - engine.renderedFrames(), 66150u);
    ASSERT_TRUE(spinUntil([&] { return delegate.widgetConfigurationUpdates.size() == 2; }));
    engine.stop();
}

TEST(MetronomeWidget, KeepsOneEngineInTheRegistriesUntilReleased) {
    MetronomeTestEnvironment env;
    MetronomeWidget widget = env.widget();
    EXPECT_FALSE(MetronomeWidget::existingEngine(widget.id));
    EXPECT_FALSE(metronomeWidgetEngines().existingEngine(widget.id));
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().object(widget.id, WidgetRuntimeRole::metronomeEngine));

    const Uuid first = Uuid::generate(), second = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(first);
    EXPECT_EQ(MetronomeWidget::existingEngine(widget.id), &engine);
    EXPECT_EQ(metronomeWidgetEngines().existingEngine(widget.id), &engine);
    EXPECT_TRUE(WidgetRuntimeRegistry::shared().object(widget.id, WidgetRuntimeRole::metronomeEngine));

    // A rebuilt view hands over its configuration and dock.
    widget.configuration.bpm = 77;
    EXPECT_EQ(&widget.engine(second), &engine);
    EXPECT_EQ(engine.bpm(), 77);
    EXPECT_EQ(engine.dockId(), second);

    engine.start();
    MetronomeWidget::releaseEngine(widget.id);
    EXPECT_EQ(env.log->stops, 1);
    EXPECT_FALSE(MetronomeWidget::existingEngine(widget.id));
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().object(widget.id, WidgetRuntimeRole::metronomeEngine));
    MetronomeWidget::releaseEngine(widget.id);  // harmless
}

}  // namespace
}  // namespace wharfside
