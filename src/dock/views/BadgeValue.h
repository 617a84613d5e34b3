#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// What an application's badge shows: a count, a plain dot or a short text.
struct BadgeValue {
    // In this order: the hash feeds the position of the kind before the payload.
    enum class Kind { count, dot, text };
    Kind kind = Kind::dot;
    std::int64_t count = 0;
    std::string text;

    static BadgeValue ofCount(std::int64_t n) { return {Kind::count, n, {}}; }
    static BadgeValue ofText(std::string t) { return {Kind::text, 0, std::move(t)}; }
    static BadgeValue dot() { return {}; }

    // A label as applications write it, trimmed: a bullet alone ("●", "•", "◉") is a dot, a
    // decimal whole number (an optional sign, ASCII digits, within 64 bits) a count, anything else
    // (the empty text included) a text.
    static BadgeValue parse(std::string_view label);

    // A count's number, 1 for a dot, and for a text the number its digits make in order ("3 new"
    // gives 3); none for a text without digits or whose digits make no 64-bit decimal number.
    std::optional<std::int64_t> numericCount() const;

    // The text drawn in the badge, unchanged: a count in decimal, a text as it is, a dot "●".
    std::string label() const {
        switch (kind) {
            case Kind::count:
                return std::to_string(count);
            case Kind::text:
                return text;
            case Kind::dot:
                return "\u25CF";
        }
        return {};
    }

    // A dot's and a text's count, like a count's text, take no part in the value.
    friend bool operator==(const BadgeValue& a, const BadgeValue& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::count:
                return a.count == b.count;
            case Kind::text:
                return a.text == b.text;
            case Kind::dot:
                return true;
        }
        return true;
    }
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::BadgeValue> {
    std::size_t operator()(const wharfside::BadgeValue& value) const noexcept {
        std::size_t seed = std::hash<int>{}(static_cast<int>(value.kind));
        const auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        switch (value.kind) {
            case wharfside::BadgeValue::Kind::count:
                mix(std::hash<std::int64_t>{}(value.count));
                break;
            case wharfside::BadgeValue::Kind::text:
                mix(std::hash<std::string>{}(value.text));
                break;
            case wharfside::BadgeValue::Kind::dot:
                break;
        }
        return seed;
    }
};
