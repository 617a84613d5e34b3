#pragma once

#include <cstdint>
#include <string>

namespace wharfside {

// What an application's badge shows: a count, a plain dot or a short text.
struct BadgeValue {
    enum class Kind { count, dot, text };
    Kind kind = Kind::dot;
    std::int64_t count = 0;
    std::string text;

    static BadgeValue ofCount(std::int64_t n) { return {Kind::count, n, {}}; }
    static BadgeValue ofText(std::string t) { return {Kind::text, 0, std::move(t)}; }
    static BadgeValue dot() { return {}; }

    // The text drawn in the badge; empty for a dot.
    std::string label() const {
        switch (kind) {
            case Kind::count:
                return std::to_string(count);
            case Kind::text:
                return text;
            case Kind::dot:
                return {};
        }
        return {};
    }

    friend bool operator==(const BadgeValue&, const BadgeValue&) = default;
};

}  // namespace wharfside
