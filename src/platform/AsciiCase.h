#pragma once

#include <string>
#include <string_view>

namespace wharfside {

// The program's one case folding for what it compares or builds from machine text: keys, names of
// files, settings and headers, identifiers, codes, connector names. Only the ASCII letters fold,
// whatever the session's language: the C library's folding follows the locale Qt sets at start, and
// under a Turkish one "I" and "i" do not fold at all. Text a person reads folds with QLocale instead.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string asciiLowercased(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = asciiLower(c);
    return folded;
}
inline std::string asciiUppercased(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = asciiUpper(c);
    return folded;
}

// Equal when the ASCII letters are folded.
constexpr bool asciiCaseEqual(std::string_view lhs, std::string_view rhs) {
    if (lhs.size() != rhs.size()) return false;
    for (std::size_t i = 0; i < lhs.size(); ++i)
        if (asciiLower(lhs[i]) != asciiLower(rhs[i])) return false;
    return true;
}

}  // namespace wharfside
