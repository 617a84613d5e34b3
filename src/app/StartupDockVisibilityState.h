#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ScreenAssignment.h"

namespace wharfside {

// Everything the start-up reveal weighs for one dock at one moment, in the order it is gathered.
struct StartupDockVisibilityState {
    // Whether this pass may show docks at all.
    bool allowShowing = false;
    bool isDeferringInitialDockVisibility = false;
    // The user's own show or hide choice for the window.
    bool isDockVisible = true;
    bool isAutoHidden = false;
    bool isHiddenForFullscreen = false;
    std::vector<ScreenAssignment> screenAssignments;
    bool showOnAllScreens = false;
    bool hasAnyConnectedAssignedScreen = false;
    bool attachedToScreen = false;
    bool hasStartupVisibilityTargetScreen = false;
    std::optional<std::string> preferredScreenID;
    std::optional<std::string> preferredScreenName;
    std::optional<std::string> screenID;

    // The first reason that keeps the dock hidden; none when it may be shown.
    std::optional<std::string> hiddenReason() const;

    friend bool operator==(const StartupDockVisibilityState&, const StartupDockVisibilityState&) = default;
};

}  // namespace wharfside
