#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace wharfside {

// Enumerations stored by their raw text. Each enumeration specialises EnumTraits with its name and
// its cases in declaration order:
//   template <> struct EnumTraits<DockEdge> {
//       static constexpr std::string_view name = "DockEdge";
//       static constexpr std::pair<DockEdge, std::string_view> cases[] = {{DockEdge::left, "left"}, ...};
//   };
template <class E>
struct EnumTraits;

template <class E>
constexpr std::string_view toRaw(E value) {
    for (const auto& [candidate, raw] : EnumTraits<E>::cases)
        if (candidate == value) return raw;
    return {};
}

// Unknown text forms no value.
template <class E>
constexpr std::optional<E> fromRaw(std::string_view raw) {
    for (const auto& [candidate, text] : EnumTraits<E>::cases)
        if (text == raw) return candidate;
    return std::nullopt;
}

template <class E>
std::vector<E> allCases() {
    std::vector<E> values;
    for (const auto& entry : EnumTraits<E>::cases) values.push_back(entry.first);
    return values;
}

template <class E>
concept RawEnum = requires {
    EnumTraits<E>::cases;
};

}  // namespace wharfside
