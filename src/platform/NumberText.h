#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// Numbers as files, wire texts, logs and command lines spell them: a "." before the fraction and
// no grouping, whatever the user's locale says (the C library's number functions follow it, so
// under a comma locale "0.5" reads as 0). Texts for the user's eyes are QLocale's business.

// The finite number the whole text spells in decimal ("12", "-0.25", "1e-3"); nothing for an empty
// text, other characters, "inf" or "nan", or a value beyond a double.
std::optional<double> readNumber(std::string_view text);

// The shortest text that reads back as the same number ("0.5", "3", "1e+30"); "nan", "inf" and
// "-inf" for the others.
std::string numberText(double value);

// The number with exactly `decimals` digits after the point ("2.50" for 2.5 with 2).
std::string numberText(double value, int decimals);

}  // namespace wharfside
