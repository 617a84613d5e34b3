#pragma once

#include "platform/DisplayReconfigurations.h"

namespace wharfside::platform {

// Display change reports when a test says so.
class SimDisplayReconfigurations final : public DisplayReconfigurations {
  public:
    using DisplayReconfigurations::DisplayReconfigurations;

    void report(std::uint32_t display, std::uint32_t flags) { emit displayReconfigured(display, flags); }
};

}  // namespace wharfside::platform
