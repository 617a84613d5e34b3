#pragma once

#include <vector>

#include "model/SettingsOptions.h"
#include "ui/settings/SettingsPage.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace wharfside {

class AppSettings;
class FolderOpenerAppPicker;
class PermissionPromptView;
class SettingsSwitch;

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

// The Behavior page: what a click on a running application does, which application opens folders,
// edge snapping and dock space reservation. The two choices that need Accessibility show a prompt
// while it is missing; the trust is read when the page comes on screen, when either choice changes,
// on "Check Again", and once 0.8 s after a request. It is never polled.
class BehaviorSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    static constexpr double kRecheckDelay = 0.8;

    BehaviorSettingsView(AppSettings& settings, platform::AccessibilityManager& accessibility,
                         platform::Scheduler& scheduler, bool isAccessibilityEnabled,
                         std::vector<LeftClickBehavior> visibleLeftClickBehaviors, QWidget* parent = nullptr);

    bool isAccessibilityEnabled() const { return isAccessibilityEnabled_; }
    void refreshAccessibilityStatus();
    void requestAccessibilityPermission();

    // The segment of a behaviour, or null when it is not offered.
    QAbstractButton* leftClickSegment(LeftClickBehavior behavior) const;
    FolderOpenerAppPicker* folderOpener() const { return folderOpener_; }
    QLabel* folderOpenerName() const;
    QLabel* folderOpenerCaption() const;
    SettingsSwitch* snappingSwitch() const { return snapping_; }
    SettingsSwitch* reserveSwitch() const { return reserve_; }
    SettingsSwitch* activeOnDragSwitch() const { return activeOnDrag_; }
    PermissionPromptView* clickPrompt() const { return clickPrompt_; }
    PermissionPromptView* dockSpacePrompt() const { return dockSpacePrompt_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PermissionPromptView* makePrompt(const QString& message, QWidget* parent);
    void refresh();

    AppSettings& settings_;
    platform::AccessibilityManager& accessibility_;
    platform::Scheduler& scheduler_;
    bool isAccessibilityEnabled_;
    QButtonGroup* leftClick_;
    FolderOpenerAppPicker* folderOpener_;
    SettingsSwitch* snapping_;
    SettingsSwitch* reserve_;
    SettingsSwitch* activeOnDrag_;
    PermissionPromptView* clickPrompt_;
    PermissionPromptView* dockSpacePrompt_;
};

}  // namespace wharfside
