#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "platform/NotificationCenter.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// The two tabs of a dock's pane in the management window.
enum class DockManagementDestination { items, properties };

template <>
struct EnumTraits<DockManagementDestination> {
    static constexpr std::string_view name = "DockManagementDestination";
    static constexpr std::pair<DockManagementDestination, std::string_view> cases[] = {
        {DockManagementDestination::items, "items"}, {DockManagementDestination::properties, "properties"}};
};

// The application delegate's request that the management window select a dock and open a tab,
// carried by "wharfSide.managementDockSelectionRequested".
struct DockManagementSelectionRequest {
    Uuid dockId;
    DockManagementDestination destination = DockManagementDestination::items;

    // None unless "dockId" is a UUID text and "destination" is exactly "items" or "properties".
    static std::optional<DockManagementSelectionRequest> fromNotification(
        const platform::Notification& notification);
    // {"dockId": upper-case UUID text, "destination": raw value}.
    nlohmann::json userInfo() const;

    friend bool operator==(const DockManagementSelectionRequest&,
                           const DockManagementSelectionRequest&) = default;
};

}  // namespace wharfside
