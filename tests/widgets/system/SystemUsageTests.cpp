/*
 * Checks how machine readings travel from kernel reports to the texts a widget shows. Report files
 * under a temporary root are parsed into ticks, memory, graphics load and battery descriptions,
 * and pure functions turn such values into readings with a fraction and texts. A sampler then ties
 * the two ends together: it reads a simulated source on a manually advanced clock and signals a
 * reading when it differs from the last. The sampler registry keeps its source and scheduler in
 * static state, so the test that sets them also clears them before its fixture goes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/Locales.h"
#include "platform/linux/ProcSystemUsage.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimSystemUsage.h"
#include "widgets/system/SystemUsageSampler.h"

namespace wharfside {
namespace {

using wharfside::testing::PinnedLocale;

namespace fs = std::filesystem;
using platform::CPUTicks;
using platform::PowerSourceDescription;

// A root folder of kernel reports, written file by file.
class ReportTree {
  public:
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    ReportTree() { EXPECT_TRUE(folder_.isValid()); }
    const fs::path root() const { return folder_.path().toStdString(); }
    // Writing the same path again replaces the whole report, which is how the tests change a value
    // between two reads. The stream is a temporary, so the file is closed and flushed before the
    // next statement reads it.
    void write(const std::string& relative, const std::string& text) {
        const fs::path file = root() / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

  private:
    QTemporaryDir folder_;
};

TEST(ProcSystemUsage, ReadsTheKernelsReportsUnderItsRoot) {
    ReportTree tree;
    // One reader serves the whole test and is built before there is any report, so the
    // expectations below also require it to go back to the files on each read instead of keeping
    // what it first found.
    platform::ProcSystemUsage usage(tree.root());
    EXPECT_FALSE(usage.readCPUTicks()) << "no report, no reading";
    EXPECT_FALSE(usage.readMemoryUsage());
    EXPECT_FALSE(usage.readGPUUtilization());
    EXPECT_FALSE(usage.readInternalBattery());

    // The kernel's columns are user, nice, system, idle, iowait, irq, softirq. So system becomes
    // 40 + 3 + 2 = 45, idle becomes 800 + 20 = 820, and nice moves to the last field. The cpu0
    // line must not be added in.
    tree.write("proc/stat", "cpu  100 5 40 800 20 3 2 0 0 0\ncpu0 1 2 3 4 5 6 7 0 0 0\n");
    EXPECT_EQ(usage.readCPUTicks(), (CPUTicks{100, 45, 820, 5})) << "system + irq + softirq; idle + iowait";
    tree.write("proc/stat", "cpu  1 2 3\n");
    EXPECT_FALSE(usage.readCPUTicks()) << "a short line is no reading";

    // Used memory is the total less what is available: 16000000 - 4000000 = 12000000 kB, then
    // times 1024 for bytes. MemFree is set to a very different number so that using it by mistake
    // would show.
    tree.write("proc/meminfo",
               "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    4000000 kB\n");
    const auto memory = usage.readMemoryUsage();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->usedBytes, 12000000ULL * 1024);
    EXPECT_EQ(memory->totalBytes, 16000000ULL * 1024);

    // The busiest card; connectors and cards without statistics are passed over.
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "30\n");
    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "70\n");
    // At 99 this connector would beat card1's 70 if its folder were counted as a card.
    tree.write("sys/class/drm/card1-HDMI-A-1/device/gpu_busy_percent", "99\n");
    tree.write("sys/class/drm/card2/device/vendor", "0x8086\n");
    EXPECT_DOUBLE_EQ(*usage.readGPUUtilization(), 0.7);
    // A driver may report more than 100; the share is held to 1.0 so that it stays a fraction.
    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "150\n");
    EXPECT_DOUBLE_EQ(*usage.readGPUUtilization(), 1.0);
}

TEST(ProcSystemUsage, TheMachinesBatteryIsDescribedWithTheMainsState) {
    ReportTree tree;
    platform::ProcSystemUsage usage(tree.root());
    // A mouse's battery belongs to its device, not to the machine.
    tree.write("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
    tree.write("sys/class/power_supply/AC/type", "Mains\n");
    tree.write("sys/class/power_supply/AC/online", "1\n");
    // Mains power alone gives no description, even though the adapter is online.
    EXPECT_FALSE(usage.readInternalBattery());

    tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
    tree.write("sys/class/power_supply/BAT0/status", "Charging\n");
    tree.write("sys/class/power_supply/BAT0/energy_now", "30000000\n");
    tree.write("sys/class/power_supply/BAT0/energy_full", "60000000\n");
    // No time is reported here, so it has to be worked out from energy and power: (60000000 -
    // 30000000) / 20000000 = 1.5 hours, which is 90 minutes.
    tree.write("sys/class/power_supply/BAT0/power_now", "20000000\n");
    auto description = usage.readInternalBattery();
    ASSERT_TRUE(description);
    BatteryStatus status = parseBatteryDescription(*description);
    EXPECT_DOUBLE_EQ(status.level, 0.5);
    EXPECT_TRUE(status.isCharging);
    EXPECT_TRUE(status.isPluggedIn);
    EXPECT_EQ(status.minutesRemaining, 90) << "30 Wh to go at 20 W";

    tree.write("sys/class/power_supply/AC/online", "0\n");
    tree.write("sys/class/power_supply/BAT0/status", "Discharging\n");
    // A reported time wins over the worked-out one. The energy and power files are still there and
    // would give 30 / 20 = 1.5 hours, but 3600 seconds gives the expected 60 minutes.
    tree.write("sys/class/power_supply/BAT0/time_to_empty_now", "3600\n");
    status = parseBatteryDescription(*usage.readInternalBattery());
    EXPECT_FALSE(status.isCharging);
    EXPECT_FALSE(status.isPluggedIn);
    EXPECT_EQ(status.minutesRemaining, 60);
    EXPECT_EQ(batteryReading(status).detailText, "1:00 left");
}

TEST(SystemUsageReadings, CPUIsTheBusyShareOfTheTicksBetweenTwoSamples) {
    // The first row gains 30 user, 10 system and 60 idle ticks, so 40 of 100 were busy. The second
    // row has no ticks between its samples, where a plain division would be zero by zero; it must
    // read as no load.
    const struct {
        CPUTicks before, after;
        double fraction;
        const char* text;
    } table[] = {
        {{100, 50, 800, 0}, {130, 60, 860, 0}, 0.4, "40%"},
        {{100, 50, 800, 0}, {100, 50, 800, 0}, 0.0, "0%"},
        // A counter that went back (a wrap) gives no load.
        {{100, 50, 800, 0}, {90, 50, 900, 0}, 0.0, "0%"},
        {{0, 0, 0, 0}, {10, 0, 0, 0}, 1.0, "100%"},
    };
    for (const auto& row : table) {
        const SystemUsageReading reading = cpuReading(row.before, row.after);
        EXPECT_DOUBLE_EQ(reading.fraction, row.fraction);
        EXPECT_EQ(reading.primaryText, row.text);
        EXPECT_EQ(reading.detailText, std::string("CPU ") + row.text);
    }
    // A half rounds up: 42.5 becomes 43 and 0.5 becomes 1. Rounding halves to even would give 42
    // and 0.
    EXPECT_EQ(percentText(0.425), "43%");
    EXPECT_EQ(percentText(0.005), "1%");
}

TEST(SystemUsageReadings, MemoryAndGraphicsReadAsTheirTexts) {
    // The numbers as the C locale writes them; another session writes its own decimal mark.
    const PinnedLocale pinned("C");
    const std::uint64_t gib = 1ULL << 30;
    // The decimal is dropped from 100 on, and the choice is made before rounding: 99.97 is below
    // 100, so it keeps its decimal and reads 100.0, while exactly 100 reads without one.
    EXPECT_EQ(formatGigabytes(std::uint64_t(99.97 * double(gib))), "100.0 GB");
    EXPECT_EQ(formatGigabytes(100 * gib), "100 GB");
    EXPECT_EQ(formatGigabytes(gib * 51 / 5), "10.2 GB");
    const SystemUsageReading memory = memoryReading({gib * 4, gib * 16});
    EXPECT_EQ(memory.primaryText, "25%");
    EXPECT_EQ(memory.detailText, "4.0 GB / 16.0 GB");
    EXPECT_DOUBLE_EQ(memoryReading({gib, 0}).fraction, 0.0) << "no total, no share";

    EXPECT_EQ(gpuReading(0.7).primaryText, "70%");
    // A negative share is held to 0, which still counts as a reading. A missing value is
    // different: it shows a dash and is marked unavailable.
    EXPECT_EQ(gpuReading(-0.2).primaryText, "0%");
    const SystemUsageReading none = gpuReading(std::nullopt);
    EXPECT_EQ(none.primaryText, "\u2014");
    EXPECT_EQ(none.detailText, "GPU unavailable");
    EXPECT_FALSE(none.available);
}

TEST(SystemUsageReadings, BatteryDescriptionsReadAsLevelStateAndTime) {
    // Builds a description with the keys the parser looks for. The charging flag also picks which
    // time key is set, and without minutes neither key is present.
    const auto description = [](long long current, long long maximum, bool charging, bool mains,
                                std::optional<long long> minutes) {
        PowerSourceDescription d{{"Type", std::string("InternalBattery")},
                                 {"Current Capacity", current},
                                 {"Max Capacity", maximum},
                                 {"Is Charging", charging},
                                 {"Power Source State", std::string(mains ? "AC Power" : "Battery Power")}};
        if (minutes) d[charging ? "Time to Full Charge" : "Time to Empty"] = *minutes;
        return d;
    };
    // The rows sit at the edges of the rules. A maximum of 0 gives level 0 instead of a division
    // by zero, 59 and 60 minutes straddle the change to hours, and a time of 0 is shown as no time
    // at all. On mains, 99.6 percent rounds to 100 and reads as fully charged, while 99.4 stays at
    // 99 and reads as plugged in. While charging, the symbol is the full bolt at 40 percent too.
    const struct {
        PowerSourceDescription description;
        std::string primary, detail, symbol;
        bool charging;
    } table[] = {
        {description(50, 0, false, false, std::nullopt), "0%", "0%", "battery.0", false},
        {description(50, 100, false, false, 59), "50%", "59m left", "battery.50", false},
        {description(50, 100, false, false, 60), "50%", "1:00 left", "battery.50", false},
        {description(50, 100, false, false, 0), "50%", "50%", "battery.50", false},
        {description(40, 100, true, true, 95), "40%", "Charging \u00B7 1:35 to full", "battery.100.bolt",
         true},
        {description(40, 100, true, false, std::nullopt), "40%", "Charging", "battery.100.bolt", true},
        {description(996, 1000, false, true, std::nullopt), "100%", "Fully charged", "battery.100", false},
        {description(994, 1000, false, true, std::nullopt), "99%", "Plugged in \u00B7 99%", "battery.100",
         false},
        {description(99, 1000, false, false, std::nullopt), "10%", "10%", "battery.0", false},
        {description(375, 1000, false, false, std::nullopt), "38%", "38%", "battery.50", false},
    };
    for (const auto& row : table) {
        const SystemUsageReading reading = batteryReading(parseBatteryDescription(row.description));
        SCOPED_TRACE(row.detail);
        EXPECT_EQ(reading.primaryText, row.primary);
        EXPECT_EQ(reading.detailText, row.detail);
        EXPECT_EQ(reading.symbol, row.symbol);
        EXPECT_EQ(reading.charging, row.charging);
    }
    // Without a battery the reading is a full one labelled AC, not an empty one, so a desktop
    // machine does not look like a drained laptop.
    const SystemUsageReading none = batteryReading(BatteryStatus::noBattery());
    EXPECT_EQ(none, (SystemUsageReading{1.0, "AC", "No battery", "powerplug", false, true}));
}

// The source and the scheduler belong to the fixture, so they outlive samplers that a test body
// creates on its stack.
class SamplerTest : public ::testing::Test {
  protected:
    platform::sim::SimSystemUsage usage;
    platform::sim::ManualScheduler scheduler;
};

TEST_F(SamplerTest, StartSamplesAtOnceAndAgainEachIntervalUntilStopped) {
    usage.cpuTicks = CPUTicks{100, 50, 800, 0};
    SystemUsageSampler sampler(SystemMetric::cpu, usage, scheduler);
    EXPECT_EQ(sampler.reading(), SystemUsageReading::placeholder(SystemMetric::cpu));
    EXPECT_EQ(sampler.reading().primaryText, "\u2026");
    int changes = 0;
    QObject::connect(&sampler, &SystemUsageSampler::readingChanged, [&] { ++changes; });

    // Load needs two samples, so the first start takes a baseline and samples right after it. Both
    // see the same ticks, which gives 0% in place of the placeholder.
    sampler.start(2);
    EXPECT_EQ(sampler.reading().primaryText, "0%") << "the baseline is taken just before";
    EXPECT_EQ(sampler.currentInterval(), 2.0);
    const int reads = usage.reads;
    sampler.start(2);
    EXPECT_EQ(usage.reads, reads) << "the running interval again takes no sample";

    usage.cpuTicks = CPUTicks{130, 60, 860, 0};
    // Stops just short of the 2 second interval and then completes it, so a timer that fires early
    // is caught as well as one that never fires.
    scheduler.advance(1.99);
    EXPECT_EQ(sampler.reading().primaryText, "0%");
    scheduler.advance(0.01);
    EXPECT_EQ(sampler.reading().primaryText, "40%");

    // A failed read keeps the reading and the baseline.
    usage.cpuTicks.reset();
    scheduler.advance(2);
    EXPECT_EQ(sampler.reading().primaryText, "40%");
    EXPECT_EQ(sampler.previousTicks(), (CPUTicks{130, 60, 860, 0}));

    // Another interval replaces the timer and samples at once.
    usage.cpuTicks = CPUTicks{130, 60, 960, 0};
    const int before = usage.reads;
    // The baseline is still 130, 60, 860, so the sample sees 100 idle ticks and no busy ones: 0%.
    // Unlike the first start, this one costs a single read, because it needs no new baseline.
    sampler.start(5);
    EXPECT_EQ(usage.reads, before + 1);
    EXPECT_EQ(sampler.reading().primaryText, "0%");
    // If the old 2 second timer were still running, it would have added reads within these 4.9
    // seconds.
    scheduler.advance(4.9);
    EXPECT_EQ(usage.reads, before + 1);
    scheduler.advance(0.1);
    EXPECT_EQ(usage.reads, before + 2);

    sampler.stop();
    EXPECT_FALSE(sampler.isRunning());
    EXPECT_FALSE(sampler.currentInterval());
    const int stopped = usage.reads;
    scheduler.advance(60);
    EXPECT_EQ(usage.reads, stopped) << "a stopped sampler reads nothing";
    // The three changes are the placeholder to 0%, 0% to 40%, and 40% back to 0%. The failed read
    // and the last sample at 5 seconds leave the reading as it was.
    EXPECT_EQ(changes, 3) << "a reading is published only when it changes";
}

TEST_F(SamplerTest, IntervalsBelowHalfASecondRunAtHalfASecond) {
    usage.memory = platform::MemoryUsage{1, 4};
    // NaN compares false with everything, so a lower bound written as a simple comparison can let
    // it through; it has to end at 0.5 like the others.
    for (const double asked : {0.2, 0.0, std::nan("")}) {
        SystemUsageSampler sampler(SystemMetric::memory, usage, scheduler);
        sampler.start(asked);
        EXPECT_EQ(sampler.currentInterval(), 0.5);
        const int reads = usage.reads;
        scheduler.advance(0.5);
        // Exactly one more read also shows that the sampler of the previous pass, destroyed with
        // its scope, left no timer behind on the shared scheduler.
        EXPECT_EQ(usage.reads, reads + 1);
    }
}

TEST_F(SamplerTest, ItSamplesOnlyWhileOneOfItsViewsIsShownAndTheRegistryReleasesIt) {
    usage.gpu = 0.3;
    // These pointers lead to members of this fixture and are kept beyond this call, hence the
    // reset to null at the end of the test.
    SystemUsageSampler::setEnvironment(&usage, &scheduler);
    const Uuid widget = Uuid::generate();
    SystemUsageSampler& sampler = SystemUsageSampler::sampler(widget, SystemMetric::gpu);
    EXPECT_EQ(&SystemUsageSampler::sampler(widget, SystemMetric::cpu), &sampler)
        << "an entry keeps its metric";
    EXPECT_EQ(sampler.metric(), SystemMetric::gpu);

    // Shown and hidden calls are counted, so two shows need two hides before sampling stops.
    sampler.viewShown(2);
    sampler.viewShown(2);
    EXPECT_EQ(sampler.reading().primaryText, "30%");
    sampler.viewHidden();
    EXPECT_TRUE(sampler.isRunning()) << "the other view still shows it";
    sampler.viewHidden();
    EXPECT_FALSE(sampler.isRunning());
    const int reads = usage.reads;
    scheduler.advance(10);
    EXPECT_EQ(usage.reads, reads);

    // Showing it again takes one sample at once. That is the single extra read allowed for at the
    // end, so releasing a running sampler must add none.
    sampler.viewShown(2);
    const Uuid other = Uuid::generate();
    // This entry was never shown, so release also has to cope with a sampler that is not running.
    SystemUsageSampler::sampler(other, SystemMetric::gpu);
    SystemUsageSampler::release(widget);
    SystemUsageSampler::release(other);
    // No event loop runs here, so pending deferred deletions are carried out by hand. The sampler
    // reference must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SystemUsageSampler::existing(widget));
    scheduler.advance(10);
    EXPECT_EQ(usage.reads, reads + 1) << "released: stopped before it went";
    SystemUsageSampler::setEnvironment(nullptr, nullptr);
}

}  // namespace
}  // namespace wharfside
