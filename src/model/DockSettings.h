/*
 * Defines the settings of one dock as a macro table, from which both the fields and their setters
 * are generated. DockSettings expands the table into members with defaults, and DockState.cpp
 * expands it again into setters that store and announce. A new row therefore gives a field and the
 * body of a setter, but its name must also be an enumerator of DockState's Property, and the
 * replica code copies settings by hand. Placement fields and hideOnWindowHover stand outside the
 * table because their writes follow other rules.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DockEdgePadding.h"
#include "DockMagnificationSettings.h"
#include "DockOptions.h"
#include "ScreenAssignment.h"
#include "model/StoredNumberRanges.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Range.h"

namespace wharfside {

// The ranges the properties page offers for a dock's numbers; stored ones are held to them when read.
inline constexpr Range<double> kDockBackgroundOpacityRange = storedNumbers::dockBackgroundOpacity;
// An alias, so the bounds are changed in storedNumbers and not here. The generated setter does not
// apply them: setBorderWidth stores whatever number it is given.
inline constexpr Range<double> kDockBorderWidthRange = storedNumbers::dockBorderWidth;

// The settings a dock keeps: name, type, setter (on `DockState`), default. `hideOnWindowHover` is kept
// apart because its write has an observer.
#define WHARFSIDE_DOCK_SETTINGS(X)                                                                           \
    X(DockOrientation, orientation, setOrientation, DockOrientation::horizontal)                             \
    X(Color, color, setColor, Color{})                                                                       \
    X(std::string, customName, setCustomName, std::string{})                                                 \
    X(bool, showDockName, setShowDockName, false)                                                            \
    X(bool, showDragIcon, setShowDragIcon, false)                                                            \
    X(DockDragHandleSide, dragHandleSide, setDragHandleSide, DockDragHandleSide::automatic)                  \
    X(double, storedIconSize, setIconSize, 45.0)                                                             \
    X(double, iconSpacing, setIconSpacing, 2.0)                                                              \
    X(DockMagnificationSettings, magnification, setMagnification, DockMagnificationSettings{})               \
    X(DockItemSpacingPreset, itemSpacingPreset, setItemSpacingPreset, DockItemSpacingPreset::defaultSpacing) \
    X(Color, backgroundColor, setBackgroundColor, (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0}))          \
    X(double, backgroundOpacity, setBackgroundOpacity, 0.95)                                                 \
    X(bool, blurEnabled, setBlurEnabled, true)                                                               \
    X(int, blurMaterial, setBlurMaterial, 5)                                                                 \
    X(bool, liquidGlassEnabled, setLiquidGlassEnabled, false)                                                \
    X(DockLiquidGlassStyle, liquidGlassStyle, setLiquidGlassStyle, DockLiquidGlassStyle::clear)              \
    X(bool, borderEnabled, setBorderEnabled, true)                                                           \
    X(double, borderWidth, setBorderWidth, 1.0)                                                              \
    X(Color, borderColor, setBorderColor, (Color{1, 1, 1, 0.15}))                                            \
    X(bool, snowEffectEnabled, setSnowEffectEnabled, false)                                                  \
    X(bool, fireworksEffectEnabled, setFireworksEffectEnabled, false)                                        \
    X(bool, auroraEffectEnabled, setAuroraEffectEnabled, false)                                              \
    X(DockMode, mode, setMode, DockMode::floating)                                                           \
    X(std::optional<DockEdge>, pinnedEdge, setPinnedEdge, std::nullopt)                                      \
    X(DockEdgeAlignment, edgeAlignment, setEdgeAlignment, DockEdgeAlignment::center)                         \
    X(bool, isCollapsed, setIsCollapsed, false)                                                              \
    X(CollapseMode, collapseMode, setCollapseMode, CollapseMode::leftToRight)                                \
    X(DockLayoutMode, layoutMode, setLayoutMode, DockLayoutMode::dock)                                       \
    X(CollapseIconType, collapseIconType, setCollapseIconType, CollapseIconType::arrow)                      \
    X(std::string, collapseIconSymbol, setCollapseIconSymbol, std::string("star.fill"))                      \
    X(std::string, collapseIconText, setCollapseIconText, std::string("\u2022"))                             \
    X(CollapseIconTextSize, collapseIconTextSize, setCollapseIconTextSize, CollapseIconTextSize::normal)     \
    X(Color, collapseIconColor, setCollapseIconColor, Color::white())                                        \
    X(bool, autohideEnabled, setAutohideEnabled, false)                                                      \
    X(double, autohideDelay, setAutohideDelay, 1.0)                                                          \
    X(double, autohideRevealDelay, setAutohideRevealDelay, 0.16)                                             \
    X(bool, hideOnFullscreen, setHideOnFullscreen, true)                                                     \
    X(bool, actAsDesktopWidget, setActAsDesktopWidget, false)                                                \
    X(bool, hoverToExpand, setHoverToExpand, false)                                                          \
    X(double, hoverExpandDelay, setHoverExpandDelay, 0.05)                                                   \
    X(double, hoverCollapseDelay, setHoverCollapseDelay, 0.2)                                                \
    X(std::vector<ScreenAssignment>, screenAssignments, setScreenAssignments,                                \
      std::vector<ScreenAssignment>{})                                                                       \
    X(bool, showOnAllScreens, setShowOnAllScreens, false)                                                    \
    X(bool, spaceFromEdges, setSpaceFromEdges, false)                                                        \
    X(DockEdgePadding, fixedEdgePadding, setFixedEdgePadding, DockEdgePadding{})                             \
    X(bool, fullWidthEnabled, setFullWidthEnabled, false)                                                    \
    X(bool, respectDockSpace, setRespectDockSpace, false)                                                    \
    X(bool, isPositionLocked, setIsPositionLocked, false)                                                    \
    X(bool, hotkeyEnabled, setHotkeyEnabled, false)                                                          \
    X(double, hotkeyAutoHideDelay, setHotkeyAutoHideDelay, 0.0)

// What one dock keeps between runs and what its copies carry: its look, its behaviour and where it
// sits. Plain values; `DockState` holds them and announces every write of a published one.
struct DockSettings {
// The first row, for example, becomes `DockOrientation orientation =
// DockOrientation::horizontal;`, and the setter column is ignored. Defaults that contain commas,
// such as the border colour, are wrapped in parentheses in the table, because braces do not keep
// the preprocessor from splitting them into further arguments.
#define WHARFSIDE_X(Type, name, setter, initial) Type name = initial;
    // Members are declared in row order, so moving a row also changes the order of aggregate
    // initialisation and of comparison. One row has a setter not named after its field:
    // setIconSize writes storedIconSize, the raw value that DockState::iconSize() clamps on
    // reading.
    WHARFSIDE_DOCK_SETTINGS(WHARFSIDE_X)
#undef WHARFSIDE_X
    bool hideOnWindowHover = false;

    // Where the dock sits; written without announcement.
    std::optional<std::string> screenId;
    // This and the next three describe one screen and are replaced together by
    // recordPreferredScreen; changing one alone would mix the hints of two displays.
    std::optional<std::string> preferredScreenID;
    // A hint for resolving, beside the ID. When ID, fingerprint, name and screenId are all blank,
    // an attached dock has nothing to look for and does not count as missing its screen.
    std::optional<std::string> preferredScreenName;
    // None for a screen that gives no EDID fingerprint. It is what a dock without assignments
    // resolves by; assignments carry fingerprints of their own.
    std::optional<std::string> preferredScreenFingerprint;
    // Tells apart screens that share a fingerprint. For an assignment without a key of its own it
    // serves as a weaker, legacy hint.
    std::optional<std::string> preferredScreenInstanceKey;
    // Measured from the screen's own origin, not the desktop's: positionFraction divides it by the
    // frame size without subtracting an origin, so (480, 270) on a 1920 by 1080 screen is a
    // quarter of the way along both axes.
    std::optional<Point> positionOnScreen;
    // Counts while there are no screen assignments: a dock that is then not attached is never
    // hidden for a missing screen.
    bool attachedToScreen = false;
    // Carried to replicas unchanged together with positionOnScreen, whatever the size of the
    // replica's screen.
    std::optional<Point> positionPercentage;
    // The edge a fixed dock floated off for lack of room, to go back to once there is room, also
    // after a restart; none once it went back, or the user moved it or placed it elsewhere.
    std::optional<DockEdge> edgeWithoutRoom;

    // Compares every member, placement included, so a new field takes part without further work
    // but needs an == of its own, or this operator becomes deleted. A NaN in one of the numbers
    // makes settings unequal even to their own copy.
    friend bool operator==(const DockSettings&, const DockSettings&) = default;
};

}  // namespace wharfside
