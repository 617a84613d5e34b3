/*
 * Turns the clock's presets into concrete values and carries a configuration to and from JSON,
 * into a line of text and into a hash. The layout preset is the one setting with a side effect:
 * setting it can overwrite `dateFormat`, which is why decoding applies it last. `decode`, `encode`
 * and the hash cover the same fields, so a new field has to be added to all three, while
 * `describe` shows a selection.
 */
#include "widgets/clock/ClockConfiguration.h"
#include "model/StoredNumberRanges.h"

#include "model/HashCombine.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

namespace {

std::string_view yesNo(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The pill value is a nominal 999 that is not limited to the clock's size here.
double cornerRadius(ClockCornerRadiusPreset preset) {
    switch (preset) {
        case ClockCornerRadiusPreset::sharp:
            return 0;
        case ClockCornerRadiusPreset::subtle:
            return 4;
        case ClockCornerRadiusPreset::moderate:
            return 8;
        case ClockCornerRadiusPreset::rounded:
            return 16;
        case ClockCornerRadiusPreset::pill:
            return 999;
    }
    // Reached only by a value outside the enumerators. It equals `moderate`, which is also what
    // decoding assumes when the key is absent.
    return 8;
}

// An empty result means that the preset has no say and the present date format stays. That differs
// from `none`, which is a definite format and replaces the present one.
std::optional<DateFormatStyle> impliedDateFormat(ClockLayoutPreset preset) {
    switch (preset) {
        case ClockLayoutPreset::minimal:
        case ClockLayoutPreset::standard:
            return DateFormatStyle::none;
        case ClockLayoutPreset::detailed:
            return DateFormatStyle::short_;
        case ClockLayoutPreset::full:
            return DateFormatStyle::long_;
        case ClockLayoutPreset::custom:
            break;
    }
    return std::nullopt;
}

// The overwritten format is not remembered. Going from `long_` to `minimal` sets `none`, and
// switching on to `custom` then leaves `none` instead of bringing `long_` back.
void ClockConfiguration::setLayoutPreset(ClockLayoutPreset preset) {
    layoutPreset_ = preset;
    if (const auto implied = impliedDateFormat(preset)) dateFormat = *implied;
}

// The stored toggles count only for the custom layout; the other presets ignore them but leave
// them unchanged. The values are positional, in the order of the last return: after the leading
// true come seconds, date, weekday, time zone and offset. So `standard` adds seconds and
// `detailed` adds the date, and members not listed take their defaults. Reordering the struct's
// members would silently change what each preset shows.
ClockVisibleComponents ClockConfiguration::visibleComponents() const {
    switch (layoutPreset_) {
        case ClockLayoutPreset::minimal:
            return {};
        case ClockLayoutPreset::standard:
            return {true, true};
        case ClockLayoutPreset::detailed:
            return {true, true, true};
        case ClockLayoutPreset::full:
            return {true, true, true, true, true, true};
        case ClockLayoutPreset::custom:
            break;
    }
    return {true, showSeconds, showDate, showWeekday, showTimezone, showTimezoneOffset};
}

// Compares with the known weights instead of casting, so a number that matches none of them throws
// and never becomes an invalid enumerator. A weight added to the enum must be added to this list
// too, or it could be saved but not read back.
FontWeight Coder<FontWeight>::decode(JsonView v, const CodingPath& path) {
    const int raw = Coder<int>::decode(v, path);
    for (const FontWeight weight : {FontWeight::thin, FontWeight::light, FontWeight::regular,
                                    FontWeight::medium, FontWeight::semibold, FontWeight::bold})
        if (static_cast<int>(weight) == raw) return weight;
    throw DecodeError::dataCorrupted(
        path, "Cannot initialize FontWeight from invalid Int value " + std::to_string(raw));
}

// The enumerator's number is what gets stored, so renumbering the enum would change the meaning of
// saved configurations or make them unreadable.
Json Coder<FontWeight>::encode(FontWeight weight) {
    return static_cast<int>(weight);
}

// The zone is an object with one key, not a bare string. The identifier is taken as it stands;
// whether such a time zone exists is not checked here.
ClockTimezone Coder<ClockTimezone>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("identifier")};
}

Json Coder<ClockTimezone>::encode(const ClockTimezone& zone) {
    return Json{{"identifier", zone.identifier}};
}

// Keys read through `valueOr` or `optional` may be absent: the weekday toggle then becomes false
// and the corners `moderate`, while the theme, the background colour and the custom date format
// stay empty.
ClockConfiguration Coder<ClockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    ClockConfiguration c;
    c.id = r.required<Uuid>("id");
    c.timeFormat = r.required<ClockTimeFormat>("timeFormat");
    c.showSeconds = r.required<bool>("showSeconds");
    c.clockSize = r.required("clockSize", storedNumbers::clockSize);
    c.textColorCodable = r.required<CodableColor>("textColorCodable");
    // Held back in a local until every other field is read, because the setter also changes
    // `dateFormat`.
    const auto preset = r.required<ClockLayoutPreset>("layoutPreset");
    c.showDate = r.required<bool>("showDate");
    c.showWeekday = r.valueOr("showWeekday", false);
    c.showTimezone = r.required<bool>("showTimezone");
    c.dateFormat = r.required<DateFormatStyle>("dateFormat");
    c.timezone = r.required<ClockTimezone>("timezone");
    c.showTimezoneLabel = r.required<bool>("showTimezoneLabel");
    c.showTimezoneOffset = r.required<bool>("showTimezoneOffset");
    c.fontFamily = r.required<ClockFontFamily>("fontFamily");
    c.timeFontWeight = r.required<FontWeight>("timeFontWeight");
    c.labelFontWeight = r.required<FontWeight>("labelFontWeight");
    c.themePreset = r.optional<ClockThemePreset>("themePreset");
    c.secondaryTextColorCodable = r.required<CodableColor>("secondaryTextColorCodable");
    c.shadowColorCodable = r.required<CodableColor>("shadowColorCodable");
    c.shadowIntensity = r.required("shadowIntensity", ClockConfiguration::kShadowIntensityRange);
    c.backgroundColorCodable = r.optional<CodableColor>("backgroundColorCodable");
    // The fade between faces, which is repainted every frame while it runs.
    c.transitionSpeed = r.required("transitionSpeed", storedNumbers::clockTransitionSpeed);
    c.customDateFormat = r.optional<std::string>("customDateFormat");
    c.clickAction = r.required<ClockClickAction>("clickAction");
    c.cornerRadiusPreset = r.valueOr("cornerRadiusPreset", ClockCornerRadiusPreset::moderate);
    // Must follow the reading of `dateFormat`, so that the preset wins over a stored format that
    // disagrees: `detailed` stored with `long_` loads as `short_`. With `custom` the stored format
    // is kept. Called earlier, the stored value would overwrite the implied one.
    c.setLayoutPreset(preset);
    return c;
}

// The keys must match those in `decode` letter for letter. Empty optionals are left out instead of
// being written as null, and `decode` reads those same three keys as optional.
Json Coder<ClockConfiguration>::encode(const ClockConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("timeFormat", c.timeFormat)
        .set("showSeconds", c.showSeconds)
        .set("clockSize", c.clockSize)
        .set("textColorCodable", c.textColorCodable)
        .set("layoutPreset", c.layoutPreset())
        .set("showDate", c.showDate)
        .set("showWeekday", c.showWeekday)
        .set("showTimezone", c.showTimezone)
        .set("dateFormat", c.dateFormat)
        .set("timezone", c.timezone)
        .set("showTimezoneLabel", c.showTimezoneLabel)
        .set("showTimezoneOffset", c.showTimezoneOffset)
        .set("fontFamily", c.fontFamily)
        .set("timeFontWeight", c.timeFontWeight)
        .set("labelFontWeight", c.labelFontWeight)
        .setIfPresent("themePreset", c.themePreset)
        .set("secondaryTextColorCodable", c.secondaryTextColorCodable)
        .set("shadowColorCodable", c.shadowColorCodable)
        .set("shadowIntensity", c.shadowIntensity)
        .setIfPresent("backgroundColorCodable", c.backgroundColorCodable)
        .set("transitionSpeed", c.transitionSpeed)
        .setIfPresent("customDateFormat", c.customDateFormat)
        .set("clickAction", c.clickAction)
        .set("cornerRadiusPreset", c.cornerRadiusPreset);
}

// The colours, the font weights, the time zone's label and offset toggles and the custom date
// format are not in the text. Two configurations that differ only there read the same, so the text
// does not serve for comparison.
std::string describe(const ClockConfiguration& c) {
    return ConfigurationText("ClockConfiguration")
        .field("id", c.id)
        .field("timeFormat", toRaw(c.timeFormat))
        .field("showSeconds", yesNo(c.showSeconds))
        .field("clockSize", c.clockSize)
        .field("layoutPreset", toRaw(c.layoutPreset()))
        .field("showDate", yesNo(c.showDate))
        .field("showWeekday", yesNo(c.showWeekday))
        .field("showTimezone", yesNo(c.showTimezone))
        .field("dateFormat", toRaw(c.dateFormat))
        .field("timezone", c.timezone.identifier)
        .field("fontFamily", toRaw(c.fontFamily))
        .field("themePreset", c.themePreset ? toRaw(*c.themePreset) : "nil")
        .field("shadowIntensity", c.shadowIntensity)
        .field("transitionSpeed", c.transitionSpeed)
        .field("clickAction", toRaw(c.clickAction))
        .field("cornerRadiusPreset", toRaw(c.cornerRadiusPreset))
        .str();
}

}  // namespace wharfside

// Equal configurations must give equal hashes, so a field that equality ignores must not be added
// here. The id takes part, so two clocks with the same settings but different ids feed different
// input. Being `noexcept`, the function would end the program if a member's hash threw.
std::size_t std::hash<wharfside::ClockConfiguration>::operator()(
    const wharfside::ClockConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    // Each call below folds one field into this value through the reference.
    std::size_t seed = 0;
    hashCombine(seed, c.id);
    hashCombine(seed, c.timeFormat);
    hashCombine(seed, c.showSeconds);
    hashCombine(seed, c.clockSize);
    hashCombine(seed, c.textColorCodable);
    hashCombine(seed, c.layoutPreset());
    hashCombine(seed, c.showDate);
    hashCombine(seed, c.showWeekday);
    hashCombine(seed, c.showTimezone);
    hashCombine(seed, c.dateFormat);
    // The zone enters through its identifier string, so it needs no hash of its own.
    hashCombine(seed, c.timezone.identifier);
    hashCombine(seed, c.showTimezoneLabel);
    hashCombine(seed, c.showTimezoneOffset);
    hashCombine(seed, c.fontFamily);
    hashCombine(seed, c.timeFontWeight);
    hashCombine(seed, c.labelFontWeight);
    // Optionals are passed whole, here and below, so an empty one is hashed without being
    // dereferenced.
    hashCombine(seed, c.themePreset);
    hashCombine(seed, c.secondaryTextColorCodable);
    hashCombine(seed, c.shadowColorCodable);
    hashCombine(seed, c.shadowIntensity);
    hashCombine(seed, c.backgroundColorCodable);
    hashCombine(seed, c.transitionSpeed);
    hashCombine(seed, c.customDateFormat);
    hashCombine(seed, c.clickAction);
    hashCombine(seed, c.cornerRadiusPreset);
    return seed;
}
