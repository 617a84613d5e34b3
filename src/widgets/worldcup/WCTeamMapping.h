#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside {

// One compiled placeholder pattern: an ICU regular expression without options, searched anywhere in
// a text (ranges in UTF-16 code units). Safe to search from several threads at once.
class WCPlaceholderPattern {
  public:
    // Nothing when the pattern does not compile.
    static std::shared_ptr<const WCPlaceholderPattern> compile(std::string_view pattern);
    ~WCPlaceholderPattern();

    bool foundIn(std::string_view text) const;
    const std::string& pattern() const { return pattern_; }

  private:
    struct Compiled;
    WCPlaceholderPattern(std::string pattern, std::unique_ptr<Compiled> compiled);
    std::string pattern_;
    std::unique_ptr<Compiled> compiled_;
};

// Which schedule team texts name a real team, with their flag codes, and which stand for a side not
// yet decided. Read once from the resource "team-iso-mapping.json" and never changed; any fault of
// the resource gives the empty mapping, a pattern that does not compile only loses itself.
struct WCTeamMapping {
    std::map<std::string, std::string> nameToISO;
    std::vector<std::shared_ptr<const WCPlaceholderPattern>> placeholderRegexes;

    static constexpr const char* kResource = ":/worldcup/team-iso-mapping.json";

    // The program's own mapping.
    static WCTeamMapping fromResource(const char* resource = kResource);
    // The mapping a resource text gives.
    static WCTeamMapping fromJsonText(std::string_view text);
};

}  // namespace wharfside
