/*
 * Follows the CPU, memory, GPU and battery gauges from stored JSON to drawn pixels and on to their
 * settings page. Readings go from a simulated usage source through a sampler, found by widget id,
 * to the view that shows them, and the samples are timed by a manual scheduler. The ring's motion
 * runs in real time instead, so those tests let events run until it rests and then count the
 * frames. The samplers' environment is static, so the fixture sets it before each test and clears
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimSystemUsage.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/system/SystemFamily.h"
#include "widgets/system/SystemStatsConfigView.h"
#include "widgets/system/SystemStatsWidget.h"

namespace wharfside {
namespace {

SystemGaugeConfiguration decodedGauge(const std::string& text) {
    return decodeJsonText<SystemGaugeConfiguration>(text);
}

// Only the id is required: without it decoding throws, while any other member in the table that
// cannot be used falls back to its default. An interval that is a number is held to the range
// instead, so 0.1 and 0 become 1, but "fast" is no number and gives the default 2.
TEST(SystemGaugeConfiguration, ReadsLenientlyAroundItsIdAndKeepsHalfASecondAtLeast) {
    const std::string id = "\"id\": \"" + Uuid::generate().toString() + "\"";
    const SystemGaugeConfiguration bare = decodedGauge("{" + id + "}");
    SystemGaugeConfiguration defaults;
    // The id is copied over so that the comparison turns on the other fields alone.
    defaults.id = bare.id;
    EXPECT_EQ(bare, defaults);
    EXPECT_EQ(bare.fixedColor, (Color{0.36, 0.62, 1.0, 1.0}));

    const struct {
        std::string member;
        double interval;
        FontSizePreset preset;
        SystemGaugeColorMode mode;
    } table[] = {
        // Held to what the page offers: a second to ten.
        {"\"refreshInterval\": 0.1", 1, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"refreshInterval\": 0", 1, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"refreshInterval\": 10", 10, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"refreshInterval\": \"fast\"", 2, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"fontSizePreset\": \"medium\"", 2, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"fontSizePreset\": \"Large\"", 2, FontSizePreset::large, SystemGaugeColorMode::automatic},
        {"\"colorMode\": \"blue\"", 2, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"colorMode\": \"fixed\"", 2, FontSizePreset::medium, SystemGaugeColorMode::fixed},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.member);
        const SystemGaugeConfiguration c = decodedGauge("{" + id + ", " + row.member + "}");
        EXPECT_EQ(c.refreshInterval, row.interval);
        EXPECT_EQ(c.fontSizePreset, row.preset);
        EXPECT_EQ(c.colorMode, row.mode);
    }
    EXPECT_THROW(decodedGauge("{\"showLabel\": false}"), DecodeError);

    // What is written reads back the same.
    SystemGaugeConfiguration changed;
    changed.colorMode = SystemGaugeColorMode::fixed;
    changed.textColor = SystemGaugeTextColor::custom;
    changed.textCustomColor = Color{1, 0, 0, 1};
    changed.showLabel = false;
    changed.fontSizePreset = FontSizePreset::small;
    changed.refreshInterval = 5;
    // The fields were changed first because one left at its default would read back equal even if
    // it had never been written.
    EXPECT_EQ(decodedGauge(writeJson(encodeJson(changed))), changed);
}

TEST(SystemGaugeWidgets, FourTypesOnOneConfigurationFallBackToTheDefaultsOnDamage) {
    WidgetRegistry registry;
    registerSystemGaugeWidgets(registry);
    const struct {
        const char* identifier;
        const char* name;
    } types[] = {{"com.wharfside.widget.cpu", "CPU Usage"},
                 {"com.wharfside.widget.memory", "Memory Usage"},
                 {"com.wharfside.widget.gpu", "GPU Usage"},
                 {"com.wharfside.widget.battery", "Battery"}};
    for (const auto& type : types) {
        SCOPED_TRACE(type.identifier);
        EXPECT_EQ(registry.metadata(type.identifier)->displayName, type.name);
        EXPECT_EQ(registry.metadata(type.identifier)->category, "System");
        const auto factory = registry.factory(type.identifier);
        ASSERT_TRUE(factory);
        const Uuid id = Uuid::generate();
        // This text has no id, so it does not decode. The widget then takes the defaults under the
        // id it was given, and nothing is saved from the damaged text: its colorMode fixed is lost
        // too.
        const AnyDockWidget damaged = (*factory)(id, bytesFromString("{\"colorMode\": \"fixed\"}"));
        EXPECT_EQ(damaged.id(), id);
        EXPECT_EQ(std::any_cast<SystemGaugeConfiguration>(damaged.configuration()).colorMode,
                  SystemGaugeColorMode::automatic);
        EXPECT_EQ(registry.automationTemplate(type.identifier)["refreshInterval"], 2.0);
    }
    EXPECT_NE(registry.metadata("com.wharfside.widget.cpu")->description.find("your computer"),
              std::string::npos);
}

TEST(SystemGaugeStyle, TheTintFollowsTheLevelByDirectionExceptWhileChargingOrFixed) {
    SystemGaugeStyle load;
    SystemGaugeStyle battery;
    battery.direction = GaugeThresholdDirection::higherIsBetter;
    const Color green = SystemGaugeStyle::green, amber = SystemGaugeStyle::amber, red = SystemGaugeStyle::red;
    const auto at = [](double fraction, bool charging = false) {
        return SystemUsageReading{fraction, "", "", "", true, charging};
    };
    const struct {
        const SystemGaugeStyle* style;
        double fraction;
        Color tint;
    } table[] = {
        {&load, 0.59, green},    {&load, 0.6, amber},     {&load, 0.84, amber},
        {&load, 0.85, red},      {&load, 1.0, red},       {&battery, 0.14, red},
        {&battery, 0.15, amber}, {&battery, 0.34, amber}, {&battery, 0.35, green},
    };
    for (const auto& row : table) EXPECT_EQ(row.style->tintColor(at(row.fraction)), row.tint) << row.fraction;
    EXPECT_EQ(battery.tintColor(at(0.05, true)), green) << "charging";
    SystemGaugeStyle fixed = battery;
    fixed.colorMode = SystemGaugeColorMode::fixed;
    fixed.fixedColor = Color{0.1, 0.2, 0.3, 1};
    EXPECT_EQ(fixed.tintColor(at(0.05)), fixed.fixedColor);
    EXPECT_EQ(fixed.tintColor(at(0.05, true)), green) << "charging wins over fixed";
    // Each comparison with NaN is false, so it passes the tests for green and amber and lands on
    // the last colour.
    EXPECT_EQ(load.tintColor(at(std::nan(""))), red) << "no number is below no threshold";
}

TEST(GaugeRingMetrics, EveryMeasureFollowsTheIconSize) {
    // The diameter is 0.92 of the icon size, 48 giving 44.16, and the stroke is 0.11 of the
    // diameter, 4.8576.
    const GaugeRingMetrics at48 = gaugeRingMetrics(48, FontSizePreset::medium);
    EXPECT_DOUBLE_EQ(at48.diameter, 44.16);
    EXPECT_DOUBLE_EQ(at48.stroke, 4.8576);
    EXPECT_DOUBLE_EQ(at48.valueFontSize, 14.4);
    EXPECT_DOUBLE_EQ(at48.labelFontSize, 6);
    // At 16 the stroke would come to 16 × 0.92 × 0.11, about 1.62, and is held at 2 so that the
    // ring does not get too thin.
    const GaugeRingMetrics at16 = gaugeRingMetrics(16, FontSizePreset::medium);
    EXPECT_DOUBLE_EQ(at16.stroke, 2);
    EXPECT_DOUBLE_EQ(at16.labelFontSize, 6);
    EXPECT_DOUBLE_EQ(gaugeRingMetrics(100, FontSizePreset::large).valueFontSize, 42);
    EXPECT_DOUBLE_EQ(gaugeRingMetrics(100, FontSizePreset::small).valueFontSize, 18);
}

class GaugeViewTest : public ::testing::Test {
  protected:
    void SetUp() override { SystemUsageSampler::setEnvironment(&usage, &scheduler); }
    // The order matters. Samplers are released and deletions that were put off are carried out
    // while usage and scheduler still stand; only then is the environment cleared, since both are
    // members that die with the fixture. Deferred deletions are sent by hand because no event loop
    // is running here to do it.
    void TearDown() override {
        for (const Uuid& id : widgets) SystemUsageSampler::release(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SystemUsageSampler::setEnvironment(nullptr, nullptr);
    }
    // Gives the widget a new id and records it, so that TearDown releases its sampler and
    // widgets.back() names the view made last. The view has no parent, so the returned pointer
    // owns it.
    template <class W>
    std::unique_ptr<QWidget> view(SystemGaugeConfiguration configuration = {}) {
        widgets.push_back(Uuid::generate());
        return std::unique_ptr<QWidget>(W{widgets.back(), configuration}.makeView(dock, nullptr));
    }

    platform::sim::SimSystemUsage usage;
    platform::sim::ManualScheduler scheduler;
    DockState dock{Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock"};
    std::vector<Uuid> widgets;
};

TEST_F(GaugeViewTest, AGaugeSamplesWhileShownAndReadsItsValueInItsTooltip) {
    usage.cpuTicks = platform::CPUTicks{100, 50, 800, 0};
    auto cpu = view<CPUUsageWidget>();
    auto* gauge = dynamic_cast<SystemStatsGaugeView*>(cpu.get());
    ASSERT_TRUE(gauge);
    SystemUsageSampler* sampler = SystemUsageSampler::existing(widgets.back());
    ASSERT_TRUE(sampler);
    EXPECT_FALSE(sampler->isRunning()) << "made, not shown: nothing runs";
    EXPECT_EQ(gauge->tooltipText(), "CPU");

    cpu->show();
    EXPECT_TRUE(sampler->isRunning());
    EXPECT_EQ(sampler->currentInterval(), 2.0);
    // The load is the difference between two samples, the first taken when the view is shown. User
    // grows by 30, system by 10 and idle by 60, so 40 of 100 ticks were busy. The totals since the
    // start would give about 18% instead.
    usage.cpuTicks = platform::CPUTicks{130, 60, 860, 0};
    scheduler.advance(2);
    EXPECT_EQ(gauge->tooltipText(), "CPU \u00B7 CPU 40%");
    EXPECT_DOUBLE_EQ(gauge->progress(), 0.4);
    cpu->hide();
    EXPECT_FALSE(sampler->isRunning()) << "hidden: no sampling";

    // A view taken down while shown lets its sampler rest too.
    cpu->show();
    // The sampler is still asked after its view is gone: it belongs to the widget's id and lives
    // until that id is released.
    cpu.reset();
    EXPECT_FALSE(sampler->isRunning());

    auto gpu = view<GPUUsageWidget>();
    gpu->show();
    const auto* gpuGauge = dynamic_cast<SystemStatsGaugeView*>(gpu.get());
    EXPECT_EQ(gpuGauge->tooltipText(), "GPU \u00B7 GPU unavailable");
    EXPECT_FALSE(gpuGauge->reading().available);

    auto battery = view<BatteryUsageWidget>();
    battery->show();
    const auto* batteryGauge = dynamic_cast<SystemStatsGaugeView*>(battery.get());
    EXPECT_EQ(batteryGauge->tooltipText(), "BATT \u00B7 No battery");
    EXPECT_EQ(batteryGauge->tint(), gaugeColor(SystemGaugeStyle::green));
    battery->resize(48, 48);
    EXPECT_FALSE(battery->grab().isNull());
}

TEST_F(GaugeViewTest, ARebuiltViewRestartsItsSamplerOnlyForAnotherInterval) {
    usage.memory = platform::MemoryUsage{1, 4};
    SystemGaugeConfiguration configuration;
    const Uuid id = Uuid::generate();
    // Recorded by hand, as this test does not go through view(); TearDown would otherwise leave
    // the sampler behind.
    widgets.push_back(id);
    auto first = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    first->show();
    const int reads = usage.reads;
    auto same = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    same->show();
    EXPECT_EQ(usage.reads, reads) << "the same interval takes no sample";
    // The three views share one sampler through their id. Going from 2 seconds to 5 restarts it,
    // and a restart samples at once, hence the one further read.
    configuration.refreshInterval = 5;
    auto faster = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    faster->show();
    EXPECT_EQ(usage.reads, reads + 1);
    EXPECT_EQ(SystemUsageSampler::existing(id)->currentInterval(), 5.0);
}

// Counts the frames a widget draws, what its ring showed at each and when.
class FrameCounter final : public QObject {
  public:
    explicit FrameCounter(WidgetGaugeRing& ring) : ring_(ring) {
        ring.installEventFilter(this);
        clock_.start();
    }
    // An event filter runs before the widget's own paint handler, so shownProgress() has to hold
    // the value about to be drawn by then. Returning false passes the event on; returning true
    // would keep the ring from painting at all.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            shown.push_back(ring_.shownProgress());
            at.push_back(clock_.elapsed());
        }
        return false;
    }
    // Entry i here and entry i of at describe the same frame, as long as both lists are cleared
    // together.
    std::vector<double> shown;
    std::vector<qint64> at;

  private:
    WidgetGaugeRing& ring_;
    QElapsedTimer clock_;
};

// Shows the ring, lets its first frame pass and forgets it.
void settle(QWidget& widget, FrameCounter& frames) {
    widget.show();
    ASSERT_TRUE(testing::spinUntil([&] { return !frames.shown.empty(); }));
    // Showing a widget can bring more than one paint, so late ones are let through before the
    // counts go back to nothing.
    testing::spinFor(30);
    frames.shown.clear();
    frames.at.clear();
}

// The ring as drawn on a clear image: the arc from the top clockwise with its round ends over a
// faint full track, and its glow; as Qt's own antialiased strokes draw it, near enough.
TEST(WidgetGaugeRing, DrawsTheArcClockwiseFromTheTopOverItsTrack) {
    const QColor tint = gaugeColor(SystemGaugeStyle::green);
    // The image is scale times as large in pixels, but the painter works in 96 units either way,
    // so the probes below use the same coordinates at both scales. The fill is needed because a
    // new QImage holds undefined pixels.
    const auto ring = [&](double progress, double scale) {
        QImage image(int(96 * scale), int(96 * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        WidgetGaugeRing::paintRing(painter, QRectF(0, 0, 96, 96), 96, progress, tint);
        return image;
    };
    // The middle of the stroke: 96 across, 10.56 wide.
    const double middle = (96 - 96 * WidgetGaugeRing::kLineWidthRatio) / 2;
    // Turns a place on the ring into a pixel. The y axis points down, so sine goes to x and minus
    // cosine to y: 0 turns is the top, and a quarter turn at a radius of 42.72 is the point (90,
    // 48) on the right.
    const auto alphaAt = [&](const QImage& image, double clockwiseTurns, double radius) {
        const double angle = 2 * std::numbers::pi * clockwiseTurns, scale = image.devicePixelRatio();
        const int x = int((48 + radius * std::sin(angle)) * scale),
                  y = int((48 - radius * std::cos(angle)) * scale);
        return qAlpha(image.pixel(x, y)) / 255.0;
    };
    for (const double scale : {1.0, 2.0}) {
        const QImage quarter = ring(0.25, scale);
        SCOPED_TRACE(scale);
        EXPECT_GT(alphaAt(quarter, 0.01, middle), 0.8) << "the arc begins at the top";
        EXPECT_GT(alphaAt(quarter, 0.24, middle), 0.9) << "and runs clockwise";
        EXPECT_NEAR(alphaAt(quarter, 0.5, middle), 0.2, 0.02) << "the track alone below";
        EXPECT_NEAR(alphaAt(quarter, 0.75, middle), 0.2, 0.02) << "and on the left";
        EXPECT_EQ(alphaAt(quarter, 0.1, 0), 0) << "the middle stays clear";
        // Probes beyond the ring have to lie towards a corner. At a tenth of a turn a radius of 54
        // is the point (79, 4), still inside the image, while straight up it would be above its
        // edge.
        EXPECT_EQ(alphaAt(quarter, 0.1, 54), 0) << "beyond the glow, nothing";
        // The glow spreads past the stroke along the arc only.
        EXPECT_GT(alphaAt(quarter, 0.125, middle + 7), 0.1);
        EXPECT_EQ(alphaAt(quarter, 0.625, middle + 7), 0);
        // A round end a little past the end of the arc.
        EXPECT_GT(alphaAt(quarter, 0.255, middle), 0.8);
        // The round end reaches half a stroke, 5.28, past the arc's end. On a circle about 268
        // long that is 0.02 of a turn, so it covers 0.255 but not 0.3.
        EXPECT_NEAR(alphaAt(quarter, 0.3, middle), 0.2, 0.02);
        const QImage empty = ring(0, scale), full = ring(1, scale);
        // This probe lies within reach of a round end at the top, so it also shows that 0 leaves
        // no dot there.
        EXPECT_NEAR(alphaAt(empty, 0.01, middle), 0.2, 0.02) << "no arc at 0";
        for (const double at : {0.0, 0.3, 0.6, 0.9}) EXPECT_GT(alphaAt(full, at, middle), 0.9) << at;
    }
}

// A noisy sample moves nothing a user follows; a change that shows moves the arc two pixels a frame
// at most 30 times a second, and ends on the new value.
TEST(WidgetGaugeRing, DrawsAChangeOnlyAsItsArcMovesAFewPixels) {
    // The frame counts follow from the arc's length. A change of 0.015 is about 2 of 134 pixels
    // and draws nothing; 0.03 is about 4 and does. Half the ring is 67 pixels, which steps of two
    // would take more than 30 frames, so a limit of 16 means that steps grow with the distance.
    struct Case {
        const char* name;
        double from, to;
        std::size_t fewest, most;
    };
    // A 48-point ring: its arc runs about 134 pixels round.
    const Case cases[] = {
        {"under a pixel", 0.40, 0.404, 0, 0},   {"two pixels of noise", 0.40, 0.415, 0, 0},
        {"three percent", 0.40, 0.43, 1, 3},    {"half the ring", 0.0, 0.5, 8, 16},
        {"from 10 % to 70 %", 0.1, 0.7, 8, 16}, {"back down", 0.9, 0.2, 8, 16},
    };
    for (const Case& c : cases) {
        WidgetGaugeRing ring;
        ring.resize(48, 48);
        ring.setProgress(c.from);
        FrameCounter frames(ring);
        settle(ring, frames);
        ASSERT_GT(ring.arcPixels(), 130) << c.name;
        ring.setProgress(c.to);
        ASSERT_TRUE(testing::spinUntil([&] { return !ring.isMoving(); })) << c.name;
        testing::spinFor(30);
        EXPECT_GE(frames.shown.size(), c.fewest) << c.name;
        EXPECT_LE(frames.shown.size(), c.most) << c.name;
        // Holds for the rows without a frame as well: shownProgress() takes on the new value
        // although the picture still has the old arc.
        EXPECT_DOUBLE_EQ(ring.shownProgress(), c.to) << c.name;
        if (!frames.shown.empty()) {
            EXPECT_DOUBLE_EQ(frames.shown.back(), c.to) << c.name;
        }
        // Each frame before the last moves the arc on, in one direction, two pixels or more, a
        // thirtieth of a second or more after the one before.
        for (std::size_t i = 1; i + 1 < frames.shown.size(); ++i) {
            // The sign makes a step positive in the direction of travel, so an arc that swings
            // back fails. The last frame is left out, as it covers whatever distance remains. 1.99
            // and 32 allow for rounding in two pixels and in a thirtieth of a second, 33.3 ms.
            const double step = (frames.shown[i] - frames.shown[i - 1]) * (c.to > c.from ? 1 : -1);
            EXPECT_GE(step * ring.arcPixels(), 1.99) << c.name << " frame " << i;
            EXPECT_GE(frames.at[i] - frames.at[i - 1], 32) << c.name << " frame " << i;
        }
    }
}

TEST(WidgetGaugeRing, SmallStepsAddUpToAFrameAndAnAnswerInFlightTurnsTheArc) {
    WidgetGaugeRing ring;
    ring.resize(48, 48);
    FrameCounter frames(ring);
    settle(ring, frames);
    // Three steps of 1.2 pixels each: the third is 3.6 pixels from what is drawn.
    const double step = 1.2 / ring.arcPixels();
    ring.setProgress(step);
    ring.setProgress(2 * step);
    EXPECT_FALSE(ring.isMoving());
    EXPECT_TRUE(frames.shown.empty());
    // The distance is measured from the arc last drawn, not from the value set last. Otherwise a
    // load creeping up by 1.2 pixels a sample would never be drawn, however far it went.
    ring.setProgress(3 * step);
    EXPECT_TRUE(ring.isMoving());
    ASSERT_TRUE(testing::spinUntil([&] { return !ring.isMoving(); }));
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 3 * step);
    EXPECT_FALSE(frames.shown.empty());

    // A new value while the arc moves: it turns from where it is to the new one.
    ring.setProgress(0.8);
    // Waits until the arc is past 0.2, so that the next value, 0.1, lies behind it and the motion
    // really has to turn.
    ASSERT_TRUE(testing::spinUntil([&] { return ring.shownProgress() > 0.2; }));
    ring.setProgress(0.1);
    ASSERT_TRUE(testing::spinUntil([&] { return !ring.isMoving(); }));
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.1);
    // Hidden, it takes its place without a motion.
    ring.hide();
    ring.setProgress(0.7);
    EXPECT_FALSE(ring.isMoving());
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.7);
}

TEST_F(GaugeViewTest, AGaugeDrawsAgainOnlyForWhatItShowsDifferently) {
    // 1000 ticks a sample: every tick a tenth of a percent.
    usage.cpuTicks = platform::CPUTicks{0, 0, 0, 0};
    auto cpu = view<CPUUsageWidget>();
    auto* gauge = dynamic_cast<SystemStatsGaugeView*>(cpu.get());
    ASSERT_TRUE(gauge);
    dock.setIconSize(48);
    cpu->resize(48, 48);
    FrameCounter frames(*gauge);
    settle(*cpu, frames);
    // Adds 1000 ticks to the totals, busy of them to user and the rest to idle, so busy is the
    // load in tenths of a percent: 401 reads as 40.1%. Advancing by 2 matches the default interval
    // and takes one sample. The waits then let the motion and its last paint finish before frames
    // are counted.
    const auto sample = [&](std::uint64_t busy) {
        const platform::CPUTicks before = *usage.cpuTicks;
        usage.cpuTicks = platform::CPUTicks{before.user + busy, before.system, before.idle + 1000 - busy, 0};
        scheduler.advance(2);
        EXPECT_TRUE(testing::spinUntil([&] { return !gauge->isMoving(); }));
        testing::spinFor(30);
    };
    sample(400);
    ASSERT_EQ(gauge->reading().primaryText, "40%");
    frames.shown.clear();
    // 40.1% and 40.4%: the same number, the arc less than a pixel on: nothing is drawn.
    sample(401);
    sample(404);
    EXPECT_TRUE(frames.shown.empty()) << frames.shown.size() << " frames";
    EXPECT_EQ(gauge->tooltipText(), "CPU \u00B7 CPU 40%");
    // 42%: a new number, drawn once; under three pixels of arc, taken along without a motion.
    sample(420);
    // From the 40% last drawn to 42% is about 2.7 pixels, too little for a motion, so the single
    // frame is owed to the new number.
    EXPECT_EQ(frames.shown.size(), 1u);
    EXPECT_DOUBLE_EQ(gauge->shownProgress(), 0.42);
    frames.shown.clear();
    // 45%: a new number, drawn at once, and four pixels of arc, a frame for each two and one for its end.
    sample(450);
    EXPECT_FALSE(frames.shown.empty());
    EXPECT_LE(frames.shown.size(), 4u);
    EXPECT_DOUBLE_EQ(gauge->shownProgress(), 0.45);
    // 85%: the tint turns red with the motion.
    sample(850);
    // 0.85 is where red begins for a load, so this lands exactly on the boundary.
    EXPECT_EQ(gauge->tint(), gaugeColor(SystemGaugeStyle::red));
}

// The page over a configuration the test holds.
class GaugePage : public ::testing::Test {
  protected:
    // The page keeps no configuration of its own here: it reads and writes held through the
    // binding, while changes records what it reports. Opening again replaces the page but does not
    // clear changes.
    void open(const std::string& identifier, SystemGaugeConfiguration initial = {}) {
        held = initial;
        page = std::make_unique<SystemStatsConfigView>(
            ConfigurationBinding<SystemGaugeConfiguration>{
                [this] { return held; }, [this](const SystemGaugeConfiguration& c) { held = c; }},
            systemStatsInfo(identifier), [this](const SystemGaugeConfiguration& c) { changes.push_back(c); });
    }
    SystemGaugeConfiguration held;
    std::vector<SystemGaugeConfiguration> changes;
    std::unique_ptr<SystemStatsConfigView> page;
};

TEST_F(GaugePage, PreviewsShowTheSampleLevelAndTheBatteryHasNoLabel) {
    const struct {
        const char* identifier;
        const char* percent;
        bool label;
    } table[] = {{"com.wharfside.widget.cpu", "42%", true},
                 {"com.wharfside.widget.gpu", "42%", true},
                 {"com.wharfside.widget.memory", "57%", true},
                 {"com.wharfside.widget.battery", "82%", false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.identifier);
        open(row.identifier);
        EXPECT_EQ(page->preview()->percentText(), row.percent);
        EXPECT_EQ(bool(page->labelSection()), row.label);
        EXPECT_EQ(page->preview()->showsLabel(), row.label);
        const std::vector<QString> sections = page->sectionTitles();
        EXPECT_EQ(std::find(sections.begin(), sections.end(), "Label") != sections.end(), row.label);
        page->resize(600, 900);
        EXPECT_FALSE(page->grab().isNull());
    }
    open("com.wharfside.widget.memory");
    // The preview has a colour of its own for memory: by the thresholds, 57% would be green.
    EXPECT_EQ(page->previewTint(), gaugeColor(Color{0.62, 0.44, 1.0, 1}));
}

TEST_F(GaugePage, ChosenModesAreNotWrittenAgainButEveryOtherPressIs) {
    SystemGaugeConfiguration initial;
    // A stored interval need not match a chip exactly. 0.005 off still selects the 2-second chip,
    // while the 1.99 at the end of this test is 0.01 off and selects none.
    initial.refreshInterval = 2.005;
    open("com.wharfside.widget.cpu", initial);
    EXPECT_TRUE(page->intervalChips()[1]->isSelected()) << "2.005 reads as 2s";
    page->colorModeChips()[0]->click();
    page->textColorChips()[0]->click();
    EXPECT_TRUE(changes.empty()) << "the chosen Automatic writes nothing";
    // isVisibleTo asks whether the row would show if the page did. The page is never shown here,
    // so isVisible() would be false for each row.
    EXPECT_FALSE(page->ringColorRow()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->automaticColorNote()->isVisibleTo(page.get()));

    page->colorModeChips()[1]->click();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(held.colorMode, SystemGaugeColorMode::fixed);
    EXPECT_TRUE(page->ringColorRow()->isVisibleTo(page.get()));
    EXPECT_EQ(page->previewTint(), gaugeColor(held.fixedColor));
    page->textColorChips()[3]->click();
    EXPECT_EQ(held.textColor, SystemGaugeTextColor::custom);
    EXPECT_TRUE(page->customTextColorRow()->isVisibleTo(page.get()));

    changes.clear();
    // Unlike a chosen mode, a chosen interval is written at each press. That lets a press replace
    // the stored 2.005 with 2.0 although the chip was already selected.
    page->intervalChips()[1]->click();
    page->intervalChips()[1]->click();
    EXPECT_EQ(changes.size(), 2u) << "the selected interval is written again";
    EXPECT_EQ(held.refreshInterval, 2.0);
    page->labelToggle()->click();
    EXPECT_FALSE(held.showLabel);
    EXPECT_FALSE(page->preview()->showsLabel());
    page->sizeCards()[2]->click();
    EXPECT_EQ(held.fontSizePreset, FontSizePreset::large);
    EXPECT_NEAR(page->preview()->numberFontSize(), 25.872, 1e-9);
    EXPECT_EQ(held.id, initial.id) << "the id passes through";

    held.refreshInterval = 1.99;
    open("com.wharfside.widget.cpu", held);
    for (const auto* chip : page->intervalChips()) EXPECT_FALSE(chip->isSelected());
}

TEST(SystemGaugeFamily, OneLiveRowServesTheFourGauges) {
    registerSystemGaugeWidgetViews();
    const auto& families = WidgetConfigFamilies::shared();
    for (const char* identifier : {"com.wharfside.widget.cpu", "com.wharfside.widget.memory",
                                   "com.wharfside.widget.gpu", "com.wharfside.widget.battery"}) {
        // The result is an index into rows(), empty for an identifier no family claims, so it is
        // tested before it is dereferenced.
        const auto row = families.find(identifier);
        ASSERT_TRUE(row) << identifier;
        EXPECT_EQ(families.rows()[*row].name, "system stats");
        EXPECT_EQ(families.rows()[*row].liveChange, LiveChangeKind::forwarding);
    }
}

}  // namespace
}  // namespace wharfside
