#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace wharfside {

// A warning card about a missing permission with up to three buttons below it: the prominent one
// always, the second and the "check again" one only when both their title and action are given.
class PermissionPromptView : public QWidget {
    Q_OBJECT

  public:
    struct Fields {
        QString icon;
        QString title;
        QString message;
        QString primaryTitle;
        std::optional<QString> secondaryTitle;
        std::optional<QString> checkAgainTitle;
        std::function<void()> onPrimary;
        std::function<void()> onSecondary;
        std::function<void()> onCheckAgain;
    };

    explicit PermissionPromptView(Fields fields, QWidget* parent = nullptr);

    // In their order; null for a button not shown.
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* secondaryButton() const { return secondary_; }
    QPushButton* checkAgainButton() const { return checkAgain_; }

  private:
    QPushButton* primary_;
    QPushButton* secondary_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
};

}  // namespace wharfside
