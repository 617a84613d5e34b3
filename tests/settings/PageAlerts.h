#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/DockAlerts.h"

namespace wharfside::testing {

// Answers alerts from a script (-1 when it runs out) and notes the page's state at each one.
struct PageAlerts final : DockAlertPresenter {
    std::deque<int> answers;
    std::vector<DockAlert> shown;
    std::function<void()> onAlert;
    int runModal(const DockAlert& alert) override {
        shown.push_back(alert);
        if (onAlert) onAlert();
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> chooseLocation(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> chooseItems(const std::string&) override { return {}; }
};

}  // namespace wharfside::testing
