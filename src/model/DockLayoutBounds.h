#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/DockDataV5.h"

namespace wharfside {

// How large a layout the program takes: every dock is a window of its own and every widget a live
// view, so a file, a backup or a shared package can ask for more than a desktop can run. Far more
// than any screen's edges hold. Every road that makes docks or elements stops at these bounds, so
// that whatever the program lets a user make, its next start opens whole.
inline constexpr std::size_t kMaximumDocks = 64;
inline constexpr std::size_t kMaximumElementsPerDock = 256;

// What is past the bounds, as a sentence for the user ("This layout has 300 docks; Wharfside takes
// at most 64."); none within them.
std::optional<std::string> layoutBoundProblem(const DockDataV5& data);
// The layout cut to the bounds: its first docks, and the first elements of each.
DockDataV5 withinLayoutBounds(DockDataV5 data);

// What `withinLayoutBounds` leaves out of a layout: the docks after the first ones, whole, and the
// elements after the first ones of each dock that stays, by dock.
struct LayoutOverflow {
    std::vector<DockDataV5::DockConfiguration> docks;
    std::map<Uuid, std::vector<DockDataV5::DockElementData>> elements;

    bool empty() const { return docks.empty() && elements.empty(); }
    std::size_t elementCount(const Uuid& dock) const;
    friend bool operator==(const LayoutOverflow&, const LayoutOverflow&) = default;
};
LayoutOverflow layoutOverflow(const DockDataV5& data);
// The layout with what was left out put back: the left-out elements after each dock's own (a dock
// that is gone takes its elements along), then the left-out docks at the end.
DockDataV5 withOverflow(DockDataV5 data, const LayoutOverflow& overflow);
// What was cut, for the user: "The docks "A", "B" and 3 more were not opened. Of "Work", 44 items
// and widgets were left out."
std::string overflowSentence(const LayoutOverflow& overflow, const DockDataV5& opened);
// For a layout written whole that opens up to the bounds (a restored backup, an import): what is
// past them, what of it does not open, and where it stays; empty within the bounds.
std::string notOpenedSentence(const DockDataV5& data);

// The sentences a step is refused with at the bounds.
std::string dockBoundSentence();
std::string elementBoundSentence(const std::string& dockName);
// A batch of `offered` that only `added` of fitted into the dock.
std::string partlyAddedSentence(const std::string& dockName, std::size_t added, std::size_t offered);

}  // namespace wharfside
