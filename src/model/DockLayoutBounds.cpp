/*
 * Measures a layout against the two size bounds, cuts it to fit, and words the result for the
 * user. Cutting and collecting the overflow are two halves of one split: both keep the same
 * leading docks and elements, so putting the overflow back after the cut restores the order. The
 * sentence functions take their numbers from that split or straight from the bounds. Nothing here
 * alters the caller's layout, since changes are made on copies.
 */
#include "model/DockLayoutBounds.h"

#include <algorithm>

#include "platform/VisibleName.h"

namespace wharfside {

namespace {

// "1 item" or "3 items and widgets"; the bound speaks of both kinds together.
std::string elementsText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " item or widget" : " items and widgets");
}

}  // namespace

// The number of docks is checked first, so a layout past both bounds reports only its docks.
// Otherwise the dock with the most elements is named, the first of them on a tie.
std::optional<std::string> layoutBoundProblem(const DockDataV5& data) {
    if (data.docks.size() > kMaximumDocks)
        return "This layout has " + std::to_string(data.docks.size()) + " docks; Wharfside takes at most " +
               std::to_string(kMaximumDocks) + ".";
    const auto largest =
        std::max_element(data.docks.begin(), data.docks.end(),
                         [](const auto& a, const auto& b) { return a.elements.size() < b.elements.size(); });
    // An empty layout has no largest dock, so the end iterator must be ruled out before it is
    // dereferenced.
    if (largest != data.docks.end() && largest->elements.size() > kMaximumElementsPerDock)
        return "The dock \"" + largest->metadata.name + "\" has " + std::to_string(largest->elements.size()) +
               " items and widgets; Wharfside takes at most " + std::to_string(kMaximumElementsPerDock) +
               " in one dock.";
    return std::nullopt;
}

// A layout of 66 docks keeps the first 64, and a dock of 300 elements keeps its first 256. The
// size tests also keep the iterator arithmetic within the vectors.
DockDataV5 withinLayoutBounds(DockDataV5 data) {
    if (data.docks.size() > kMaximumDocks)
        data.docks.erase(data.docks.begin() + kMaximumDocks, data.docks.end());
    for (auto& dock : data.docks)
        if (dock.elements.size() > kMaximumElementsPerDock)
            dock.elements.erase(dock.elements.begin() + kMaximumElementsPerDock, dock.elements.end());
    return data;
}

std::size_t LayoutOverflow::elementCount(const Uuid& dock) const {
    const auto found = elements.find(dock);
    return found == elements.end() ? 0 : found->second.size();
}

// Must split at the same places as withinLayoutBounds. Docks past the bound are taken whole, so
// their elements get no entry of their own in the map.
LayoutOverflow layoutOverflow(const DockDataV5& data) {
    LayoutOverflow overflow;
    // The smaller of the two counts keeps the start iterator inside a layout with fewer docks than
    // the bound.
    const std::size_t opened = std::min(data.docks.size(), kMaximumDocks);
    overflow.docks.assign(data.docks.begin() + static_cast<std::ptrdiff_t>(opened), data.docks.end());
    for (std::size_t i = 0; i < opened; ++i) {
        const auto& dock = data.docks[i];
        if (dock.elements.size() <= kMaximumElementsPerDock) continue;
        // The subscript creates the entry, so it comes after the size check; an entry for a dock
        // that fits would make empty() false.
        auto& left = overflow.elements[dock.id];
        left.insert(left.end(), dock.elements.begin() + kMaximumElementsPerDock, dock.elements.end());
    }
    return overflow;
}

// Elements are matched by dock id, so they find their dock even after the docks were reordered.
// The left-out docks are appended last, already complete.
DockDataV5 withOverflow(DockDataV5 data, const LayoutOverflow& overflow) {
    for (auto& dock : data.docks)
        if (const auto left = overflow.elements.find(dock.id); left != overflow.elements.end())
            dock.elements.insert(dock.elements.end(), left->second.begin(), left->second.end());
    data.docks.insert(data.docks.end(), overflow.docks.begin(), overflow.docks.end());
    return data;
}

std::string overflowSentence(const LayoutOverflow& overflow, const DockDataV5& opened) {
    std::string text;
    if (!overflow.docks.empty()) {
        constexpr std::size_t kNamed = 3;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < overflow.docks.size() && i < kNamed; ++i)
            names.push_back(quotedName(overflow.docks[i].metadata.name));
        // Counts the docks beyond the three named ones: five docks A to E are listed as A, B, C
        // and 2 more.
        const std::size_t more = overflow.docks.size() - names.size();
        if (more > 0) names.push_back(std::to_string(more) + " more");
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        text = (overflow.docks.size() == 1 ? "The dock " : "The docks ") + list +
               (overflow.docks.size() == 1 ? " was" : " were") + " not opened.";
    }
    // Walking the opened docks gives the sentences in layout order and leaves out docks that are
    // no longer there.
    for (const auto& dock : opened.docks) {
        const std::size_t left = overflow.elementCount(dock.id);
        if (left == 0) continue;
        text += (text.empty() ? "" : " ") + std::string("Of ") + quotedName(dock.metadata.name) +
                ", the last " + elementsText(left) + (left == 1 ? " was" : " were") + " left out.";
    }
    return text;
}

std::string notOpenedSentence(const DockDataV5& data) {
    const auto problem = layoutBoundProblem(data);
    if (!problem) return {};
    return *problem + " " + overflowSentence(layoutOverflow(data), withinLayoutBounds(data)) +
           " What was left out stays in the dock configuration file and opens once the whole layout fits.";
}

std::string dockBoundSentence() {
    return "Wharfside holds at most " + std::to_string(kMaximumDocks) +
           " docks. Delete a dock to make room for another.";
}

std::string elementBoundSentence(const std::string& dockName) {
    return "The dock " + quotedName(dockName) + " holds at most " + std::to_string(kMaximumElementsPerDock) +
           " items and widgets. Remove some to make room.";
}

std::string partlyAddedSentence(const std::string& dockName, std::size_t added, std::size_t offered) {
    // The sizes are unsigned, so the comparison keeps the difference from wrapping round. With 7
    // of 10 added, 3 were left out.
    const std::size_t left = offered > added ? offered - added : 0;
    return "Added " + std::to_string(added) + " of " + std::to_string(offered) +
           (offered == 1 ? " item" : " items") + " to " + quotedName(dockName) + ": a dock holds at most " +
           std::to_string(kMaximumElementsPerDock) + " items and widgets, so " + std::to_string(left) +
           (left == 1 ? " was" : " were") + " left out.";
}

}  // namespace wharfside
