/*
 * Reduces one dock's gathered flags to the text of the first check that keeps it hidden, or none,
 * so an earlier check masks later ones.
 */
#include "app/StartupDockVisibilityState.h"

namespace wharfside {

namespace {

// A labelled screen reads "Desk [abc]"; one with no label or an empty one reads "abc".
std::string assignmentList(const std::vector<ScreenAssignment>& assignments) {
    std::string list;
    for (const auto& assignment : assignments) {
        if (!list.empty()) list += ", ";
        if (assignment.label && !assignment.label->empty())
            list += *assignment.label + " [" + assignment.fingerprint + "]";
        else
            list += assignment.fingerprint;
    }
    return list;
}

}  // namespace

std::optional<std::string> StartupDockVisibilityState::hiddenReason() const {
    if (!allowShowing)
        return isDeferringInitialDockVisibility ? "startup visibility is deferred"
                                                : "showing disabled for this reconciliation pass";
    if (!isDockVisible) return "manual visibility is off (isDockVisible=false)";
    if (isAutoHidden) return "autohide is active";
    if (isHiddenForFullscreen) return "fullscreen hiding is active";
    // Skips both screen checks below, but not the manual, autohide and fullscreen checks above.
    if (showOnAllScreens) return std::nullopt;
    if (!screenAssignments.empty() && !hasAnyConnectedAssignedScreen)
        return "no connected assigned screen (assignments: " + assignmentList(screenAssignments) + ")";
    // Reached without assignments or with an assigned screen connected; a dock not attached to a
    // screen needs no target.
    if (!attachedToScreen || hasStartupVisibilityTargetScreen) return std::nullopt;
    return "assigned/preferred screen is unavailable (preferredScreenID=" +
           preferredScreenID.value_or("nil") +
           ", preferredScreenName=" + preferredScreenName.value_or("nil") +
           ", screenId=" + screenID.value_or("nil") + ")";
}

}  // namespace wharfside
