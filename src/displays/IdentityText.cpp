/*
 * Strips ASCII white space from both ends of identity texts, so that absent, empty and blank input
 * all come out as no value.
 */
#include "IdentityText.h"

namespace wharfside {

namespace {
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::optional<std::string> trimmedIdentityText(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> trimmedIdentityText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The explicit view selects the other overload; a plain string could convert to either
    // parameter type.
    return trimmedIdentityText(std::string_view(*text));
}

}  // namespace wharfside
