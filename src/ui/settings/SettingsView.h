#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenRecordingPermission.h"
#include "ui/settings/IconLibrarySettingsView.h"
#include "ui/settings/ImportExportSettingsView.h"
#include "ui/settings/IntegrationsServices.h"
#include "ui/settings/SettingsCategory.h"
#include "ui/settings/UpdatesSettingsView.h"

namespace wharfside {

class AppSettings;
class NotificationSettings;
class SidebarButton;

namespace platform {
class AccessibilityManager;
class Applications;
class Scheduler;
struct Notification;
}  // namespace platform

// The settings window's body: a 280-point sidebar of the pages and the selected page beside it. It
// starts at General, keeps its page while it lives, and follows "wharfSide.settingsCategoryRequested"
// for any page named exactly by its title.
class SettingsView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kSidebarWidth = 280;

    struct Collaborators {
        AppSettings& settings;
        platform::NotificationCenter& notifications;
        platform::AccessibilityManager& accessibility;
        platform::Scheduler& scheduler;
        // The Diagnostics page's exports.
        DiagnosticsExportActions diagnostics = {};
        // Shows a saved report in the file manager.
        std::function<void(const std::filesystem::path&)> reveal = {};
        // The Import / Export page's backups, store and dialogs.
        ImportExportServices importExport = {};
        // What the App Previews page asks about capturing windows; none: the X11 answer without a
        // window list.
        platform::ScreenRecordingPermission* screenRecording = nullptr;
        const platform::WindowList* windowList = nullptr;
        // The installed applications offered for the excluded-apps list; none offers nothing.
        const platform::Applications* applications = nullptr;
        // The badge settings; none: the shared ones.
        NotificationSettings* notificationSettings = nullptr;
        // The Icon Library page's library, none: the user's; and its file chooser, none: the dialog.
        CustomIconManager* customIcons = nullptr;
        IconLibrarySettingsView::FileChooser chooseIconFiles = {};
        // The Updates page's updater and version.
        UpdatesServices updates = {};
        // The Integrations page's keychain, browser and panes.
        IntegrationsServices integrations = IntegrationsServices::standard();
    };

    explicit SettingsView(Collaborators collaborators, QWidget* parent = nullptr);

    SettingsCategory selectedCategory() const { return selected_; }
    // Shows the page; selecting the page already shown changes nothing.
    void select(SettingsCategory category);
    void handleCategoryRequest(const platform::Notification& notification);

    const std::vector<SidebarButton*>& sidebarButtons() const { return buttons_; }
    QWidget* page() const { return page_; }

  private:
    QWidget* makePage(SettingsCategory category);

    Collaborators c_;
    platform::X11ScreenRecordingPermission defaultScreenRecording_;
    platform::ScreenRecordingPermissionManager screenRecording_;
    SettingsCategory selected_ = SettingsCategory::general;
    std::vector<SidebarButton*> buttons_;
    QWidget* pageArea_;
    QWidget* page_ = nullptr;
    platform::ObserverRegistration request_;
};

}  // namespace wharfside
