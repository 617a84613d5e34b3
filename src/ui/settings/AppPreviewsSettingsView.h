#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/NotificationCenter.h"
#include "ui/settings/ExcludedAppsPickerRow.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsStatusPill.h"

class QAbstractButton;
class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace wharfside {

class AppSettings;
class PermissionPromptView;
class SettingsRow;
class SettingsSwitch;

namespace platform {
class AccessibilityManager;
class ScreenRecordingPermissionManager;
class Scheduler;
}  // namespace platform

// The subtitles of the App Previews rows that show their value, formatted as C's printf does.
namespace AppPreviewsSubtitles {
// Points as a whole number, the fraction cut off: "Width of each preview card (299px)".
QString previewWidth(double points);
QString previewHeight(double points);
QString previewDistance(double points);
// "(0 = disabled, current: 0)".
QString compactThreshold(std::int64_t windows);
QString maxColumns(std::int64_t columns);
QString maxRows(std::int64_t rows);
// Two decimals: "(0.20s)".
QString hoverDelay(double seconds);
// One decimal: 0.25 s reads "(0.2s)".
QString inactivityTimeout(double seconds);
QString fadeOutDuration(double seconds);
}  // namespace AppPreviewsSubtitles

// The App Previews page: the master switch of hover window previews, the two permissions they need
// (Screen Recording for the pictures, Accessibility for the window actions) and four tabs of their
// settings. Every control writes its setting at once. The permissions are read when the page comes
// on screen, when the master switch changes, on "Refresh", on "ScreenRecordingPermissionChanged"
// while the page is shown and once 0.9 s after a request; they are never polled.
class AppPreviewsSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    enum class AppPreviewsTab { general, display, timing, filters };
    static constexpr double kRecheckDelay = 0.9;

    struct Collaborators {
        AppSettings& settings;
        platform::AccessibilityManager& accessibility;
        platform::ScreenRecordingPermissionManager& screenRecording;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        // Picks installed applications for the excluded list.
        ExcludedAppsPickerRow::Chooser chooseApplications = {};
    };

    explicit AppPreviewsSettingsView(Collaborators collaborators, QWidget* parent = nullptr);

    static QString title(AppPreviewsTab tab);

    bool isScreenRecordingEnabled() const { return isScreenRecordingEnabled_; }
    bool isAccessibilityEnabled() const { return isAccessibilityEnabled_; }
    AppPreviewsTab selectedTab() const { return selectedTab_; }
    SettingsStatusPill::Status pageStatus() const;

    void refreshPermissions();
    void requestScreenRecordingPermission();
    void requestAccessibilityPermission();
    void selectTab(AppPreviewsTab tab);

    QAbstractButton* tabButton(AppPreviewsTab tab) const { return tabButtons_[std::size_t(tab)]; }
    SettingsStatusPill* statusPill() const { return pill_; }
    // The content of a tab: its sections, or the placeholder while previews are off.
    QWidget* tabContent(AppPreviewsTab tab) const { return tabContents_[std::size_t(tab)]; }
    QWidget* placeholder(AppPreviewsTab tab) const { return placeholders_[std::size_t(tab)]; }
    QWidget* permissionsCard() const { return permissionsCard_; }
    SettingsRow* refreshRow() const { return refreshRow_; }
    PermissionPromptView* screenRecordingPrompt() const { return screenRecordingPrompt_; }
    PermissionPromptView* accessibilityPrompt() const { return accessibilityPrompt_; }
    QWidget* windowSources() const { return windowSources_; }
    // The disclosure buttons of the "Advanced" groups of the General, Display and Timing tabs.
    QAbstractButton* advancedToggle(AppPreviewsTab tab) const;
    QWidget* advancedContent(AppPreviewsTab tab) const;
    ExcludedAppsPickerRow* excludedApps() const { return excludedApps_; }
    // The subtitle shown in the row of this title.
    QString subtitle(const QString& rowTitle) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Advanced {
        QAbstractButton* toggle = nullptr;
        QWidget* content = nullptr;
    };

    SettingsRow* addRow(QWidget* parent, const QString& title, const QString& subtitle, QWidget* control);
    SettingsSwitch* boolSwitch(bool (AppSettings::*read)() const, void (AppSettings::*write)(bool));
    QSlider* slider(double minimum, double maximum, double step, std::function<double()> read,
                    std::function<void(double)> write);
    QSpinBox* stepper(int minimum, int maximum, std::function<std::int64_t()> read,
                      std::function<void(std::int64_t)> write);
    template <class E>
    QComboBox* picker(std::vector<std::pair<E, QString>> titles, int width, E (AppSettings::*read)() const,
                      void (AppSettings::*write)(E));
    Advanced advancedGroup(QWidget* parent);
    // A subtitle that follows its setting.
    void followSubtitle(SettingsRow* row, std::function<QString()> text);

    void buildGeneral();
    void buildDisplay();
    void buildTiming();
    void buildFilters();
    void refresh();

    AppSettings& settings_;
    platform::AccessibilityManager& accessibility_;
    platform::ScreenRecordingPermissionManager& screenRecording_;
    platform::Scheduler& scheduler_;
    ExcludedAppsPickerRow::Chooser chooser_;
    bool isScreenRecordingEnabled_ = false;
    bool isAccessibilityEnabled_ = false;
    AppPreviewsTab selectedTab_ = AppPreviewsTab::general;

    SettingsStatusPill* pill_ = nullptr;
    std::array<QAbstractButton*, 4> tabButtons_{};
    std::array<QWidget*, 4> tabContents_{};
    std::array<QWidget*, 4> placeholders_{};
    std::array<Advanced, 3> advanced_{};
    QWidget* permissionsCard_ = nullptr;
    SettingsRow* refreshRow_ = nullptr;
    PermissionPromptView* screenRecordingPrompt_ = nullptr;
    PermissionPromptView* accessibilityPrompt_ = nullptr;
    QWidget* windowSources_ = nullptr;
    ExcludedAppsPickerRow* excludedApps_ = nullptr;
    // Each puts its setting's value into its control or label.
    std::vector<std::function<void()>> refreshers_;
    platform::ObserverRegistration permissionChanged_;
};

}  // namespace wharfside
