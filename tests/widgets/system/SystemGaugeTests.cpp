#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

TEST(SystemGaugeConfiguration, ReadsLenientlyAroundItsIdAndKeepsHalfASecondAtLeast) {
    const std::string id = "\"id\": \"" + Uuid::generate().toString() + "\"";
    const SystemGaugeConfiguration bare = decodedGauge("{" + id + "}");
    SystemGaugeConfiguration defaults;
    defaults.id = bare.id;
    EXPECT_EQ(bare, defaults);
    EXPECT_EQ(bare.fixedColor, (Color{0.36, 0.62, 1.0, 1.0}));

    const struct {
        std::string member;
        double interval;
        FontSizePreset preset;
        SystemGaugeColorMode mode;
    } table[] = {
        {"\"refreshInterval\": 0.1", 0.5, FontSizePreset::medium, SystemGaugeColorMode::automatic},
        {"\"refreshInterval\": 0", 0.5, FontSizePreset::medium, SystemGaugeColorMode::automatic},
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
    EXPECT_EQ(load.tintColor(at(std::nan(""))), red) << "no number is below no threshold";
}

TEST(GaugeRingMetrics, EveryMeasureFollowsTheIconSize) {
    const GaugeRingMetrics at48 = gaugeRingMetrics(48, FontSizePreset::medium);
    EXPECT_DOUBLE_EQ(at48.diameter, 44.16);
    EXPECT_DOUBLE_EQ(at48.stroke, 4.8576);
    EXPECT_DOUBLE_EQ(at48.valueFontSize, 14.4);
    EXPECT_DOUBLE_EQ(at48.labelFontSize, 6);
    const GaugeRingMetrics at16 = gaugeRingMetrics(16, FontSizePreset::medium);
    EXPECT_DOUBLE_EQ(at16.stroke, 2);
    EXPECT_DOUBLE_EQ(at16.labelFontSize, 6);
    EXPECT_DOUBLE_EQ(gaugeRingMetrics(100, FontSizePreset::large).valueFontSize, 42);
    EXPECT_DOUBLE_EQ(gaugeRingMetrics(100, FontSizePreset::small).valueFontSize, 18);
}

class GaugeViewTest : public ::testing::Test {
  protected:
    void SetUp() override { SystemUsageSampler::setEnvironment(&usage, &scheduler); }
    void TearDown() override {
        for (const Uuid& id : widgets) SystemUsageSampler::release(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SystemUsageSampler::setEnvironment(nullptr, nullptr);
    }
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
    usage.cpuTicks = platform::CPUTicks{130, 60, 860, 0};
    scheduler.advance(2);
    EXPECT_EQ(gauge->tooltipText(), "CPU \u00B7 CPU 40%");
    EXPECT_DOUBLE_EQ(gauge->progress(), 0.4);
    cpu->hide();
    EXPECT_FALSE(sampler->isRunning()) << "hidden: no sampling";

    // A view taken down while shown lets its sampler rest too.
    cpu->show();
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
    widgets.push_back(id);
    auto first = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    first->show();
    const int reads = usage.reads;
    auto same = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    same->show();
    EXPECT_EQ(usage.reads, reads) << "the same interval takes no sample";
    configuration.refreshInterval = 5;
    auto faster = std::unique_ptr<QWidget>(MemoryUsageWidget{id, configuration}.makeView(dock, nullptr));
    faster->show();
    EXPECT_EQ(usage.reads, reads + 1);
    EXPECT_EQ(SystemUsageSampler::existing(id)->currentInterval(), 5.0);
}

// The page over a configuration the test holds.
class GaugePage : public ::testing::Test {
  protected:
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
    EXPECT_EQ(page->previewTint(), gaugeColor(Color{0.62, 0.44, 1.0, 1}));
}

TEST_F(GaugePage, ChosenModesAreNotWrittenAgainButEveryOtherPressIs) {
    SystemGaugeConfiguration initial;
    initial.refreshInterval = 2.005;
    open("com.wharfside.widget.cpu", initial);
    EXPECT_TRUE(page->intervalChips()[1]->isSelected()) << "2.005 reads as 2s";
    page->colorModeChips()[0]->click();
    page->textColorChips()[0]->click();
    EXPECT_TRUE(changes.empty()) << "the chosen Automatic writes nothing";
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
        const auto row = families.find(identifier);
        ASSERT_TRUE(row) << identifier;
        EXPECT_EQ(families.rows()[*row].name, "system stats");
        EXPECT_EQ(families.rows()[*row].liveChange, LiveChangeKind::forwarding);
    }
}

}  // namespace
}  // namespace wharfside
