#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "model/DockDataV5.h"

namespace wharfside {

// How large a layout the program takes: every dock is a window of its own and every widget a live
// view, so a file, a backup or a shared package can ask for more than a desktop can run. Far more
// than any screen's edges hold.
inline constexpr std::size_t kMaximumDocks = 64;
inline constexpr std::size_t kMaximumElementsPerDock = 256;

// What is past the bounds, as a sentence for the user ("This layout has 300 docks; Wharfside takes
// at most 64."); none within them.
std::optional<std::string> layoutBoundProblem(const DockDataV5& data);
// The layout cut to the bounds: its first docks, and the first elements of each.
DockDataV5 withinLayoutBounds(DockDataV5 data);

}  // namespace wharfside
