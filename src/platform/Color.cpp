#include "Color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include "platform/AsciiCase.h"

namespace wharfside {

namespace {

// Components outside 0...1 (or not numbers) are brought into range so the text keeps its nine characters.
int componentByte(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::round(std::clamp(value, 0.0, 1.0) * 255.0));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Color::hexString() const {
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", componentByte(red), componentByte(green),
                       componentByte(blue), componentByte(alpha));
}

std::optional<Color> Color::fromHexString(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string digits = asciiUppercased(text);
    if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;

    std::size_t pos = 0;
    if (digits.size() > 2 && digits[0] == '0' && digits[1] == 'X') pos = 2;
    std::uint64_t number = 0;
    for (; pos < digits.size(); ++pos) {
        const int d = hexDigit(digits[pos]);
        if (d < 0) break;
        number = number * 16 + static_cast<std::uint64_t>(d);
    }
    auto byte = [&](int shift) { return static_cast<double>((number >> shift) & 0xFF) / 255.0; };
    if (digits.size() == 6) return Color{byte(16), byte(8), byte(0), 1.0};
    return Color{byte(24), byte(16), byte(8), byte(0)};
}

std::optional<Color> Color::systemColor(std::string_view name) {
    struct Entry {
        std::string_view name;
        int r, g, b;
    };
    static constexpr Entry kColors[] = {
        {"blue", 0, 122, 255},   {"green", 40, 205, 65},   {"red", 255, 59, 48},  {"orange", 255, 149, 0},
        {"yellow", 255, 204, 0}, {"purple", 175, 82, 222}, {"pink", 255, 45, 85}, {"brown", 162, 132, 94},
        {"gray", 142, 142, 147}, {"cyan", 85, 190, 240},
    };
    for (const auto& entry : kColors)
        if (entry.name == name) return Color{entry.r / 255.0, entry.g / 255.0, entry.b / 255.0, 1.0};
    return std::nullopt;
}

}  // namespace wharfside
