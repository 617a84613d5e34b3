/*
 * Converts a pet widget's settings to JSON, descriptive text and a hash, and reads the JSON back,
 * including a form that gave the size as a number.
 */
#include "widgets/pet/PixiePawConfiguration.h"

#include "model/HashCombine.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

double pixiePawWidthMultiplier(PixiePawWidgetSize size) {
    switch (size) {
        case PixiePawWidgetSize::regular:
            return 1.0;
        case PixiePawWidgetSize::medium:
            return 1.75;
        case PixiePawWidgetSize::large:
            return 2.5;
    }
    // A value outside the enum gets the width of medium, which is also the default size.
    return 1.75;
}

std::string describe(const PixiePawConfiguration& c) {
    return ConfigurationText("PixiePawConfiguration")
        .field("id", c.id)
        .field("petName", c.petName)
        .field("statsEnabled", c.statsEnabled ? "true" : "false")
        .field("widgetSize", toRaw(c.widgetSize))
        .str();
}

PixiePawConfiguration Coder<PixiePawConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The fresh object supplies the defaults for absent keys: "Whiskers", stats off and medium.
    PixiePawConfiguration c;
    c.id = r.required<Uuid>("id");
    c.petName = r.valueOr("petName", c.petName);
    c.statsEnabled = r.valueOr("statsEnabled", c.statsEnabled);
    if (const auto size = r.optional<PixiePawWidgetSize>("widgetSize")) {
        c.widgetSize = *size;
    } else if (const auto multiplier = r.optional<double>("widthMultiplier")) {
        // The bounds belong to the smaller size: 1.25 gives regular, 1.5 and 2.0 give medium, 2.1
        // gives large. The current factors 1.0, 1.75 and 2.5 map back to their own sizes.
        c.widgetSize = *multiplier <= 1.25  ? PixiePawWidgetSize::regular
                       : *multiplier <= 2.0 ? PixiePawWidgetSize::medium
                                            : PixiePawWidgetSize::large;
    }
    return c;
}

// The size is written by name only, so settings read from a number change form at the next save.
Json Coder<PixiePawConfiguration>::encode(const PixiePawConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("petName", c.petName)
        .set("statsEnabled", c.statsEnabled)
        .set("widgetSize", c.widgetSize);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::PixiePawConfiguration>::operator()(
    const wharfside::PixiePawConfiguration& c) const noexcept {
    // Uses the same four fields as the equality operator, so equal configurations hash alike.
    std::size_t seed = 0;
    wharfside::hashCombine(seed, c.id);
    wharfside::hashCombine(seed, c.petName);
    wharfside::hashCombine(seed, c.statsEnabled);
    wharfside::hashCombine(seed, static_cast<int>(c.widgetSize));
    return seed;
}
