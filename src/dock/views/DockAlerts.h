#pragma once

#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wharfside {

// A modal question or message of the docks.
struct DockAlert {
    enum class Style { warning, informational, critical };
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;
    Style style = Style::warning;
    // The button Escape chooses; none when out of range.
    int cancelButton = -1;
    // The button Return chooses; none when out of range.
    int defaultButton = 0;

    // A question whose first button destroys or replaces something: its last button, "Cancel",
    // is what Return and Escape choose, so that no key press alone can destroy.
    static DockAlert destructive(std::string message, std::string informativeText,
                                 std::vector<std::string> actions);

    friend bool operator==(const DockAlert&, const DockAlert&) = default;
};

// Shows the docks' alerts and file choosers and waits for the answer. The application installs
// the Qt one; tests install one that answers from a script. Main thread.
class DockAlertPresenter {
  public:
    virtual ~DockAlertPresenter() = default;
    // The index of the chosen button; -1 when the alert was closed without one.
    virtual int runModal(const DockAlert& alert) = 0;
    // Shows the alert without holding the rest of the program: the docks, the other windows and
    // the status icon answer while it is up. `answered` gets the chosen button's index (-1 when
    // closed without one) once the user chose. Here: waits as `runModal` does.
    virtual void present(const DockAlert& alert, std::function<void(int)> answered) {
        answered(runModal(alert));
    }
    // Takes down, unanswered, the alerts still up by `present` with this message. Here: none is up
    // once `present` returns.
    virtual void withdraw(const std::string& message) { (void)message; }
    // One file or folder; none when cancelled.
    virtual std::optional<std::string> chooseLocation(const std::string& title,
                                                      const std::string& prompt) = 0;
    // Any number of applications, files and folders; empty when cancelled.
    virtual std::vector<std::string> chooseItems(const std::string& title) = 0;
};

// Message boxes and file dialogs of Qt Widgets, in front of other windows.
class QtDockAlertPresenter final : public DockAlertPresenter {
  public:
    QtDockAlertPresenter() = default;
    // Alerts still up go with it, unanswered.
    ~QtDockAlertPresenter() override;
    QtDockAlertPresenter(const QtDockAlertPresenter&) = delete;
    QtDockAlertPresenter& operator=(const QtDockAlertPresenter&) = delete;
    int runModal(const DockAlert& alert) override;
    void present(const DockAlert& alert, std::function<void(int)> answered) override;
    void withdraw(const std::string& message) override;
    std::optional<std::string> chooseLocation(const std::string& title, const std::string& prompt) override;
    std::vector<std::string> chooseItems(const std::string& title) override;

  private:
    std::vector<QPointer<QMessageBox>> presented_;
};

}  // namespace wharfside
