#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RawEnum.h"
#include "platform/Scheduler.h"
#include "platform/SystemUsage.h"
#include "platform/Uuid.h"

namespace wharfside {

enum class SystemMetric { cpu, memory, gpu, battery };

template <>
struct EnumTraits<SystemMetric> {
    static constexpr std::string_view name = "SystemMetric";
    static constexpr std::pair<SystemMetric, std::string_view> cases[] = {{SystemMetric::cpu, "cpu"},
                                                                          {SystemMetric::memory, "memory"},
                                                                          {SystemMetric::gpu, "gpu"},
                                                                          {SystemMetric::battery, "battery"}};
};

// One gauge reading: the level drawn, the short text inside the gauge, the tooltip's detail, the
// symbol of the metric or its state, and whether it could be read (or, for the battery, charges).
struct SystemUsageReading {
    double fraction = 0;
    std::string primaryText;
    std::string detailText;
    std::string symbol;
    bool available = true;
    bool charging = false;
    friend bool operator==(const SystemUsageReading&, const SystemUsageReading&) = default;

    // "…" and the metric's own symbol until the first sample.
    static SystemUsageReading placeholder(SystemMetric metric);
};

struct BatteryStatus {
    bool hasBattery = false;
    double level = 0;
    bool isCharging = false;
    bool isPluggedIn = true;
    std::optional<int> minutesRemaining;
    bool isFullyCharged = false;
    friend bool operator==(const BatteryStatus&, const BatteryStatus&) = default;

    // A machine without an internal battery: on the mains.
    static BatteryStatus noBattery() { return {}; }
};

BatteryStatus parseBatteryDescription(const platform::PowerSourceDescription& description);
// "10.2 GB", "100 GB" (gigabytes of 2^30 bytes; one decimal below 100).
std::string formatGigabytes(std::uint64_t bytes);
// "45m", "1:05".
std::string formatMinutes(int minutes);
// The fraction as a whole percentage, halves away from zero: "43%".
std::string percentText(double fraction);
// The reading of each metric from what was read.
SystemUsageReading cpuReading(const platform::CPUTicks& previous, const platform::CPUTicks& now);
SystemUsageReading memoryReading(const platform::MemoryUsage& usage);
SystemUsageReading gpuReading(std::optional<double> utilization);
SystemUsageReading batteryReading(const BatteryStatus& status);

// Samples one metric of one gauge widget on a repeating timer while the widget is shown, and
// publishes each reading. One sampler per widget id, kept in a registry for the process, so that every
// view of a widget shows the same values. The running samplers of one metric and interval share one
// timer and one read of the system per tick, however many gauges a layout holds. Main thread.
class SystemUsageSampler final : public QObject {
    Q_OBJECT
  public:
    static constexpr double kMinimumInterval = 0.5;

    SystemUsageSampler(SystemMetric metric, platform::SystemUsage& usage, platform::Scheduler& scheduler);
    ~SystemUsageSampler() override;

    // The registry's sampler of the widget, made (with the metric) on first request.
    static SystemUsageSampler& sampler(const Uuid& widget, SystemMetric metric);
    static SystemUsageSampler* existing(const Uuid& widget);
    // Stops the widget's sampler, then forgets it.
    static void release(const Uuid& widget);
    // Where the registry's new samplers read and keep time; tests set their own.
    static void setEnvironment(platform::SystemUsage* usage, platform::Scheduler* scheduler);

    // Samples now and then every `interval` seconds (at least half a second); the running interval
    // again changes nothing.
    void start(double interval);
    void stop();
    // A view of the widget is shown or hidden: the sampler runs while one is.
    void viewShown(double interval);
    void viewHidden();
    void sampleNow();

    SystemMetric metric() const { return metric_; }
    const SystemUsageReading& reading() const { return reading_; }
    std::optional<double> currentInterval() const { return currentInterval_; }
    bool isRunning() const { return feed_ != nullptr; }
    const std::optional<platform::CPUTicks>& previousTicks() const { return previousTicks_; }

  signals:
    void readingChanged();

  private:
    struct Sample;
    struct Feed;

    void publish(SystemUsageReading reading);
    void take(const Sample& sample);
    void leaveFeed();

    SystemMetric metric_;
    platform::SystemUsage& usage_;
    platform::Scheduler& scheduler_;
    SystemUsageReading reading_;
    Feed* feed_ = nullptr;
    std::optional<double> currentInterval_;
    std::optional<platform::CPUTicks> previousTicks_;
    int shownViews_ = 0;
};

}  // namespace wharfside
