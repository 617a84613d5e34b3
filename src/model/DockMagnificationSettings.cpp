/*
 * Reads and writes a dock's magnification settings, correcting one stored combination after all
 * four values have been read.
 */
#include "DockMagnificationSettings.h"
#include "platform/JsonCoding.h"

namespace wharfside {

DockMagnificationSettings Coder<DockMagnificationSettings>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    const DockMagnificationSettings defaults;
    DockMagnificationSettings s;
    s.enabled = reader.valueOr("enabled", defaults.enabled);
    s.maxScale = reader.valueOr("maxScale", defaults.maxScale, DockMagnificationSettings::kMaxScaleRange);
    s.falloffRadius = reader.valueOr("falloffRadius", defaults.falloffRadius,
                                     DockMagnificationSettings::kFalloffRadiusRange);
    s.userConfigured = reader.valueOr("userConfigured", defaults.userConfigured);
    // The comparison uses the values as read, after the ranges were applied. A stored {"enabled":
    // true} alone matches the defaults and comes back disabled, while a scale or radius that
    // differs from them, or userConfigured set to true, keeps it enabled.
    if (s.enabled && !s.userConfigured && s.maxScale == defaults.maxScale &&
        s.falloffRadius == defaults.falloffRadius)
        s.enabled = false;
    return s;
}

Json Coder<DockMagnificationSettings>::encode(const DockMagnificationSettings& s) {
    return JsonObject()
        .set("enabled", s.enabled)
        .set("maxScale", s.maxScale)
        .set("falloffRadius", s.falloffRadius)
        .set("userConfigured", s.userConfigured);
}

}  // namespace wharfside
