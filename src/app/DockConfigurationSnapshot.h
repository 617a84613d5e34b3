#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/StoredDockRecords.h"
#include "model/DockDataV5.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/Screens.h"

namespace wharfside {

// What a snapshot reads of a dock's window.
struct DockWindowFacts {
    Rect frame;
    std::optional<platform::ScreenInfo> screen;  // the screen the window is on, if any
    bool isDockVisible = true;
};

// One live dock in the newest stored form. Numbers that are not finite are written as their
// field's default (and logged), so one bad value cannot make every later save fail. The dock keeps
// the modification date it was last written with while nothing else about it changed.
DockDataV5::DockConfiguration snapshotDock(const DockState& state, const std::vector<DockElement>& elements,
                                           const DockWindowFacts& window, Date now,
                                           StoredDockRecords& records);

// The dock's position relative to its screen's lower-left corner, with fallbacks (traced).
Point snapshotCoordinates(const DockState& state, const DockWindowFacts& window);
// The position as fractions of the screen's size; without a screen the stored fractions.
std::optional<Point> snapshotPositionPercentage(const DockState& state, const DockWindowFacts& window);
// None when all four sides are 0.
std::optional<DockEdgePadding> snapshotFixedEdgePadding(const DockState& state);
DockDataV5::DockAppearance::Color persistedColor(const Color& color);

// Blur materials by name and by their numbers (5 is "menu"); unknown names and numbers give "menu".
std::string persistedMaterialName(int material);
int restoredMaterial(std::string_view name);

// One element in its stored form. An item keeps its stored type (file, url) and metadata; a widget
// whose configuration cannot be encoded is written as it was last stored, and left out (none) only
// when it never was.
std::optional<DockDataV5::DockElementData> persistedElement(const DockElement& element, Date now,
                                                            StoredDockRecords& records);

}  // namespace wharfside
