/*
 * Converts a gauge's settings to and from JSON, describes them as text and picks the colour a
 * gauge is drawn in. Decoding and encoding use the same eight keys, so a setting added to one must
 * be added to the other or it is lost between a save and a load. The colour depends on the
 * reading's level and charging flag together with the style's mode and direction.
 */
#include "widgets/system/SystemGaugeConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>
#include <cmath>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/system/SystemUsageSampler.h"

namespace wharfside {

const Color SystemGaugeStyle::green{0.3, 0.85, 0.46, 1.0};
const Color SystemGaugeStyle::amber{1.0, 0.72, 0.2, 1.0};
const Color SystemGaugeStyle::red{1.0, 0.36, 0.4, 1.0};

SystemGaugeConfiguration Coder<SystemGaugeConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    SystemGaugeConfiguration c;
    c.id = r.required<Uuid>("id");
    // The fallbacks come from a default-constructed value, so they are stated once, in the member
    // initialisers.
    const SystemGaugeConfiguration defaults;
    c.colorMode = r.lenient("colorMode", defaults.colorMode);
    c.textColor = r.lenient("textColor", defaults.textColor);
    c.showLabel = r.lenient("showLabel", defaults.showLabel);
    c.fontSizePreset = r.lenient("fontSizePreset", defaults.fontSizePreset);
    c.refreshInterval =
        r.lenient("refreshInterval", defaults.refreshInterval, storedNumbers::gaugeRefreshInterval);
    // Colours are stored as CodableColor, so the default is converted to that form to serve as the
    // fallback.
    c.fixedColor = r.lenient("fixedColor", CodableColor::from(defaults.fixedColor)).color();
    c.textCustomColor = r.lenient("textCustomColor", CodableColor::from(defaults.textCustomColor)).color();
    return c;
}

Json Coder<SystemGaugeConfiguration>::encode(const SystemGaugeConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("colorMode", encodeJson(c.colorMode))
        .set("textColor", encodeJson(c.textColor))
        .set("textCustomColor", encodeJson(CodableColor::from(c.textCustomColor)))
        .set("showLabel", c.showLabel)
        .set("fontSizePreset", encodeJson(c.fontSizePreset))
        .set("refreshInterval", c.refreshInterval)
        .set("fixedColor", encodeJson(CodableColor::from(c.fixedColor)));
}

std::string describe(const SystemGaugeConfiguration& c) {
    return ConfigurationText("SystemGaugeConfiguration")
        .field("id", c.id)
        .field("colorMode", toRaw(c.colorMode))
        .field("fixedColor", c.fixedColor.hexString())
        .field("textColor", toRaw(c.textColor))
        .field("textCustomColor", c.textCustomColor.hexString())
        .field("showLabel", c.showLabel ? "true" : "false")
        .field("fontSizePreset", toRaw(c.fontSizePreset))
        .field("refreshInterval", c.refreshInterval)
        .str();
}

Color SystemGaugeStyle::tintColor(const SystemUsageReading& reading) const {
    // Tested first, so a charging battery is green at 5% and in fixed mode too.
    if (reading.charging) return green;
    if (colorMode == SystemGaugeColorMode::fixed) return fixedColor;
    // A level that is no number is below no threshold.
    const double f = reading.fraction;
    // The comparisons are strict: 0.14 is red, 0.15 amber and 0.35 green.
    if (direction == GaugeThresholdDirection::higherIsBetter)
        return f < 0.15 ? red : f < 0.35 ? amber : green;
    // Here 0.59 is green, 0.6 amber and 0.85 red. NaN ends red on this line and green on the one
    // above.
    return f < 0.6 ? green : f < 0.85 ? amber : red;
}

}  // namespace wharfside
