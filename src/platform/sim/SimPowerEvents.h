#pragma once

#include "platform/PowerEvents.h"

namespace wharfside::platform {

// Sleep, wake and power-off when a test says so.
class SimPowerEvents final : public PowerEvents {
  public:
    using PowerEvents::PowerEvents;

    void sleep() { emit willSleep(); }
    void wake() { emit didWake(); }
    void powerOff() { emit willPowerOff(); }
};

}  // namespace wharfside::platform
