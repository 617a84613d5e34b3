#include "dock/context/DockManagementSelectionRequest.h"
#include "platform/Notification.h"

namespace wharfside {

std::optional<DockManagementSelectionRequest> DockManagementSelectionRequest::fromNotification(
    const platform::Notification& notification) {
    const auto& info = notification.userInfo();
    if (!info.is_object()) return std::nullopt;
    const auto dock = info.find("dockId");
    if (dock == info.end() || !dock->is_string()) return std::nullopt;
    const auto id = Uuid::parse(dock->get<std::string>());
    if (!id) return std::nullopt;
    const auto destination = info.find("destination");
    if (destination == info.end() || !destination->is_string()) return std::nullopt;
    const auto tab = fromRaw<DockManagementDestination>(destination->get<std::string>());
    if (!tab) return std::nullopt;
    return DockManagementSelectionRequest{*id, *tab};
}

nlohmann::json DockManagementSelectionRequest::userInfo() const {
    return {{"dockId", dockId.toString()}, {"destination", std::string(toRaw(destination))}};
}

}  // namespace wharfside
