#pragma once

#include <string>
#include <vector>

namespace wharfside {

// A modal alert: a message, an explanation and its buttons in order (the first is the default).
struct Alert {
    enum class Style { warning, informational, critical };
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;
    Style style = Style::warning;

    friend bool operator==(const Alert&, const Alert&) = default;
};

// Shows alerts and waits for the answer; tests answer them.
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    // The index of the chosen button; -1 when the alert was closed without one.
    virtual int runModal(const Alert& alert) = 0;
};

// Qt's message box.
class MessageBoxAlertPresenter final : public AlertPresenter {
  public:
    int runModal(const Alert& alert) override;
};

}  // namespace wharfside
