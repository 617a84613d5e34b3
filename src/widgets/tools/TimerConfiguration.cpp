/*
 * Converts a timer's configuration to and from JSON, describes it as text, and formats seconds as
 * a clock time. Decoding and encoding share their key names, so a key renamed in one must be
 * renamed in the other, and settings already stored under the old name would fall back to the
 * default.
 */
#include "widgets/tools/TimerConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

TimerConfiguration Coder<TimerConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    TimerConfiguration c;
    c.id = r.required<Uuid>("id");
    // The fallbacks come from the struct's own initialisers, so a default changed there also
    // applies to stored settings that lack the key.
    const TimerConfiguration defaults;
    c.durationSeconds = r.lenient("durationSeconds", defaults.durationSeconds, storedNumbers::timerDuration);
    c.playSoundOnFinish = r.lenient("playSoundOnFinish", defaults.playSoundOnFinish);
    c.repeatUntilStopped = r.lenient("repeatUntilStopped", defaults.repeatUntilStopped);
    c.finishSoundName = r.lenient("finishSoundName", defaults.finishSoundName);
    c.label = r.lenient("label", defaults.label);
    c.showLabel = r.lenient("showLabel", defaults.showLabel);
    c.fontSizePreset = r.lenient("fontSizePreset", defaults.fontSizePreset);
    // Colours pass through CodableColor in both directions; the fallback is converted too, so that
    // both cases end in the same color() call.
    c.accentColor = r.lenient("accentColor", CodableColor::from(defaults.accentColor)).color();
    return c;
}

Json Coder<TimerConfiguration>::encode(const TimerConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("durationSeconds", c.durationSeconds)
        .set("playSoundOnFinish", c.playSoundOnFinish)
        .set("repeatUntilStopped", c.repeatUntilStopped)
        .set("finishSoundName", c.finishSoundName)
        .set("label", c.label)
        .set("showLabel", c.showLabel)
        .set("fontSizePreset", encodeJson(c.fontSizePreset))
        .set("accentColor", encodeJson(CodableColor::from(c.accentColor)));
}

std::string describe(const TimerConfiguration& c) {
    return ConfigurationText("TimerConfiguration")
        .field("id", c.id)
        .field("durationSeconds", std::to_string(c.durationSeconds))
        .field("playSoundOnFinish", c.playSoundOnFinish ? "true" : "false")
        .field("repeatUntilStopped", c.repeatUntilStopped ? "true" : "false")
        .field("finishSoundName", c.finishSoundName)
        .field("accentColor", c.accentColor.hexString())
        .field("label", c.label)
        .field("showLabel", c.showLabel ? "true" : "false")
        .field("fontSizePreset", toRaw(c.fontSizePreset))
        .str();
}

std::string formatCountdown(std::int64_t seconds) {
    const std::int64_t n = std::max<std::int64_t>(seconds, 0);
    // 3725 seconds give h = 1, m = (3725 - 3600) / 60 = 2 and s = 5, shown as "1:02:05"; 3599 is
    // still "59:59".
    const std::int64_t h = n / 3600, m = (n - 3600 * h) / 60, s = n % 60;
    // Ample for the largest 64-bit count, whose hours take 16 digits.
    char text[48];
    if (n < 3600)
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, m, s);
    else
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, h, m, s);
    return text;
}

}  // namespace wharfside
