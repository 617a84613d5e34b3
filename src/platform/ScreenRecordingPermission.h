#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

namespace wharfside::platform {

// Whether the application may capture other applications' windows as images (hover previews).
class ScreenRecordingPermission {
  public:
    virtual ~ScreenRecordingPermission() = default;
    // Asks the desktop, with its own prompt where it has one; the answer at that moment.
    virtual bool requestAccess() = 0;
};

// X11 lets every client read other windows' images: granted, with nothing to ask.
class X11ScreenRecordingPermission final : public ScreenRecordingPermission {
  public:
    bool requestAccess() override { return true; }
};

// The application's screen-recording helper: asks the desktop's permission and, where the system
// reports a new answer only after a moment (version 26 and later), tells views to read it again.
class ScreenRecordingPermissionManager {
  public:
    static constexpr const char* kPermissionChanged = "ScreenRecordingPermissionChanged";
    static constexpr double kChangeNoticeDelay = 0.5;

    ScreenRecordingPermissionManager(ScreenRecordingPermission& permission, NotificationCenter& notifications,
                                     Scheduler& scheduler)
        : permission_(permission), notifications_(notifications), scheduler_(scheduler) {}

    // The answer at once; on version 26 and later "ScreenRecordingPermissionChanged" follows 0.5 s later.
    bool requestAccess();
    // The desktop has no settings page for it: nothing happens.
    void openScreenRecordingSettings() {}

  private:
    ScreenRecordingPermission& permission_;
    NotificationCenter& notifications_;
    Scheduler& scheduler_;
};

}  // namespace wharfside::platform
