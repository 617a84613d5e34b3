#pragma once

#include <optional>

#include "DockOptions.h"
#include "platform/DockWindow.h"
#include "platform/Geometry.h"

namespace wharfside {

// The passing state of a dock the window and the views share: name, type, setter (on `DockState`),
// default. Never stored, never copied to another dock.
#define WHARFSIDE_DOCK_VIEW_STATE(X)                                                                   \
    X(bool, isHoveringPlusButton, setIsHoveringPlusButton, false)                                      \
    X(int, layoutRefreshToken, setLayoutRefreshToken, 0)                                               \
    X(bool, isAnimatingCollapse, setIsAnimatingCollapse, false)                                        \
    X(bool, isAutoHidden, setIsAutoHidden, false)                                                      \
    X(bool, isHiddenForFullscreen, setIsHiddenForFullscreen, false)                                    \
    X(bool, isDraggingWindow, setIsDraggingWindow, false)                                              \
    X(bool, isReordering, setIsReordering, false)                                                      \
    X(bool, isUpdatingPosition, setIsUpdatingPosition, false)                                          \
    X(ExpansionDirection, nameExpansionDirection, setNameExpansionDirection, ExpansionDirection::none) \
    X(Size, measuredNameSize, setMeasuredNameSize, Size{})                                             \
    X(Point, contentOffset, setContentOffset, Point{})

// What a dock is doing at the moment: hovering, hiding, dragging, animating, and the sizes measured on
// screen. Plain values; `DockState` holds them and announces every write of a published one.
struct DockViewState {
#define WHARFSIDE_X(Type, name, setter, initial) Type name = initial;
    WHARFSIDE_DOCK_VIEW_STATE(WHARFSIDE_X)
#undef WHARFSIDE_X

    // Written without announcement.
    bool isRepositioningNotch = false;
    std::optional<Point> buttonScreenPosition;
    bool isHoverExpanded = false;
    bool isMouseOverCollapsed = false;
    std::optional<Size> lastKnownDimensions;
    bool isMouseNearDock = false;
    // The role the window had before it was hidden for a full-screen window.
    std::optional<platform::DockWindowRole> originalWindowRole;

    friend bool operator==(const DockViewState&, const DockViewState&) = default;
};

}  // namespace wharfside
