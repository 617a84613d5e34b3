/*
 * Builds the user info of a dock notification and posts it with the given name and sender.
 */
#include "model/DockNotifications.h"

#include "platform/Notification.h"
#include "platform/Uuid.h"

namespace wharfside::DockNotifications {

void postForDock(platform::NotificationCenter& center, const char* name, const void* sender,
                 const Uuid& dockId, std::optional<std::pair<std::string_view, bool>> flag) {
    nlohmann::json info{{"dockId", dockId.toString()}};
    // The flag's own name becomes the key, beside "dockId".
    if (flag) info[std::string(flag->first)] = flag->second;
    center.post(name, sender, std::move(info));
}

}  // namespace wharfside::DockNotifications
