#pragma once

#include <optional>

#include "DockOptions.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

// Extra inset of a fixed dock from the sides of the area it is placed in, in points.
struct DockEdgePadding {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;

    bool isZero() const { return top == 0 && right == 0 && bottom == 0 && left == 0; }

    // The padding with the spacing added on the side of the edge. A length that is negative or not
    // finite counts as 0. Without an edge, or without a spacing above 0, the padding is returned as
    // it is; otherwise every side is made sane first.
    DockEdgePadding addingEdgeSpacing(std::optional<DockEdge> edge, double spacing) const;

    friend bool operator==(const DockEdgePadding&, const DockEdgePadding&) = default;
};

// Negative, infinite or not-a-number lengths become 0.
double sanitizedLength(double value);

// All four keys are written; missing keys read as 0 and every side is made sane.
template <>
struct Coder<DockEdgePadding> {
    static DockEdgePadding decode(JsonView v, const CodingPath& path);
    static Json encode(const DockEdgePadding& v);
};

// Whether a dock sits on its screen's edge or folds into the notch area.
enum class DockLayoutMode { dock, notch };

template <>
struct EnumTraits<DockLayoutMode> {
    static constexpr std::string_view name = "DockLayoutMode";
    static constexpr std::pair<DockLayoutMode, std::string_view> cases[] = {{DockLayoutMode::dock, "dock"},
                                                                            {DockLayoutMode::notch, "notch"}};
};

// Reads "notch" as notch and any other text as dock.
template <>
struct Coder<DockLayoutMode> {
    static DockLayoutMode decode(JsonView v, const CodingPath& path);
    static Json encode(DockLayoutMode v);
};

}  // namespace wharfside
