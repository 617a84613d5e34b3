/*
 * Turns the failures of one action into a single alert text and shows such alerts one after
 * another. Names and reasons are shortened separately, then joined under the title. The queue and
 * its flag are static, so every caller shares them, whichever presenter it passes.
 */
#include "dock/views/FailureAlert.h"

#include <algorithm>
#include <deque>
#include <map>
#include <system_error>

#include "platform/VisibleName.h"

namespace wharfside {

std::string failureReason(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // The code's message leaves out the context that what() may add, such as the paths in a
        // filesystem error.
        const std::string words = system->code().message();
        if (!words.empty()) return words;
    }
    return error.what();
}

// Seven failures give five quoted names and " and 2 more"; an empty list gives an empty text.
std::string failedItemNames(const std::vector<ItemFailure>& failures) {
    std::string text;
    const std::size_t named = std::min(failures.size(), kFailureAlertNames);
    for (std::size_t i = 0; i < named; ++i) text += (i ? ", '" : "'") + visibleName(failures[i].name) + "'";
    if (failures.size() > named) text += " and " + std::to_string(failures.size() - named) + " more";
    return text;
}

std::string failureReasonLines(const std::vector<ItemFailure>& failures) {
    // Of equal counts the first met.
    std::vector<std::pair<std::string, std::size_t>> reasons;
    std::map<std::string, std::size_t> position;
    for (const ItemFailure& failure : failures) {
        // The size before the append is the index the new reason will get, so the map and the
        // vector stay in step. The sort below makes these indexes stale, so the map must not be
        // used after it.
        const auto [at, added] = position.try_emplace(failure.reason, reasons.size());
        if (added) reasons.emplace_back(failure.reason, 0);
        ++reasons[at->second].second;
    }
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    const std::size_t told = std::min(reasons.size(), kFailureAlertReasons);
    for (std::size_t i = 0; i < told; ++i) text += (i ? "\n" : "") + visibleName(reasons[i].first);
    if (reasons.size() > told) {
        const std::size_t others = reasons.size() - told;
        text += "\nand " + std::to_string(others) + (others == 1 ? " other reason" : " other reasons");
    }
    return text;
}

DockAlert failureAlert(const std::string& title, const std::string& couldNot,
                       const std::vector<ItemFailure>& failures) {
    std::string text = failures.size() == 1 ? failedItemNames(failures) + " " + couldNot + "."
                                            : std::to_string(failures.size()) + " items " + couldNot + ": " +
                                                  failedItemNames(failures) + ".";
    // Reasons that are all empty yield no text, and the blank line before them is then left out.
    if (const std::string reasons = failureReasonLines(failures); !reasons.empty()) text += "\n\n" + reasons;
    return {title, text, {"OK"}, DockAlert::Style::warning, 0, 0};
}

void presentActionAlert(DockAlertPresenter& alerts, DockAlert alert) {
    static std::deque<std::pair<DockAlertPresenter*, DockAlert>> waiting;
    static bool showing = false;
    waiting.emplace_back(&alerts, std::move(alert));
    // A call made from within a running alert returns here at once, before its own alert has been
    // shown; the outer loop picks it up. Its presenter must therefore stay alive until then.
    if (showing) return;
    showing = true;
    while (!waiting.empty()) {
        auto [presenter, next] = std::move(waiting.front());
        // Taken off the queue before the modal loop runs, since calls during that loop append to
        // the same queue.
        waiting.pop_front();
        presenter->runModal(next);
    }
    showing = false;
}

}  // namespace wharfside
