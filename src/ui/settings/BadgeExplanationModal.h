#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace wharfside {

class NotificationSettings;

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

// What notification badges do, why they need Accessibility and what happens to the user's data,
// with "Cancel" (Escape) and "Enable Feature" (Return). The handlers below are what the
// Notifications page passes as its two actions.
class BadgeExplanationModal : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kFinishDelay = 1.0;

    struct Services {
        NotificationSettings& settings;
        platform::AccessibilityManager& accessibility;
        platform::Scheduler& scheduler;
        // Shows "Permission Required" modally; true when it ended with "Check Window Access".
        std::function<bool()> runPermissionRequiredAlert;
    };

    BadgeExplanationModal(std::function<void()> onEnable, std::function<void()> onCancel, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* enableButton() const { return enable_; }

    // Logs, closes the window, opts the user in, asks for Accessibility and checks again 1.0 s later.
    static void handleEnable(QWidget* window, const Services& services, std::function<void()> onPermissionGranted);
    static void finishEnable(const Services& services, std::function<void()> onPermissionGranted);
    static void showPermissionRequiredAlert(const Services& services);
    // Closes the window, then runs the completion; stores and logs nothing.
    static void handleCancel(QWidget* window, std::function<void()> completion);

    // The alert's seven lines.
    static QString permissionRequiredText();
    // The modal "Permission Required" alert of the desktop.
    static bool runPermissionRequiredAlert(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* cancel_;
    QPushButton* enable_;
};

}  // namespace wharfside
