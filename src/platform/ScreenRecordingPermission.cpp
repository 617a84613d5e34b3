#include "platform/ScreenRecordingPermission.h"

#include "platform/PlatformInfo.h"

namespace wharfside::platform {

bool ScreenRecordingPermissionManager::requestAccess() {
    const bool granted = permission_.requestAccess();
    if (PlatformInfo::majorVersion() >= 26)
        scheduler_.after(kChangeNoticeDelay,
                         [&notifications = notifications_] { notifications.post(kPermissionChanged); });
    return granted;
}

}  // namespace wharfside::platform
