#pragma once

#include <QString>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace wharfside {

// Whether a list of window numbers holds the number; no number is in any list.
inline bool holdsWindowNumber(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

inline bool holdsWindowNumber(const std::vector<int>& numbers, std::optional<int> number) {
    return number && holdsWindowNumber(numbers, *number);
}

// Whether either text holds the other, whatever the case: how a window's title or an application's
// name is matched with another.
inline bool containsEitherWay(const std::string& a, const std::string& b) {
    const QString first = QString::fromStdString(a), second = QString::fromStdString(b);
    return first.contains(second, Qt::CaseInsensitive) || second.contains(first, Qt::CaseInsensitive);
}

}  // namespace wharfside
