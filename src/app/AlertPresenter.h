#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wharfside {

// A modal alert: a message, an explanation and its buttons in order (the first is the default).
struct Alert {
    enum class Style { informational, warning, critical };
    Style style = Style::informational;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;

    friend bool operator==(const Alert&, const Alert&) = default;
};

// Shows alerts and waits for the answer; tests answer them.
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    // The index of the chosen button.
    virtual std::size_t runModal(const Alert& alert) = 0;
};

// Qt's message box.
class MessageBoxAlertPresenter final : public AlertPresenter {
  public:
    std::size_t runModal(const Alert& alert) override;
};

}  // namespace wharfside
