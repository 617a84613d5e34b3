/*
 * Reads processor, memory, graphics and battery figures from the platform and turns them into the
 * readings that gauges show. A widget's sampler sits in a map under the widget's id and runs while
 * at least one view is shown. Running samplers with equal metric, interval, system and scheduler
 * share a Feed, whose timer reads once per tick for all of them. A sample goes through take() and
 * publish(), which signals a changed reading. The shared maps have no lock, so these calls belong
 * on one thread.
 */
#include "widgets/system/SystemUsageSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/RunTables.h"

namespace wharfside {

namespace {

// A null usage or scheduler stands for the platform's own; sampler() makes that choice when it
// creates a sampler.
struct SamplerEnvironment {
    platform::SystemUsage* usage = nullptr;
    platform::Scheduler* scheduler = nullptr;
    std::map<Uuid, std::unique_ptr<SystemUsageSampler>> samplers;
};

SamplerEnvironment& samplerEnvironment() {
    static SamplerEnvironment environment;
    static const platform::RunTables::Entry entered =
        platform::RunTables::enterMap("usage samplers", environment.samplers, SystemUsageSampler::release);
    (void)entered;
    return environment;
}

// A missing key and a value of another type both give nothing, which leaves the default to the
// caller.
std::optional<long long> integerValue(const platform::PowerSourceDescription& description, const char* key) {
    const auto found = description.find(key);
    if (found == description.end()) return std::nullopt;
    if (const auto* value = std::get_if<long long>(&found->second)) return *value;
    return std::nullopt;
}

constexpr const char* kMiddleDot = " \u00B7 ";

}  // namespace

SystemUsageReading SystemUsageReading::placeholder(SystemMetric metric) {
    static constexpr const char* symbols[] = {"cpu", "memorychip", "cube.transparent", "battery.100"};
    return {0, "\u2026", "", symbols[int(metric)], true, false};
}

// Missing entries do not fail the parse: no current capacity counts as 0 and no maximum as 100.
BatteryStatus parseBatteryDescription(const platform::PowerSourceDescription& description) {
    BatteryStatus status;
    status.hasBattery = true;
    const long long current = integerValue(description, "Current Capacity").value_or(0);
    const long long maximum = integerValue(description, "Max Capacity").value_or(100);
    // 45 of 90 gives 0.5 and 103 of 100 is capped at 1. A maximum below 1 gives 0, which avoids
    // dividing by zero.
    status.level = maximum < 1 ? 0 : std::min(1.0, double(current) / double(maximum));
    const auto charging = description.find("Is Charging");
    status.isCharging = charging != description.end() && std::get_if<bool>(&charging->second) &&
                        std::get<bool>(charging->second);
    const auto source = description.find("Power Source State");
    const auto* state = source == description.end() ? nullptr : std::get_if<std::string>(&source->second);
    // Charging implies being plugged in, even when the source state is absent.
    status.isPluggedIn = (state && *state == "AC Power") || status.isCharging;
    const auto minutes =
        integerValue(description, status.isCharging ? "Time to Full Charge" : "Time to Empty");
    // Zero and negative times are not taken as a remaining time. The cap is applied before the
    // conversion, so a huge value cannot overflow the int.
    if (minutes && *minutes >= 1) status.minutesRemaining = int(std::min<long long>(*minutes, 1'000'000));
    // From 0.995 on, percentText() rounds to 100%, so the full state and the text agree.
    status.isFullyCharged = status.level >= 0.995;
    return status;
}

// Counts in units of 2^30 bytes, with one decimal below 100: 17179869184 bytes give "16.0 GB", and
// eight times that gives "128 GB".
std::string formatGigabytes(std::uint64_t bytes) {
    const double gigabytes = double(bytes) / double(1ULL << 30);
    char text[64];
    std::snprintf(text, sizeof text, gigabytes >= 100 ? "%.0f GB" : "%.1f GB", gigabytes);
    return text;
}

// 45 gives "45m", 60 gives "1:00" and 125 gives "2:05".
std::string formatMinutes(int minutes) {
    if (minutes < 60) return std::to_string(minutes) + "m";
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

std::string percentText(double fraction) {
    return std::to_string(static_cast<long long>(std::round(fraction * 100))) + "%";
}

// The counters are running totals, so the load is the busy share of what was added between two
// reads. Busy going from 100 to 130 and idle from 900 to 970 gives 30 of 100, or 30%.
SystemUsageReading cpuReading(const platform::CPUTicks& previous, const platform::CPUTicks& now) {
    // Unsigned arithmetic wraps; read as signed, a counter that went back gives a negative delta.
    const std::uint64_t busyNow = now.user + now.system + now.nice;
    const std::uint64_t busyBefore = previous.user + previous.system + previous.nice;
    const auto total = static_cast<std::int64_t>(busyNow + now.idle - previous.idle - busyBefore);
    const auto busy = static_cast<std::int64_t>(busyNow - busyBefore);
    // Two equal reads have a total of 0 and give 0 instead of a division by zero. The cap covers
    // idle going back while busy grows: +30 and -10 would be 30 of 20.
    const double fraction = total >= 1 && busy >= 0 ? std::min(1.0, double(busy) / double(total)) : 0.0;
    return {fraction, percentText(fraction), "CPU " + percentText(fraction), "cpu", true, false};
}

SystemUsageReading memoryReading(const platform::MemoryUsage& usage) {
    const double fraction =
        usage.totalBytes == 0 ? 0.0 : std::min(1.0, double(usage.usedBytes) / double(usage.totalBytes));
    return {fraction,
            percentText(fraction),
            formatGigabytes(usage.usedBytes) + " / " + formatGigabytes(usage.totalBytes),
            "memorychip",
            true,
            false};
}

SystemUsageReading gpuReading(std::optional<double> utilization) {
    // A missing figure is published as a reading of its own, so the gauge shows a dash instead of
    // keeping an old level.
    if (!utilization) return {0, "\u2014", "GPU unavailable", "cube.transparent", false, false};
    // NaN is caught first, because clamp's comparisons do not catch it and percentText() could not
    // convert it to an integer.
    const double fraction = std::isnan(*utilization) ? 0.0 : std::clamp(*utilization, 0.0, 1.0);
    return {fraction, percentText(fraction), "GPU " + percentText(fraction), "cube.transparent", true, false};
}

SystemUsageReading batteryReading(const BatteryStatus& status) {
    // The full level and the charging flag make tintColor() return green for a machine on mains
    // power.
    if (!status.hasBattery) return {1.0, "AC", "No battery", "powerplug", false, true};
    const std::string percent = percentText(status.level);
    std::string detail;
    // Charging is tested before plugged in, because a charging battery counts as both. With 75
    // minutes left the text ends in "1:15 to full".
    if (status.isCharging)
        detail = status.minutesRemaining ? std::string("Charging") + kMiddleDot +
                                               formatMinutes(*status.minutesRemaining) + " to full"
                                         : "Charging";
    else if (status.isPluggedIn)
        detail = status.isFullyCharged ? "Fully charged" : std::string("Plugged in") + kMiddleDot + percent;
    else
        detail = status.minutesRemaining ? formatMinutes(*status.minutesRemaining) + " left" : percent;
    std::string symbol = "battery.100.bolt";
    if (!status.isCharging) {
        const double level = status.level;
        // The upper limits lie midway between two symbols, so 0.37 shows 25 and 0.38 shows 50. The
        // empty symbol is kept for levels below 0.1.
        symbol = level < 0.1     ? "battery.0"
                 : level < 0.375 ? "battery.25"
                 : level < 0.625 ? "battery.50"
                 : level < 0.875 ? "battery.75"
                                 : "battery.100";
    }
    return {status.level, percent, detail, symbol, true, status.isCharging};
}

// What one read of the system gave for a metric: the processor's counters, or the reading itself.
struct SystemUsageSampler::Sample {
    std::optional<platform::CPUTicks> ticks;
    std::optional<SystemUsageReading> reading;

    static Sample read(SystemMetric metric, platform::SystemUsage& usage) {
        switch (metric) {
            case SystemMetric::cpu:
                return {usage.readCPUTicks(), std::nullopt};
            case SystemMetric::memory:
                if (const auto memory = usage.readMemoryUsage())
                    return {std::nullopt, memoryReading(*memory)};
                // With an empty sample take() publishes nothing, and the last reading stays on
                // show.
                return {};
            case SystemMetric::gpu:
                return {std::nullopt, gpuReading(usage.readGPUUtilization())};
            case SystemMetric::battery: {
                const auto description = usage.readInternalBattery();
                return {std::nullopt, batteryReading(description ? parseBatteryDescription(*description)
                                                                 : BatteryStatus::noBattery())};
            }
        }
        return {};
    }
};

// The timer of the samplers that run one metric at one interval over one system and scheduler: each
// tick reads once and hands the sample to all of them.
struct SystemUsageSampler::Feed {
    using Key = std::tuple<SystemMetric, double, platform::SystemUsage*, platform::Scheduler*>;

    // The interval is compared exactly, so a feed is shared at equal intervals only. NaN would
    // upset the map's ordering; start() replaces it beforehand.
    Key key;
    // Not owned: a sampler takes itself out through leave(), at the latest in its destructor.
    std::vector<SystemUsageSampler*> followers;
    platform::Scheduler::Task timer;
    // Tells leave() that tick() is still running on this object, which must not be deleted under
    // it.
    bool ticking = false;

    // Allocated and not freed, so the table still exists when samplers held in static storage are
    // destroyed at exit and leave their feeds.
    static std::map<Key, std::unique_ptr<Feed>>& all() {
        static auto* const feeds = new std::map<Key, std::unique_ptr<Feed>>();
        return *feeds;
    }

    static Feed& join(SystemUsageSampler& sampler, double interval) {
        const Key key{sampler.metric_, interval, &sampler.usage_, &sampler.scheduler_};
        auto& slot = all()[key];
        if (!slot) slot = std::make_unique<Feed>(Feed{key, {}, {}, false});
        Feed& feed = *slot;
        feed.followers.push_back(&sampler);
        // A newcomer joins the timer already running, so its first tick may come sooner than a
        // full interval.
        if (!feed.timer.isPending()) feed.schedule();
        return feed;
    }

    // May delete the feed before it returns, so the caller must not use it afterwards; leaveFeed()
    // clears its pointer before the call.
    void leave(SystemUsageSampler& sampler) {
        std::erase(followers, &sampler);
        if (!followers.empty()) return;
        timer.cancel();
        // Gone at the end of the tick that is under way, else now.
        if (!ticking) all().erase(key);
    }

    void schedule() {
        // Arms one tick; tick() arms the next after serving its followers. Capturing this is sound
        // because the feed stays at one address and leave() cancels the timer.
        timer = std::get<3>(key)->schedule(std::get<1>(key), [this] { tick(); });
    }

    void tick() {
        ticking = true;
        const Sample sample = Sample::read(std::get<0>(key), *std::get<2>(key));
        // A follower may stop while it takes the sample (its widget goes); it is not told again.
        const auto told = followers;
        // A sampler that joins during this loop is not in the copy and waits for the next tick.
        for (SystemUsageSampler* follower : told)
            if (std::find(followers.begin(), followers.end(), follower) != followers.end())
                follower->take(sample);
        ticking = false;
        // The last follower may have left during the loop, when leave() could not delete the feed.
        // It is deleted here, and no member may be used after that.
        if (followers.empty()) {
            all().erase(key);
            return;
        }
        schedule();
    }
};

SystemUsageSampler::SystemUsageSampler(SystemMetric metric, platform::SystemUsage& usage,
                                       platform::Scheduler& scheduler)
    : metric_(metric),
      usage_(usage),
      scheduler_(scheduler),
      reading_(SystemUsageReading::placeholder(metric)) {}

SystemUsageSampler::~SystemUsageSampler() {
    leaveFeed();
}

void SystemUsageSampler::leaveFeed() {
    if (!feed_) return;
    Feed* feed = feed_;
    feed_ = nullptr;
    feed->leave(*this);
}

// The metric counts only when the sampler is created; later calls with the same id return the
// existing one whatever metric they pass.
SystemUsageSampler& SystemUsageSampler::sampler(const Uuid& widget, SystemMetric metric) {
    SamplerEnvironment& environment = samplerEnvironment();
    auto& slot = environment.samplers[widget];
    if (!slot)
        slot = std::make_unique<SystemUsageSampler>(
            metric, environment.usage ? *environment.usage : platform::SystemUsage::system(),
            environment.scheduler ? *environment.scheduler : platform::Scheduler::main());
    return *slot;
}

SystemUsageSampler* SystemUsageSampler::existing(const Uuid& widget) {
    auto& samplers = samplerEnvironment().samplers;
    const auto found = samplers.find(widget);
    return found == samplers.end() ? nullptr : found->second.get();
}

// An id without a sampler is ignored. Otherwise ownership passes from the map to the event loop,
// and a later sampler() call for the id creates a new one.
void SystemUsageSampler::release(const Uuid& widget) {
    auto& samplers = samplerEnvironment().samplers;
    const auto found = samplers.find(widget);
    if (found == samplers.end()) return;
    found->second->stop();
    // A view may still point at it until it goes; it is deleted once control returns to the loop.
    found->second.release()->deleteLater();
    samplers.erase(found);
}

// Samplers keep references taken at creation, so a change affects those created later. The objects
// are not owned and must outlive the samplers that use them.
void SystemUsageSampler::setEnvironment(platform::SystemUsage* usage, platform::Scheduler* scheduler) {
    samplerEnvironment().usage = usage;
    samplerEnvironment().scheduler = scheduler;
}

// Starting again at the interval in use does nothing, so showing a second view causes no extra
// read. Another interval moves the sampler to another feed, and the latest one applies to all its
// views.
void SystemUsageSampler::start(double interval) {
    // NaN is tested apart because max would return it, its comparison being false.
    const double effective = std::isnan(interval) ? kMinimumInterval : std::max(interval, kMinimumInterval);
    if (feed_ && currentInterval_ == effective) return;
    leaveFeed();
    currentInterval_ = effective;
    // A load needs two reads, so the first start takes a baseline. After a stop the old counters
    // are still there, and the first reading then covers the pause.
    if (metric_ == SystemMetric::cpu && !previousTicks_) previousTicks_ = usage_.readCPUTicks();
    // Reads at once, so the gauge does not wait a full interval for its first value.
    sampleNow();
    feed_ = &Feed::join(*this, effective);
}

void SystemUsageSampler::stop() {
    leaveFeed();
    currentInterval_.reset();
}

void SystemUsageSampler::viewShown(double interval) {
    ++shownViews_;
    start(interval);
}

void SystemUsageSampler::viewHidden() {
    // The sampler stops when the count returns to 0; a hide without a matching show is ignored.
    if (shownViews_ > 0 && --shownViews_ == 0) stop();
}

void SystemUsageSampler::sampleNow() {
    take(Sample::read(metric_, usage_));
}

void SystemUsageSampler::take(const Sample& sample) {
    if (metric_ != SystemMetric::cpu) {
        if (sample.reading) publish(*sample.reading);
        return;
    }
    // A failed read leaves the old counters in place, so the next good one covers the gap.
    if (!sample.ticks) return;
    if (previousTicks_) publish(cpuReading(*previousTicks_, *sample.ticks));
    previousTicks_ = sample.ticks;
}

void SystemUsageSampler::publish(SystemUsageReading reading) {
    // Views redraw only when what they show changes.
    if (reading == reading_) return;
    // Stored before the signal, so a slot that asks for the reading gets the new one.
    reading_ = std::move(reading);
    emit readingChanged();
}

}  // namespace wharfside
