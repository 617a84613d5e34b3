#pragma once

#include "platform/TimeEvents.h"

namespace wharfside::platform {

// Clock, time-zone, day and locale changes when a test says so.
class SimTimeEvents final : public TimeEvents {
  public:
    using TimeEvents::TimeEvents;

    void setClock() { emit clockChanged(); }
    void changeTimeZone() { emit timeZoneChanged(); }
    void beginDay() { emit dayChanged(); }
    void changeLocale() { emit localeChanged(); }
};

}  // namespace wharfside::platform
