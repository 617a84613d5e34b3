#include <gtest/gtest.h>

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

// One click further: moves the clock to the next deadline and waits until the tick sounded and was
// shown.
void nextClick(MetronomeTestEnvironment& env, MetronomeWidgetEngine& engine) {
    const std::size_t sounded = env.log->clickCount();
    const long long shown = engine.pulseToken();
    const auto due = engine.nextClickDue();
    ASSERT_TRUE(due);
    env.clock.advance(*due - env.clock.now());
    ASSERT_TRUE(env.log->waitForClicks(sounded + 1));
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() > shown; }));
}

std::vector<int> beatsOver(MetronomeTestEnvironment& env, MetronomeWidgetEngine& engine, int clicks) {
    std::vector<int> beats = {engine.currentBeat()};
    for (int i = 1; i < clicks; ++i) {
        nextClick(env, engine);
        beats.push_back(engine.currentBeat());
    }
    return beats;
}

TEST(MetronomeEngine, SoundsClickZeroAtStartAndCountsTheMeasure) {
    MetronomeTestEnvironment env;
    const MetronomeWidget widget = env.widget();
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.clickIndex(), -1);

    engine.start();
    // Click 0 sounded before start returned, strong and synthesised for woodblock at 85 %.
    ASSERT_EQ(env.log->clickCount(), 1u);
    ASSERT_TRUE(env.log->clicks[0]);
    EXPECT_EQ(env.log->clicks[0]->samples.size(), 8114u);
    EXPECT_EQ(engine.cachedClickKeys(), std::vector<std::string>{"woodblock-strong-85"});
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_DOUBLE_EQ(*engine.nextClickDue(), env.clock.now() + 0.5);
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    EXPECT_EQ(engine.clickIndex(), 0);
    EXPECT_EQ(engine.currentAccent(), MetronomeAccent::strong);

    engine.start();  // already playing
    EXPECT_EQ(env.log->starts, 1);
    EXPECT_EQ(env.log->clickCount(), 1u);

    EXPECT_EQ(beatsOver(env, engine, 5), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(engine.clickIndex(), 4);
    // Later clicks of the same key replay the same buffer.
    EXPECT_EQ(env.log->clicks[4], env.log->clicks[0]);
    EXPECT_EQ(engine.cachedClickKeys(),
              (std::vector<std::string>{"woodblock-medium-85", "woodblock-strong-85"}));

    engine.stop();
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.clickIndex(), -1);
    EXPECT_EQ(engine.currentBeat(), 0);
    EXPECT_FALSE(engine.nextClickDue());
    EXPECT_EQ(env.log->stops, 1);
    const long long pulses = engine.pulseToken();
    engine.stop();
    EXPECT_EQ(engine.pulseToken(), pulses);
    EXPECT_EQ(engine.clickIndex(), -1);

    // A new start counts from 0 again.
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == pulses + 1; }));
    EXPECT_EQ(engine.clickIndex(), 0);
}

TEST(MetronomeEngine, EighthsShareTheirBeatAndPulseTwice) {
    MetronomeTestEnvironment env;
    MetronomeConfiguration c;
    c.subdivision = MetronomeSubdivision::eighth;
    MetronomeWidgetEngine& engine = env.widget(c).engine(Uuid::generate());
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    EXPECT_DOUBLE_EQ(*engine.nextClickDue() - env.clock.now(), 0.25);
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
    nextClick(env, engine);
    ASSERT_EQ(engine.currentBeat(), 1);

    // 120 to 90 BPM: a new interval from now, the count goes on.
    MetronomeConfiguration slower = widget.configuration;
    slower.bpm = 90;
    engine.update(slower, dock);
    EXPECT_NEAR(*engine.nextClickDue() - env.clock.now(), 60.0 / 90, 1e-9);
    nextClick(env, engine);
    EXPECT_EQ(engine.currentBeat(), 2);
    EXPECT_EQ(engine.clickIndex(), 2);

    // 90 BPM in eighths: another interval and the measure starts again.
    MetronomeConfiguration eighths = slower;
    eighths.subdivision = MetronomeSubdivision::eighth;
    engine.update(eighths, dock);
    nextClick(env, engine);
    EXPECT_EQ(engine.clickIndex(), 0);
    EXPECT_EQ(engine.currentAccent(), MetronomeAccent::strong);

    // 120 in quarters after 60 in eighths keeps the interval: no new deadline, no new count.
    MetronomeConfiguration sixtyEighths = eighths;
    sixtyEighths.bpm = 60;
    engine.update(sixtyEighths, dock);
    nextClick(env, engine);
    ASSERT_EQ(engine.clickIndex(), 1);
    const double due = *engine.nextClickDue();
    engine.update(widget.configuration, dock);
    EXPECT_DOUBLE_EQ(*engine.nextClickDue(), due);
    nextClick(env, engine);
    EXPECT_EQ(engine.clickIndex(), 2);
    EXPECT_EQ(engine.currentBeat(), 2);
    // A tempo change while stopped waits for the next start.
    engine.stop();
    engine.update(widget.configuration, dock);
    EXPECT_FALSE(engine.nextClickDue());
}

TEST(MetronomeEngine, AChangedSoundEmptiesTheCacheAndSilenceStillCounts) {
    MetronomeTestEnvironment env;
    const MetronomeWidget widget = env.widget();
    const Uuid dock = Uuid::generate();
    MetronomeWidgetEngine& engine = widget.engine(dock);
    engine.start();
    nextClick(env, engine);
    EXPECT_EQ(engine.cachedClickKeys().size(), 2u);

    MetronomeConfiguration quieter = widget.configuration;
    quieter.volume = 0.5;
    engine.update(quieter, dock);
    EXPECT_TRUE(engine.cachedClickKeys().empty());
    nextClick(env, engine);
    EXPECT_EQ(engine.cachedClickKeys(), std::vector<std::string>{"woodblock-medium-50"});

    MetronomeConfiguration silent = quieter;
    silent.volume = 0;
    silent.timbre = MetronomeTimbre::beep;
    engine.update(silent, dock);
    nextClick(env, engine);
    EXPECT_EQ(engine.currentBeat(), 3);
    const MetronomeClick last = env.log->clicks.back();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->samples.size(), 16052u);
    for (float s : last->samples) ASSERT_EQ(s, 0.0f);
}

TEST(MetronomeEngine, ATickOverlappingAStopShowsNothing) {
    MetronomeTestEnvironment env;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.start();
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    const auto due = engine.nextClickDue();
    env.clock.advance(*due - env.clock.now());
    // The tick ran on its thread; its hand-over to the main thread is still queued.
    ASSERT_TRUE(env.log->waitForClicks(2));
    engine.stop();
    testing::spinFor(20);
    EXPECT_EQ(engine.pulseToken(), 1);
    EXPECT_EQ(engine.clickIndex(), -1);
}

TEST(MetronomeEngine, CountsOnSilentlyWhenTheOutputFailsToStart) {
    MetronomeTestEnvironment env;
    env.log->failStart = true;
    platform::LogCapture log;
    MetronomeWidgetEngine& engine = env.widget().engine(Uuid::generate());
    engine.start();
    EXPECT_TRUE(log.contains("Failed to start audio engine: no device", "Metronome"));
    EXPECT_TRUE(engine.isPlaying());
    nextClick(env, engine);
    EXPECT_EQ(engine.currentBeat(), 1);
    // Nothing was heard: the output never opened.
    EXPECT_FALSE(env.log->clicks[1]);
    engine.stop();
    env.log->failStart = false;
    engine.start();
    EXPECT_EQ(env.log->starts, 2);
    EXPECT_TRUE(env.log->clicks.back());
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
    EXPECT_DOUBLE_EQ(*engine.nextClickDue() - env.clock.now(), 1.5);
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
