#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/livedock/LiveDockPageParts.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;

namespace wharfside {

class OptionCard;

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

// Offers to ask for window access while the program lacks it; shows nothing once it has it. It asks
// silently when made, when it comes on screen and 0.5 s after each press of its button, never polling.
// Main thread.
class SpaceAwarenessAccessibilityNotice final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kRecheckDelay = 0.5;

    // Without an accessibility service the access counts as missing.
    SpaceAwarenessAccessibilityNotice(platform::AccessibilityManager* accessibility,
                                      platform::Scheduler& scheduler, QWidget* parent = nullptr);

    bool hasAccessibility() const { return hasAccessibility_; }
    QAbstractButton* grantButton() const { return grant_; }
    void refreshAccessibilityState();
    // The desktop's own prompt where it has one (its answer is not used); nothing opens here.
    void requestAccessibilityPermission();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    platform::AccessibilityManager* accessibility_;
    platform::Scheduler& scheduler_;
    bool hasAccessibility_ = false;
    QAbstractButton* grant_ = nullptr;
};

// The settings page of one Space Awareness widget: what the widget shows, the icon spacing, what a
// left click does, the dimming of minimized applications, the applications hidden from it and the
// window-access notice. Every edit writes the whole configuration through the binding and then reports
// it as the binding holds it; nothing is saved here. Main thread.
class SpaceAwarenessConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const SpaceAwarenessConfiguration&)>;
    // Asks for a hidden application's picture (a null image keeps the placeholder symbol), which
    // `arrived` gets on the main thread unless `context` went first.
    using IconLoader = std::function<void(const SpaceAwarenessHiddenItem& entry, QObject* context,
                                          std::function<void(QImage)> arrived)>;

    SpaceAwarenessConfigView(ConfigurationBinding<SpaceAwarenessConfiguration> configuration,
                             OnChange onChange, platform::AccessibilityManager* accessibility,
                             platform::Scheduler& scheduler, IconLoader loadIcon, QWidget* parent = nullptr);

    // The page's ways into the configuration, as its controls use them.
    void setIconSpacing(double spacing);
    void selectAction(SpaceAwarenessLeftClickAction action);
    void setShowMinimizedAppOverlay(bool on);
    void showEntry(const std::string& stableID);
    void showAllEntries();

    QLabel* spacingValue() const { return spacing_.value(); }
    QSlider* spacingSlider() const { return spacing_.slider(); }
    OptionCard* actionRow(SpaceAwarenessLeftClickAction action) const;
    QCheckBox* overlayToggle() const { return overlayToggle_; }
    const std::vector<QAbstractButton*>& showButtons() const { return hidden_.showButtons(); }
    QAbstractButton* showAllButton() const { return hidden_.showAllButton(); }
    QLabel* emptyHiddenText() const { return hidden_.emptyText(); }
    const std::vector<QLabel*>& hiddenEntryIcons() const { return hidden_.icons(); }
    SpaceAwarenessAccessibilityNotice* accessibilityNotice() const { return notice_; }

    // The title and description of a left-click choice.
    static QString actionTitle(SpaceAwarenessLeftClickAction action);
    static QString actionDescription(SpaceAwarenessLeftClickAction action);

  private:
    void edit(const std::function<void(SpaceAwarenessConfiguration&)>& change);
    void refresh();

    ConfigurationBinding<SpaceAwarenessConfiguration> configuration_;
    OnChange onChange_;
    IconLoader loadIcon_;
    LiveSpacingControls spacing_;
    LiveHiddenEntries hidden_;
    std::vector<std::pair<SpaceAwarenessLeftClickAction, OptionCard*>> actionRows_;
    QCheckBox* overlayToggle_ = nullptr;
    SpaceAwarenessAccessibilityNotice* notice_ = nullptr;
};

}  // namespace wharfside
