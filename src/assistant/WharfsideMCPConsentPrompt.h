#pragma once

#include <QDialog>
#include <string>

#include "bridge/MCPConsentCoordinator.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wharfside {

// The window "Wharfside AI Request" that asks the user about one assistant request: what the
// assistant asked for and with which arguments, and the answers "Cancel" (the default, also on
// Return and Escape), "Allow Once" and "Allow for This Session". It has no close, minimise or resize
// control, stays above other windows and does not block: it ends through its buttons, or through
// `done(0)` when the request was settled elsewhere, and reports the response code through
// `finished(int)`. Requests waiting behind it are counted in its corner ("1 of 3").
class WharfsideMCPConsentPrompt : public QDialog {
    Q_OBJECT

  public:
    // The response codes of the three buttons, in the order they are offered; 0 when dismissed.
    static constexpr int kCancel = 1000;
    static constexpr int kAllowOnce = 1001;
    static constexpr int kAllowForSession = 1002;
    static constexpr int kDismissed = 0;
    static constexpr std::size_t kMaxArgumentCharacters = 1600;
    static constexpr int kContentWidth = 440;
    static constexpr int kContentHeight = 100;
    static constexpr const char* kTitle = "Wharfside AI Request";
    static constexpr const char* kMessage = "Allow this AI request?";

    explicit WharfsideMCPConsentPrompt(const bridge::MCPConsentRequest& request, QWidget* parent = nullptr);

    // What the request reads as: the tool without its "wharfside_" prefix, the arguments as compact
    // JSON (past 1600 characters cut, with how many more there were) and what a session approval means.
    static std::string informativeText(const bridge::MCPConsentRequest& request);
    // The decision a response code stands for.
    static bridge::MCPConsentDecision decision(int response);

    QString informativeTextShown() const;
    // How many requests wait, this one included; the count shows from two on.
    void setPendingCount(std::size_t count);
    QString pendingCountShown() const;
    QPushButton* button(int response) const;

    // Centred on the primary screen, shown, raised and given the focus.
    void present();
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPlainTextEdit* informative_ = nullptr;
    QLabel* pending_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* allowOnce_ = nullptr;
    QPushButton* allowForSession_ = nullptr;
};

}  // namespace wharfside
