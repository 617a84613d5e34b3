/*
 * Decodes each key in its own try block, so a malformed preset still lets the legacy scale decide,
 * and a malformed scale counts as none.
 */
#include "widgets/core/FontSizePreset.h"

#include "platform/JsonCoding.h"

namespace wharfside {

FontSizePreset readFontSizePreset(const ObjectReader& reader) {
    try {
        if (const auto preset = reader.optional<FontSizePreset>("fontSizePreset")) return *preset;
    } catch (const DecodeError&) {
    }
    std::optional<double> scale;
    try {
        scale = reader.optional<double>("fontSize");
    } catch (const DecodeError&) {
    }
    return presetForLegacyScale(scale);
}

}  // namespace wharfside
