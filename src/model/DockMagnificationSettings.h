#pragma once

#include "platform/JsonFwd.h"

namespace wharfside {

// A dock's icon magnification as the user set it. The numbers are kept as stored; the pose model
// brings them into range when it uses them.
struct DockMagnificationSettings {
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
