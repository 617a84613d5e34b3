#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "integrations/ParleyConsentRequest.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace wharfside {

class WharfsideParleyProviderService;

// What the consent window shows: which application asks for which access to the docks and which
// signing team proved it, with "Don’t Allow" and "Allow". It follows the service's question; while
// there is none it says the request is no longer active and "Allow" cannot be pressed.
//
// No key approves: "Allow" never takes the keyboard focus and answers no key, so a Return or a space
// typed for another window cannot give an application access. Escape, "Don’t Allow" and the
// window's close button refuse.
class ParleyConsentView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 380;

    // Follows the service's question.
    explicit ParleyConsentView(WharfsideParleyProviderService& service, QWidget* parent = nullptr);

    // Shows the question, or the inactive form for none.
    void setRequest(const std::optional<ParleyConsentRequest>& request);

    QLabel* titleLabel() const { return title_; }
    // The asking application's identifier, selectable; none while there is no question.
    QTextEdit* bundleField() const { return bundle_; }
    QLabel* introLabel() const { return intro_; }
    const std::vector<QLabel*>& scopeLabels() const { return scopes_; }
    QLabel* teamLabel() const { return team_; }
    QLabel* inactiveLabel() const { return inactive_; }
    QPushButton* denyButton() const { return deny_; }
    QPushButton* allowButton() const { return allow_; }

  private:
    QPointer<WharfsideParleyProviderService> service_;
    // The question on screen.
    std::optional<Uuid> shown_;
    QLabel* title_ = nullptr;
    QWidget* request_ = nullptr;
    QTextEdit* bundle_ = nullptr;
    QLabel* intro_ = nullptr;
    std::vector<QLabel*> scopes_;
    QLabel* team_ = nullptr;
    QLabel* inactive_ = nullptr;
    QPushButton* deny_ = nullptr;
    QPushButton* allow_ = nullptr;
};

}  // namespace wharfside
