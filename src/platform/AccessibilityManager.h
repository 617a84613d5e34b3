#pragma once

namespace wharfside::platform {

// Whether the application may read and move other applications' windows (space reservation, the
// minimise-on-click behaviour). Every answer is asked of the desktop at the moment of the call.
class AccessibilityManager {
  public:
    virtual ~AccessibilityManager() = default;

    // Asked without any prompt.
    virtual bool isTrusted() const = 0;
    // Asks with the desktop's own prompt where it has one; the answer at that moment.
    virtual bool requestPermission() = 0;
    // Opens the desktop's settings page of the permission; nothing where there is none (X11).
    virtual void openAccessibilitySettings() {}
};

}  // namespace wharfside::platform
