#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/DockOptions.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

// What the clock shows at one instant, piece by piece, as its face lays them out.
struct ClockTexts {
    std::string hours;    // "--" when the zone gave none
    std::string minutes;  // "--" likewise
    // ":" and two digits on a horizontal clock that shows seconds; empty otherwise.
    std::string seconds;
    // " PM" on a horizontal clock, "PM" on a vertical one (its own row); empty on a 24-hour clock.
    std::string period;
    // The weekday and the date joined with ", "; empty hides the line. Always empty vertically.
    std::string dateLine;
    // The zone's short name ("EDT", "GMT+5:45"); empty hides the zone line.
    std::string zoneLabel;
    // " (+3h)": how far the zone is from the system's; empty when that is nothing or unknown.
    std::string zoneOffset;

    // The time row as one text, as a horizontal clock shows it.
    std::string timeLine() const { return hours + ":" + minutes + seconds + period; }
    std::string zoneLine() const { return zoneLabel + zoneOffset; }
    friend bool operator==(const ClockTexts&, const ClockTexts&) = default;
};

// Formats a clock's time, date, weekday and zone in its configured zone, in US English, once the
// configuration's layout preset has decided what shows. A zone the time-zone database does not know
// is read as the system's, and then has no offset. Built once per configuration. Main thread.
class ClockFormatter {
  public:
    // `systemZone`: the zone taken as the system's; none for the one the machine is set to.
    explicit ClockFormatter(const ClockConfiguration& configuration,
                            std::optional<std::string> systemZone = std::nullopt);
    ~ClockFormatter();
    ClockFormatter(ClockFormatter&&) noexcept;
    ClockFormatter& operator=(ClockFormatter&&) noexcept;

    ClockTexts texts(double unixMilliseconds, DockOrientation orientation) const;

    // Whether what shows changes every second (seconds on a horizontal clock) or every minute.
    bool ticksEverySecond(DockOrientation orientation) const;
    // Milliseconds from the instant to the next one at which the shown text can change.
    static std::int64_t millisecondsToNextChange(double unixMilliseconds, bool everySecond);

  private:
    struct Formatters;
    ClockConfiguration configuration_;
    ClockVisibleComponents visible_;
    std::unique_ptr<Formatters> formatters_;
};

}  // namespace wharfside
