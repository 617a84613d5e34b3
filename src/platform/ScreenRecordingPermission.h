#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/WindowList.h"

namespace wharfside::platform {

// Whether the application may capture other applications' windows as images (hover previews).
class ScreenRecordingPermission {
  public:
    virtual ~ScreenRecordingPermission() = default;
    // Asks the desktop, with its own prompt where it has one; the answer at that moment.
    virtual bool requestAccess() = 0;
    // Asks without any prompt.
    virtual bool preflight() const = 0;
};

// X11 lets every client read other windows' images: granted, with nothing to ask, while the window
// manager's list of windows can be read (without a list there is nothing to capture).
class X11ScreenRecordingPermission final : public ScreenRecordingPermission {
  public:
    explicit X11ScreenRecordingPermission(const WindowList* windows = nullptr) : windows_(windows) {}
    bool requestAccess() override { return true; }
    bool preflight() const override { return !windows_ || windows_->onScreenWindows().has_value(); }

  private:
    const WindowList* windows_;
};

// The application's screen-recording helper: asks the desktop's permission and, where the system
// reports a new answer only after a moment (version 26 and later), tells views to read it again.
class ScreenRecordingPermissionManager {
  public:
    static constexpr const char* kPermissionChanged = "ScreenRecordingPermissionChanged";
    static constexpr double kChangeNoticeDelay = 0.5;

    ScreenRecordingPermissionManager(ScreenRecordingPermission& permission, NotificationCenter& notifications,
                                     Scheduler& scheduler, const WindowList* windows = nullptr)
        : permission_(permission), notifications_(notifications), scheduler_(scheduler), windows_(windows) {}

    // Asked without a prompt. On version 26 and later a yes counts only while the list of windows on
    // screen can be read and holds at least one: the system answers the preflight before it applies.
    bool hasPermission() const;

    // The answer at once; on version 26 and later "ScreenRecordingPermissionChanged" follows 0.5 s later.
    bool requestAccess();
    // The desktop has no settings page for it: nothing happens.
    void openScreenRecordingSettings() {}

  private:
    ScreenRecordingPermission& permission_;
    NotificationCenter& notifications_;
    Scheduler& scheduler_;
    const WindowList* windows_;
};

}  // namespace wharfside::platform
