/*
 * Treats a permission as given only when the preflight agrees and, from version 26 on, the window
 * list confirms it.
 */
#include "platform/ScreenRecordingPermission.h"

#include "platform/PlatformInfo.h"

namespace wharfside::platform {

bool ScreenRecordingPermissionManager::requestAccess() {
    const bool granted = permission_.requestAccess();
    // The notice follows a refusal as well as a grant, so views read the answer again either way.
    if (PlatformInfo::majorVersion() >= 26)
        scheduler_.after(kChangeNoticeDelay,
                         [&notifications = notifications_] { notifications.post(kPermissionChanged); });
    return granted;
}

bool ScreenRecordingPermissionManager::hasPermission() const {
    if (!permission_.preflight()) return false;
    if (PlatformInfo::majorVersion() < 26) return true;
    if (!windows_) return false;
    const auto windows = windows_->onScreenWindows();
    return windows && !windows->empty();
}

}  // namespace wharfside::platform
