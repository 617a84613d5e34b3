#pragma once

#include "platform/TimeEvents.h"

namespace wharfside::platform {

// Clock, time-zone, day and locale changes when a test says so.
class SimTimeEvents final : public TimeEvents {
  public:
    using TimeEvents::TimeEvents;

    void setClock() { emit clockChanged(); }
    // The zone the system is set to from now on, announced.
    void changeTimeZone(std::optional<std::string> zone = std::nullopt) {
        zone_ = std::move(zone);
        emit timeZoneChanged();
    }
    std::optional<std::string> systemZone() const override { return zone_; }
    void beginDay() { emit dayChanged(); }
    void changeLocale() { emit localeChanged(); }

  private:
    std::optional<std::string> zone_;
};

}  // namespace wharfside::platform
