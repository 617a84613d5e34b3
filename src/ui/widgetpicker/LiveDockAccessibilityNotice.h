#pragma once

#include <QWidget>

namespace wharfside::platform {
class AccessibilityManager;
class Scheduler;
}  // namespace wharfside::platform

namespace wharfside {

// Says whether the program may read other windows, which the Live Dock widget needs to show the
// dock's exact order, explains why and offers to ask. Green once granted, orange while not; it reads
// the state when it appears and 0.5 s after each press of its button, never polling. Main thread.
class LiveDockAccessibilityNotice : public QWidget {
    Q_OBJECT
  public:
    // Without an accessibility service the permission counts as missing.
    LiveDockAccessibilityNotice(bool isCompact, bool showOpenSettingsButton, bool showAuthorizedState,
                                platform::AccessibilityManager* accessibility, platform::Scheduler& scheduler,
                                QWidget* parent = nullptr);

    bool hasAccessibility() const { return hasAccessibility_; }
    // Whether the panel shows anything: not once granted when the granted state is not to be shown.
    bool isShown() const { return !(hasAccessibility_ && !showAuthorizedState_); }

    void refreshAccessibilityState();
    // Asks with the desktop's prompt, then reads the state again 0.5 s later.
    void requestAccessibilityPermission();

    static constexpr double kRecheckDelay = 0.5;

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void rebuild();
    void fillContent();

    bool isCompact_;
    bool showOpenSettingsButton_;
    bool showAuthorizedState_;
    bool hasAccessibility_ = false;
    platform::AccessibilityManager* accessibility_;
    platform::Scheduler& scheduler_;
    QWidget* content_ = nullptr;
};

}  // namespace wharfside
