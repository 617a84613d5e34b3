#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/worldcup/OFFile.h"
#include "widgets/worldcup/WCMatch.h"
#include "widgets/worldcup/WCTeamMapping.h"

namespace wharfside {

// Turns the schedule file's records into matches sorted by kickoff (a stable sort: equal kickoffs
// keep their file order). A record whose kickoff cannot be told is left out silently. Holds nothing
// but the mapping, so one normaliser serves every thread.
class WCNormalizer {
  public:
    explicit WCNormalizer(WCTeamMapping mapping) : mapping_(std::move(mapping)) {}

    const WCTeamMapping& mapping() const { return mapping_; }

    std::vector<WCMatch> normalize(const std::vector<OFMatch>& records) const;
    std::optional<WCMatch> makeMatch(const OFMatch& record) const;
    // The team a schedule text names: trimmed, a placeholder when a pattern finds it, else with the
    // code the mapping has for it.
    WCTeam team(std::string_view text) const;

    // The instant of a local date ("2026-06-11", year-month-day) and time ("13:00 UTC-6"; none: 00:00
    // UTC). Values go to the Gregorian calendar as they are (a month 13 is the next January); a date
    // that is not three numbers, a number no calendar field can hold, or an offset of more than 18
    // hours gives nothing. A clock time or offset that cannot be read counts as 0.
    static std::optional<Date> parseKickoff(std::string_view date, const std::optional<std::string>& time);
    // Seconds east of UTC of "UTC", "UTC-6", "UTC+5:30"; nothing for a text not of that form. An
    // offset too large to count in seconds is given as the largest number of its sign, which no
    // time zone accepts.
    static std::optional<std::int64_t> parseUTCOffset(std::string_view text);
    // The group's letter wins; else the first knock-out keyword the lower-cased round label
    // contains; else `Other` with the label as it came.
    static WCStage parseStage(std::string_view round, const std::optional<std::string>& group);
    // "Group A", "group a" and "A" give "A"; a last blank-separated piece that is not one character
    // with an ASCII letter first, once upper-cased, gives nothing.
    static std::optional<std::string> groupLetter(std::string_view group);

    // The longest a time zone may lie from UTC, in seconds.
    static constexpr std::int64_t kLargestOffset = 18 * 3600;

  private:
    WCTeamMapping mapping_;
};

}  // namespace wharfside
