/*
 * Reads and writes dock padding and the layout mode as JSON, passing padding through one length
 * check both when it is decoded and when edge spacing is added, while encoding writes the sides as
 * they stand.
 */
#include "DockEdgePadding.h"

#include <cmath>
#include "platform/JsonCoding.h"

namespace wharfside {

double sanitizedLength(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

DockEdgePadding DockEdgePadding::addingEdgeSpacing(std::optional<DockEdge> edge, double spacing) const {
    const double extra = sanitizedLength(spacing);
    if (!edge || extra <= 0) return *this;
    DockEdgePadding result{sanitizedLength(top), sanitizedLength(right), sanitizedLength(bottom),
                           sanitizedLength(left)};
    // Each sum goes through the check again because two finite lengths can add up to infinity,
    // which then becomes 0.
    switch (*edge) {
        case DockEdge::left:
            result.left = sanitizedLength(result.left + extra);
            break;
        case DockEdge::right:
            result.right = sanitizedLength(result.right + extra);
            break;
        case DockEdge::top:
            result.top = sanitizedLength(result.top + extra);
            break;
        case DockEdge::bottom:
            result.bottom = sanitizedLength(result.bottom + extra);
            break;
    }
    return result;
}

DockEdgePadding Coder<DockEdgePadding>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return DockEdgePadding{
        sanitizedLength(reader.valueOr("top", 0.0)), sanitizedLength(reader.valueOr("right", 0.0)),
        sanitizedLength(reader.valueOr("bottom", 0.0)), sanitizedLength(reader.valueOr("left", 0.0))};
}

Json Coder<DockEdgePadding>::encode(const DockEdgePadding& p) {
    return JsonObject().set("top", p.top).set("right", p.right).set("bottom", p.bottom).set("left", p.left);
}

DockLayoutMode Coder<DockLayoutMode>::decode(JsonView v, const CodingPath& path) {
    // The match is exact, so "Notch" reads as dock.
    return Coder<std::string>::decode(v, path) == "notch" ? DockLayoutMode::notch : DockLayoutMode::dock;
}

Json Coder<DockLayoutMode>::encode(DockLayoutMode v) {
    return std::string(toRaw(v));
}
}  // namespace wharfside
