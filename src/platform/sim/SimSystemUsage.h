#pragma once

#include "platform/SystemUsage.h"

namespace wharfside::platform::sim {

// Readings a test sets; each read gives what is set now and counts itself.
class SimSystemUsage final : public SystemUsage {
  public:
    std::optional<CPUTicks> cpuTicks;
    std::optional<MemoryUsage> memory;
    std::optional<double> gpu;
    std::optional<PowerSourceDescription> battery;
    int reads = 0;

    std::optional<CPUTicks> readCPUTicks() override { return ++reads, cpuTicks; }
    std::optional<MemoryUsage> readMemoryUsage() override { return ++reads, memory; }
    std::optional<double> readGPUUtilization() override { return ++reads, gpu; }
    std::optional<PowerSourceDescription> readInternalBattery() override { return ++reads, battery; }
};

}  // namespace wharfside::platform::sim
