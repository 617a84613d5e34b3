#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace wharfside::platform {

// Cumulative processor ticks of all processors, as the kernel counts them.
struct CPUTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
    friend bool operator==(const CPUTicks&, const CPUTicks&) = default;
};

struct MemoryUsage {
    std::uint64_t usedBytes = 0;
    std::uint64_t totalBytes = 0;
};

// One power source described by named values: "Type", "Current Capacity", "Max Capacity" (integers),
// "Is Charging" (a boolean), "Power Source State" ("AC Power" or "Battery Power"), "Time to Empty"
// and "Time to Full Charge" (minutes). A key is missing when the source does not tell.
using PowerSourceDescription = std::map<std::string, std::variant<std::string, long long, bool>>;

// The machine's load, memory, graphics load and battery, read on demand. Each read is one look at
// the system; none when it cannot be read.
class SystemUsage {
  public:
    virtual ~SystemUsage() = default;
    virtual std::optional<CPUTicks> readCPUTicks() = 0;
    virtual std::optional<MemoryUsage> readMemoryUsage() = 0;
    // The busiest graphics processor's load, 0 to 1; none without statistics.
    virtual std::optional<double> readGPUUtilization() = 0;
    // The internal battery ("Type" "InternalBattery"); none without one.
    virtual std::optional<PowerSourceDescription> readInternalBattery() = 0;

    // The running system's.
    static SystemUsage& system();
};

}  // namespace wharfside::platform
