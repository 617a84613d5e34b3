#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/settings/AppVersionText.h"

class QLabel;
class QPushButton;

namespace wharfside {

class AppSettings;
class SymbolView;

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

// The About window's body: the logo, the name, the version and whether the program may read and
// move other applications' windows, with the way to ask for it and to bring back the management
// window's reminder about it. The trust is read when the view comes on screen and once more a
// moment after asking; it is not polled.
class AboutView : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kRecheckDelay = 0.8;

    struct Collaborators {
        AppSettings& settings;
        platform::AccessibilityManager& accessibility;
        platform::Scheduler& scheduler;
        std::optional<VersionEntries> version;
        // Closes the window that holds the view.
        std::function<void()> closeWindow;
    };

    explicit AboutView(Collaborators collaborators, QWidget* parent = nullptr);
    ~AboutView() override;

    static constexpr const char* kAppName = "Wharfside";

    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    void refreshAccessibilityStatus();
    void requestAccessibilityPermission();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    Collaborators c_;
    bool hasAccessibilityPermission_;
    SymbolView* symbol_;
    QLabel* message_;
    QPushButton* showReminder_;
    QPushButton* grant_;
    std::shared_ptr<AboutView*> self_ = std::make_shared<AboutView*>(this);
};

}  // namespace wharfside
