#pragma once

#include "model/StoredNumberRanges.h"
#include "platform/JsonFwd.h"
#include "platform/Range.h"

namespace wharfside {

// A dock's icon magnification as the user set it, its numbers within the ranges the properties page
// offers (stored ones are held to them when read).
struct DockMagnificationSettings {
    static constexpr Range<double> kMaxScaleRange = storedNumbers::dockMagnificationScale;
    static constexpr Range<double> kFalloffRadiusRange = storedNumbers::dockMagnificationReach;

    bool enabled = false;
    double maxScale = 1.5;
    double falloffRadius = 96.0;
    bool userConfigured = false;

    friend bool operator==(const DockMagnificationSettings&, const DockMagnificationSettings&) = default;
};

// Writes all four keys. Reads missing or null keys as the defaults; a default that was stored as
// enabled without the user having configured it comes back disabled.
template <>
struct Coder<DockMagnificationSettings> {
    static DockMagnificationSettings decode(JsonView v, const CodingPath& path);
    static Json encode(const DockMagnificationSettings& v);
};

}  // namespace wharfside
