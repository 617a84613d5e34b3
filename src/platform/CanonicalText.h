#pragma once

#include <string>
#include <string_view>

namespace wharfside {

// Normalisation form C of UTF-8 text; ASCII text is returned as it is.
std::string canonicalText(std::string_view text);
// Equal under canonical equivalence: a precomposed letter equals its decomposed form.
bool canonicallyEqual(std::string_view lhs, std::string_view rhs);
// Whether every byte is ASCII, so the text is its own normal form.
bool isAsciiText(std::string_view text);

}  // namespace wharfside
