/*
 * Reads processor, memory, graphics and battery figures from the small text files the kernel
 * offers under root_. The read methods open their files anew on every call and keep nothing
 * between calls, so turning tick counts into a load is left to the caller. The helpers turn a
 * missing or unreadable file into nullopt, and the methods pass that on, or leave a field out,
 * where a made-up zero would look like a real reading.
 */
#include "platform/linux/ProcSystemUsage.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace wharfside::platform {

namespace {

namespace fs = std::filesystem;

// The first line of a small report file, without its line end; none when it cannot be read.
std::optional<std::string> reportLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// Text after the digits is ignored, so "42 kB" gives 42. Empty text, text without leading digits
// and a number too large for long long all give none.
std::optional<long long> reportNumber(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    long long value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    while (begin < end && *begin == ' ') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop == begin) return std::nullopt;
    return value;
}

std::vector<fs::path> reportEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Directory order is not fixed; sorting makes the "first" battery below the same one on every
    // call.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Minutes a level takes at a rate, both in the supply's own units (energy per hour or charge per hour).
std::optional<long long> minutesAtRate(std::optional<long long> amount, std::optional<long long> rate) {
    // A zero rate would divide by zero, and a negative amount arises when a level reads above its
    // full mark; both mean no estimate. For example, an amount of 30000000 at a rate of 12000000
    // is 2.5 hours, so 150 minutes.
    if (!amount || !rate || *rate <= 0 || *amount < 0) return std::nullopt;
    return static_cast<long long>(static_cast<double>(*amount) / static_cast<double>(*rate) * 60.0);
}

}  // namespace

std::optional<CPUTicks> ProcSystemUsage::readCPUTicks() {
    const auto line = reportLine(root_ / "proc/stat");
    // The space after "cpu" matters: it tells the line for the whole machine from those of single
    // processors, such as "cpu0".
    if (!line || line->rfind("cpu ", 0) != 0) return std::nullopt;
    std::istringstream fields(line->substr(4));
    // user nice system idle iowait irq softirq; later fields (steal, guests) are left out.
    std::uint64_t value[7] = {};
    for (std::uint64_t& field : value)
        if (!(fields >> field)) return std::nullopt;
    // Interrupt time counts as system time, and waiting for I/O as idle. "cpu  100 5 40 800 20 3
    // 7" gives 100, 40 + 3 + 7 = 50, 800 + 20 = 820 and 5, in the order the braces need.
    return CPUTicks{value[0], value[2] + value[5] + value[6], value[3] + value[4], value[1]};
}

std::optional<MemoryUsage> ProcSystemUsage::readMemoryUsage() {
    std::ifstream in(root_ / "proc/meminfo");
    if (!in) return std::nullopt;
    std::optional<std::uint64_t> total, available;
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // The trailing "kB" is left unread. A line without a number in second place is skipped, so
        // it cannot pass on the previous line's value.
        if (!(fields >> key >> kilobytes)) continue;
        if (key == "MemTotal:") total = kilobytes;
        if (key == "MemAvailable:") available = kilobytes;
    }
    if (!total || !available) return std::nullopt;
    // The values are unsigned, so without this test an available amount above the total would wrap
    // to a huge number. A total of 8000 with 5000 available is 3000 used, or 3072000 bytes.
    const std::uint64_t used = *total > *available ? *total - *available : 0;
    return MemoryUsage{used * 1024, *total * 1024};
}

std::optional<double> ProcSystemUsage::readGPUUtilization() {
    std::optional<double> busiest;
    for (const fs::path& card : reportEntries(root_ / "sys/class/drm")) {
        const std::string name = card.filename().string();
        // "card0", not its connectors ("card0-HDMI-A-1").
        if (name.rfind("card", 0) != 0 || name.find('-') != std::string::npos) continue;
        const auto percent = reportNumber(reportLine(card / "device/gpu_busy_percent"));
        if (!percent) continue;
        const double value = std::clamp(static_cast<double>(*percent) / 100.0, 0.0, 1.0);
        busiest = std::max(busiest.value_or(0.0), value);
    }
    // Still empty when no card reported a figure, which differs from an idle card's 0.0.
    return busiest;
}

std::optional<PowerSourceDescription> ProcSystemUsage::readInternalBattery() {
    std::optional<fs::path> battery;
    // Has three states: empty without a mains supply, false while those seen are offline, true
    // once one is online. A later offline supply does not undo true.
    std::optional<bool> mainsOnline;
    for (const fs::path& supply : reportEntries(root_ / "sys/class/power_supply")) {
        const auto type = reportLine(supply / "type");
        if (type == "Mains") {
            if (reportNumber(reportLine(supply / "online")).value_or(0) == 1)
                mainsOnline = true;
            else if (!mainsOnline)
                mainsOnline = false;
        } else if (type == "Battery" && !battery && reportLine(supply / "scope") != "Device") {
            // A mouse's or a headset's battery says it belongs to a device; the machine's does not.
            battery = supply;
        }
    }
    if (!battery) return std::nullopt;
    const auto read = [&](const char* name) { return reportNumber(reportLine(*battery / name)); };

    PowerSourceDescription description{{"Type", std::string("InternalBattery")}};
    std::optional<long long> now = read("energy_now"), full = read("energy_full"), rate = read("power_now");
    // All three are read again together, so an energy level is never combined with a charge rate.
    if (!now || !full) now = read("charge_now"), full = read("charge_full"), rate = read("current_now");
    if (now && full) {
        description["Current Capacity"] = *now;
        description["Max Capacity"] = *full;
    } else if (const auto capacity = read("capacity")) {
        description["Current Capacity"] = *capacity;
        description["Max Capacity"] = 100LL;
    }
    // The status decides the power source just when no mains supply was found: "Full" then means
    // "AC Power", while a missing status counts as "Battery Power".
    const std::string status = reportLine(*battery / "status").value_or("");
    const bool charging = status == "Charging";
    description["Is Charging"] = charging;
    // Without a mains supply to ask, a battery that is not discharging is on the mains.
    const bool onMains = mainsOnline.value_or(status != "Discharging" && !status.empty());
    description["Power Source State"] = std::string(onMains ? "AC Power" : "Battery Power");
    if (charging) {
        std::optional<long long> minutes;
        if (const auto seconds = read("time_to_full_now")) minutes = *seconds / 60;
        // What is left to charge is full minus now, so both must be known; emptying below needs
        // the present level alone.
        if (!minutes && now && full) minutes = minutesAtRate(*full - *now, rate);
        if (minutes) description["Time to Full Charge"] = *minutes;
    } else if (status == "Discharging") {
        std::optional<long long> minutes;
        if (const auto seconds = read("time_to_empty_now")) minutes = *seconds / 60;
        if (!minutes) minutes = minutesAtRate(now, rate);
        if (minutes) description["Time to Empty"] = *minutes;
    }
    return description;
}

SystemUsage& SystemUsage::system() {
    // Built on the first call with "/" as its root and shared by all callers, who do not own it.
    static ProcSystemUsage usage;
    return usage;
}

}  // namespace wharfside::platform
