#pragma once

#include "diagnostics/DiagnosticsExport.h"
#include "ui/settings/ImportExportSettingsView.h"
#include "ui/settings/IntegrationsServices.h"
#include "ui/settings/ReservedSpaceAwareWindowController.h"
#include "ui/settings/UpdatesSettingsView.h"
#include "ui/settings/WindowController.h"

namespace wharfside {

class AppSettings;
class CustomIconManager;
class SettingsView;

namespace platform {
class AccessibilityManager;
class Applications;
class ScreenRecordingPermission;
class WindowList;
class NotificationCenter;
class Scheduler;
class UserDefaults;
}  // namespace platform

// The settings window: "Wharfside Settings", 900 x 600, at least 800 x 500, centred, or at the frame
// it had last (kept in the defaults under "SettingsWindow"). Its body, the settings view, is built
// with the window, so it hears a page request posted right after the first showing.
class SettingsWindowController : public ReservedSpaceAwareWindowController {
    Q_OBJECT

  public:
    static constexpr const char* kFrameAutosaveName = "SettingsWindow";

    struct Collaborators {
        AppSettings& settings;
        platform::NotificationCenter& notifications;
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        platform::AccessibilityManager& accessibility;
        ReservedSpace space = {};
        DiagnosticsExportActions diagnostics = {};
        std::function<void(const std::filesystem::path&)> reveal = {};
        ImportExportServices importExport = {};
        platform::ScreenRecordingPermission* screenRecording = nullptr;
        const platform::WindowList* windowList = nullptr;
        const platform::Applications* applications = nullptr;
        CustomIconManager* customIcons = nullptr;
        UpdatesServices updates = {};
        IntegrationsServices integrations = IntegrationsServices::standard();
    };

    explicit SettingsWindowController(Collaborators collaborators);

    SettingsView* view() const { return view_; }

  private:
    SettingsView* view_;
};

}  // namespace wharfside
