#pragma once

#include <filesystem>

#include "platform/SystemUsage.h"

namespace wharfside::platform {

// The kernel's own reports under a root folder ("/" on the running system): the first "cpu" line of
// proc/stat, MemTotal and MemAvailable of proc/meminfo, the "gpu_busy_percent" of each
// sys/class/drm/card*/device, and the batteries and mains supplies of sys/class/power_supply.
class ProcSystemUsage final : public SystemUsage {
  public:
    explicit ProcSystemUsage(std::filesystem::path root = "/") : root_(std::move(root)) {}

    std::optional<CPUTicks> readCPUTicks() override;
    std::optional<MemoryUsage> readMemoryUsage() override;
    std::optional<double> readGPUUtilization() override;
    std::optional<PowerSourceDescription> readInternalBattery() override;

  private:
    std::filesystem::path root_;
};

}  // namespace wharfside::platform
