#pragma once

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace wharfside {

// The strip across the top of the management window that says the program lacks the Accessibility
// permission: it explains on request what the permission is for, offers to grant it and lets the user
// close the reminder for now or for good. It keeps only its two open/closed states; the host decides
// when it is shown and what the callbacks do.
class AccessibilityPermissionBanner : public QWidget {
    Q_OBJECT

  public:
    // `onClose(true)` asks never to show the reminder again, `onClose(false)` only closes it.
    AccessibilityPermissionBanner(std::function<void()> onGrantAccessibility,
                                  std::function<void(bool)> onClose, QWidget* parent = nullptr);
    ~AccessibilityPermissionBanner() override;

    bool showMoreInformation() const { return showMoreInformation_; }
    bool showDismissOptions() const { return showDismissOptions_; }

    QPushButton* moreInformationButton() const { return moreInformation_; }
    QPushButton* grantButton() const { return grant_; }
    QPushButton* closeButton() const { return close_; }
    QWidget* informationBlock() const { return information_; }
    // The popover that hangs from the close button; shown while `showDismissOptions()`.
    QFrame* dismissPopover() const { return popover_; }
    QPushButton* popoverCloseButton() const { return popoverClose_; }
    QPushButton* popoverDontShowAgainButton() const { return popoverDontShowAgain_; }

    void toggleMoreInformation();
    void showDismissPopover();
    // Closes the popover, then tells the host.
    void dismiss(bool permanently);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QFrame* makePopover();

    std::function<void()> onGrantAccessibility_;
    std::function<void(bool)> onClose_;
    bool showMoreInformation_ = false;
    bool showDismissOptions_ = false;
    QPushButton* moreInformation_;
    QWidget* information_;
    QPushButton* grant_;
    QPushButton* close_;
    QFrame* popover_;
    QPushButton* popoverClose_ = nullptr;
    QPushButton* popoverDontShowAgain_ = nullptr;
};

}  // namespace wharfside
