#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace wharfside {

// Whether a list of window numbers holds the number; no number is in any list.
inline bool holdsWindowNumber(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

inline bool holdsWindowNumber(const std::vector<int>& numbers, std::optional<int> number) {
    return number && holdsWindowNumber(numbers, *number);
}

}  // namespace wharfside
