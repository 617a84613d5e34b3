/*
 * Places numbered clicks within a measure, converts metronome settings to and from JSON and into
 * descriptive text, and estimates a tempo from tap times. Accent and beat both rest on one
 * position helper, so they agree on where a measure begins, even for negative clicks. Decoding and
 * encoding use the same keys, and a missing background colour is expressed by leaving its key out.
 * The tap calculator stands apart: it keeps its own list of times and never touches a
 * configuration.
 */
#include "widgets/tools/MetronomeConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>
#include <cmath>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

namespace {

// The click's place within its measure, 0 to one less than the clicks of a measure.
long long metronomeMeasurePosition(const MetronomeConfiguration& c, long long click) {
    // At least 1, since beatCount() never returns less, so the remainders below cannot divide by
    // zero. The cast makes the multiplication 64 bits wide.
    const long long perMeasure = static_cast<long long>(c.beatCount()) * clicksPerBeat(c.subdivision);
    // A C++ remainder takes the sign of the dividend, hence the second step: with 8 clicks per
    // measure, click -1 gives -1, then 7, the last click of the measure before.
    return ((click % perMeasure) + perMeasure) % perMeasure;
}

}  // namespace

// With 4 beats of eighths, positions 2, 4 and 6 are medium and the odd ones weak. With quarters
// every position starts a beat, so none is weak.
MetronomeAccent MetronomeConfiguration::accent(long long click) const {
    const long long position = metronomeMeasurePosition(*this, click);
    if (position == 0) return accentFirstBeat ? MetronomeAccent::strong : MetronomeAccent::medium;
    return position % clicksPerBeat(subdivision) == 0 ? MetronomeAccent::medium : MetronomeAccent::weak;
}

int MetronomeConfiguration::beat(long long click) const {
    // Whole division drops the clicks inside a beat: with triplets, position 7 is beat 2.
    return static_cast<int>(metronomeMeasurePosition(*this, click) / clicksPerBeat(subdivision));
}

MetronomeConfiguration Coder<MetronomeConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    MetronomeConfiguration c;
    c.id = r.required<Uuid>("id");
    // Supplies the default for each lenient read, so those values are stated once, in the struct's
    // member initialisers.
    const MetronomeConfiguration d;
    c.bpm = r.lenient("bpm", d.bpm,
                      Range{MetronomeConfiguration::kMinimumBPM, MetronomeConfiguration::kMaximumBPM});
    c.beatsPerMeasure =
        r.lenient("beatsPerMeasure", d.beatsPerMeasure,
                  Range{MetronomeConfiguration::kMinimumBeats, MetronomeConfiguration::kMaximumBeats});
    c.subdivision = r.lenient("subdivision", d.subdivision);
    c.timbre = r.lenient("timbre", d.timbre);
    c.accentFirstBeat = r.lenient("accentFirstBeat", d.accentFirstBeat);
    c.volume = r.lenient("volume", d.volume, storedNumbers::metronomeVolume);
    c.showBpmLabel = r.lenient("showBpmLabel", d.showBpmLabel);
    c.accentColor = r.lenient("accentColor", CodableColor::from(d.accentColor)).color();
    // An unreadable background ends up like an absent one, as no colour, instead of failing the
    // whole configuration.
    try {
        if (const auto background = r.optional<CodableColor>("backgroundColor"))
            c.backgroundColor = background->color();
    } catch (const DecodeError&) {
    }
    return c;
}

Json Coder<MetronomeConfiguration>::encode(const MetronomeConfiguration& c) {
    JsonObject object;
    object.set("id", c.id)
        .set("bpm", c.bpm)
        .set("beatsPerMeasure", c.beatsPerMeasure)
        .set("subdivision", encodeJson(c.subdivision))
        .set("timbre", encodeJson(c.timbre))
        .set("accentFirstBeat", c.accentFirstBeat)
        .set("volume", c.volume)
        .set("showBpmLabel", c.showBpmLabel)
        .set("accentColor", encodeJson(CodableColor::from(c.accentColor)));
    if (c.backgroundColor) object.set("backgroundColor", encodeJson(CodableColor::from(*c.backgroundColor)));
    return Json(std::move(object));
}

std::string describe(const MetronomeConfiguration& c) {
    return ConfigurationText("MetronomeConfiguration")
        .field("id", c.id)
        .field("bpm", std::to_string(c.bpm))
        .field("beatsPerMeasure", std::to_string(c.beatsPerMeasure))
        .field("subdivision", toRaw(c.subdivision))
        .field("timbre", toRaw(c.timbre))
        .field("accentFirstBeat", c.accentFirstBeat ? "true" : "false")
        .field("volume", c.volume)
        .field("showBpmLabel", c.showBpmLabel ? "true" : "false")
        .field("accentColor", c.accentColor.hexString())
        .field("backgroundColor", c.backgroundColor ? c.backgroundColor->hexString() : "nil")
        .str();
}

std::optional<int> TapTempoCalculator::registerTap(double seconds) {
    // A pause of exactly the reset interval still continues the series.
    if (!timestamps.empty() && seconds - timestamps.back() > resetInterval) timestamps.clear();
    timestamps.push_back(seconds);
    // Six kept taps give five gaps. With maxTaps below 2 no gap is ever left and the result stays
    // empty.
    if (timestamps.size() > maxTaps)
        timestamps.erase(timestamps.begin(), timestamps.end() - static_cast<std::ptrdiff_t>(maxTaps));
    if (timestamps.size() < 2) return std::nullopt;
    double sum = 0;
    for (std::size_t i = 1; i < timestamps.size(); ++i) sum += timestamps[i] - timestamps[i - 1];
    const double mean = sum / double(timestamps.size() - 1);
    // The negated test also turns away a NaN mean, and taps at one instant never reach the
    // division. Taps at 0, 0.5 and 1.0 s have a mean of 0.5 and give 120.
    if (!(mean > 0)) return std::nullopt;
    return static_cast<int>(std::lround(60.0 / mean));
}

}  // namespace wharfside
