#include "model/DockLayoutBounds.h"

#include <algorithm>

namespace wharfside {

std::optional<std::string> layoutBoundProblem(const DockDataV5& data) {
    if (data.docks.size() > kMaximumDocks)
        return "This layout has " + std::to_string(data.docks.size()) + " docks; Wharfside takes at most " +
               std::to_string(kMaximumDocks) + ".";
    const auto largest =
        std::max_element(data.docks.begin(), data.docks.end(),
                         [](const auto& a, const auto& b) { return a.elements.size() < b.elements.size(); });
    if (largest != data.docks.end() && largest->elements.size() > kMaximumElementsPerDock)
        return "The dock \"" + largest->metadata.name + "\" has " + std::to_string(largest->elements.size()) +
               " items and widgets; Wharfside takes at most " + std::to_string(kMaximumElementsPerDock) +
               " in one dock.";
    return std::nullopt;
}

DockDataV5 withinLayoutBounds(DockDataV5 data) {
    if (data.docks.size() > kMaximumDocks)
        data.docks.erase(data.docks.begin() + kMaximumDocks, data.docks.end());
    for (auto& dock : data.docks)
        if (dock.elements.size() > kMaximumElementsPerDock)
            dock.elements.erase(dock.elements.begin() + kMaximumElementsPerDock, dock.elements.end());
    return data;
}

}  // namespace wharfside
