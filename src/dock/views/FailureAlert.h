#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "dock/views/DockAlerts.h"

namespace wharfside {

// One item an action could not do and why: the item's name as it came (escaped when shown) and the
// reason without the item's path ("Permission denied").
struct ItemFailure {
    std::string name;
    std::string reason;

    friend bool operator==(const ItemFailure&, const ItemFailure&) = default;
};

// The reason of a failure as a line of an alert: a system error's own words ("No space left on
// device"), any other error's description.
std::string failureReason(const std::exception& error);

// The first few names in quotes, through `visibleName`, with how many more: "'a.txt', 'b.txt' and 3
// more".
std::string failedItemNames(const std::vector<ItemFailure>& failures);
// Each reason once, the most frequent first, one a line, through `visibleName`; after the first few,
// how many others.
std::string failureReasonLines(const std::vector<ItemFailure>& failures);

// The one alert of an action (a drop, a paste, a move, an emptying) that failed for some of its items,
// however many: under `title`, how many items `couldNot` ("could not be moved to the trash"), the first
// few names in quotes, and each reason once, the most frequent first. Names and reasons show through
// `visibleName`. One "OK" button.
DockAlert failureAlert(const std::string& title, const std::string& couldNot,
                       const std::vector<ItemFailure>& failures);

// Shows an action's alert after the one up now, never inside it: an alert runs a loop of its own, in
// which the next action's alert would open over it. Those that come meanwhile wait and follow one by
// one once it closes. Main thread.
void presentActionAlert(DockAlertPresenter& alerts, DockAlert alert);

inline constexpr std::size_t kFailureAlertNames = 5;
inline constexpr std::size_t kFailureAlertReasons = 4;

}  // namespace wharfside
