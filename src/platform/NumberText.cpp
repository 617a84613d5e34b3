/*
 * Converts between doubles and text with std::from_chars and std::to_chars, which ignore the
 * locale.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace wharfside {

std::optional<double> readNumber(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // Parsing stops at the first character that does not fit, so "12px" leaves `stop` short of
    // `end` and is refused; the finite check turns away "inf" and "nan", which from_chars accepts.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

std::string numberText(double value, int decimals) {
    if (!std::isfinite(value)) return numberText(value);
    // The largest double has 309 digits before the point; with sign and point that leaves 89
    // decimals, and a longer text falls back to the shortest form.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc()) return numberText(value);
    return {buffer, result.ptr};
}

}  // namespace wharfside
