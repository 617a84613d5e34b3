#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside {

// The open-data schedule document as it is read, never written. Keys are matched exactly, unknown
// keys are ignored at every level and null counts as absent.
struct OFGoal {
    std::string name;
    std::optional<std::string> minute;
};

struct OFScore {
    std::optional<std::vector<std::int64_t>> ft;
    std::optional<std::vector<std::int64_t>> ht;
};

struct OFMatch {
    std::string round;
    std::optional<std::int64_t> num;
    std::string date;
    std::optional<std::string> time;
    std::string team1;
    std::string team2;
    std::optional<std::string> group;
    std::optional<std::string> ground;
    std::optional<OFScore> score;
    std::optional<std::vector<OFGoal>> goals1;
    std::optional<std::vector<OFGoal>> goals2;
};

struct OFFile {
    std::optional<std::string> name;
    // The records that read whole, in document order; a record that does not is left out silently.
    std::vector<OFMatch> matches;

    // Throws DecodeError when the text is no JSON object, "matches" is no array or "name" is
    // present and no text.
    static OFFile decode(std::string_view text);
};

}  // namespace wharfside
