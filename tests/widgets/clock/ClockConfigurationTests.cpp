/*
 * Checks how a clock configuration and its themes are stored as JSON and read back, how
 * configurations compare, and how presets override single fields. The decoding cases start from
 * the JSON of a default configuration and change a key or two, so a refusal can be put down to
 * that edit. The remaining tests work mostly on values in memory: a layout preset sets the date
 * format and what shows, and a theme preset wins over the configuration's own colours and fonts.
 * The custom layout, or having no theme preset, hands the decision back to the single fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/clock/ClockTheme.h"

namespace wharfside {
namespace {

// The default uses the standard layout, so a case that leaves the layout alone is decoded under
// the rules of standard.
Json defaultJson() {
    return encodeJson(ClockConfiguration{});
}

// Each call edits its own fresh JSON, so cases cannot affect one another. A DecodeError passes
// through to the caller, which the refusing cases depend on.
ClockConfiguration decodeEdited(const std::function<void(Json&)>& edit) {
    Json json = defaultJson();
    edit(json);
    return decodeJson<ClockConfiguration>(json);
}

struct DecodingCase {
    const char* name;
    std::function<void(Json&)> edit;
    // When false, decoding must throw DecodeError and `check` is not consulted.
    bool decodes;
    // Left empty when decoding without an error is all that is asked; the loop tests it before the
    // call, because calling an empty std::function throws.
    std::function<void(const ClockConfiguration&)> check = {};
};

TEST(ClockConfiguration, DecodesWhatTheStoredFormAllowsAndRefusesTheRest) {
    const DecodingCase cases[] = {
        {"without showWeekday and cornerRadiusPreset",
         [](Json& j) {
             // These two keys may be absent and have fallbacks, false and moderate. Other keys,
             // such as transitionSpeed and clickAction below, are required, and leaving them out
             // is an error.
             j.erase("showWeekday");
             j.erase("cornerRadiusPreset");
         },
         true,
         [](const ClockConfiguration& c) {
             EXPECT_FALSE(c.showWeekday);
             EXPECT_EQ(c.cornerRadiusPreset, ClockCornerRadiusPreset::moderate);
         }},
        {"null optionals",
         [](Json& j) {
             // For a key that may be absent, null is accepted as well, whereas null for the
             // required showDate is refused further down.
             j["themePreset"] = nullptr;
             j["showWeekday"] = nullptr;
         },
         true, [](const ClockConfiguration& c) { EXPECT_FALSE(c.themePreset); }},
        {"unknown keys", [](Json& j) { j["somethingNew"] = 1; }, true},
        {"without transitionSpeed", [](Json& j) { j.erase("transitionSpeed"); }, false},
        {"without clickAction", [](Json& j) { j.erase("clickAction"); }, false},
        {"weight 200", [](Json& j) { j["timeFontWeight"] = 200; }, false},
        {"label weight as text", [](Json& j) { j["labelFontWeight"] = "400"; }, false},
        {"weight 700", [](Json& j) { j["labelFontWeight"] = 700; }, true,
         [](const ClockConfiguration& c) { EXPECT_EQ(c.labelFontWeight, FontWeight::bold); }},
        {"bare-string timezone", [](Json& j) { j["timezone"] = "Europe/Paris"; }, false},
        {"timezone object",
         [](Json& j) {
             j["timezone"] = Json{{"identifier", "Europe/Paris"}};
         },
         true, [](const ClockConfiguration& c) { EXPECT_EQ(c.timezone.identifier, "Europe/Paris"); }},
        {"theme naming no preset", [](Json& j) { j["themePreset"] = "sepia"; }, false},
        {"null required key", [](Json& j) { j["showDate"] = nullptr; }, false},
        {"standard with long", [](Json& j) { j["dateFormat"] = "long"; }, true,
         [](const ClockConfiguration& c) { EXPECT_EQ(c.dateFormat, DateFormatStyle::none); }},
        {"custom with long",
         [](Json& j) {
             // Custom has no date format of its own, so the stored one survives. The same "long"
             // under the default's standard layout reads back as none.
             j["layoutPreset"] = "custom";
             j["dateFormat"] = "long";
         },
         true, [](const ClockConfiguration& c) { EXPECT_EQ(c.dateFormat, DateFormatStyle::long_); }},
        {"full with short",
         [](Json& j) {
             // The preset wins over the stored format: full turns a stored "short" into long_.
             j["layoutPreset"] = "full";
             j["dateFormat"] = "short";
         },
         true, [](const ClockConfiguration& c) { EXPECT_EQ(c.dateFormat, DateFormatStyle::long_); }},
        {"12-hour raw value", [](Json& j) { j["timeFormat"] = "24h"; }, true,
         [](const ClockConfiguration& c) { EXPECT_EQ(c.timeFormat, ClockTimeFormat::twentyFour); }},
        {"click action raw value", [](Json& j) { j["clickAction"] = "system_prefs"; }, true,
         [](const ClockConfiguration& c) {
             EXPECT_EQ(c.clickAction, ClockClickAction::openSystemPreferences);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (!test.decodes) {
            EXPECT_THROW(decodeEdited(test.edit), DecodeError);
            continue;
        }
        const ClockConfiguration decoded = decodeEdited(test.edit);
        if (test.check) test.check(decoded);
    }
}

TEST(ClockConfiguration, DefaultWritesItsPresetAndLeavesOutWhatItLacks) {
    const ClockConfiguration defaults;
    const Json json = encodeJson(defaults);
    // Optional fields without a value are left out and not written as null, so adding a field or
    // giving one a default value changes this count.
    EXPECT_EQ(json.size(), 23u);
    EXPECT_EQ(json.at("themePreset"), "classic");
    EXPECT_FALSE(json.contains("backgroundColorCodable"));
    EXPECT_FALSE(json.contains("customDateFormat"));
    EXPECT_EQ(json.at("timeFontWeight"), 500);
    EXPECT_EQ(json.at("timezone"), (Json{{"identifier", ""}}));
    EXPECT_EQ(json.at("shadowColorCodable"),
              (Json{{"red", 0.0}, {"green", 0.0}, {"blue", 0.0}, {"alpha", 0.3}}));
    // The default keeps "short" under "standard"; read back, the preset decides.
    EXPECT_EQ(defaults.dateFormat, DateFormatStyle::short_);
    // Writing and reading the default back does not give an equal value: short_ is written as it
    // stands, and the standard layout turns it into none on reading.
    const auto decoded = decodeJson<ClockConfiguration>(json);
    EXPECT_EQ(decoded.dateFormat, DateFormatStyle::none);
    EXPECT_NE(decoded, defaults);
    // Changing this one field makes the two equal, which proves that the date format is the sole
    // difference and that the id survives the round trip.
    ClockConfiguration normalised = defaults;
    normalised.dateFormat = DateFormatStyle::none;
    EXPECT_EQ(decoded, normalised);
    EXPECT_EQ(std::hash<ClockConfiguration>{}(decoded), std::hash<ClockConfiguration>{}(normalised));
}

TEST(ClockConfiguration, EveryFieldTakesPartInEquality) {
    const ClockConfiguration base;
    // Each edit touches one field. An optional holding an empty text or a default colour must
    // differ from one holding nothing, and choosing custom keeps the date format, so the last edit
    // changes the layout alone.
    const std::function<void(ClockConfiguration&)> edits[] = {
        [](ClockConfiguration& c) { c.id = Uuid::generate(); },
        [](ClockConfiguration& c) { c.textColorCodable.alpha = 0.5; },
        [](ClockConfiguration& c) { c.backgroundColorCodable = CodableColor{}; },
        [](ClockConfiguration& c) { c.customDateFormat = ""; },
        [](ClockConfiguration& c) { c.timezone.identifier = "UTC"; },
        [](ClockConfiguration& c) { c.cornerRadiusPreset = ClockCornerRadiusPreset::pill; },
        [](ClockConfiguration& c) { c.setLayoutPreset(ClockLayoutPreset::custom); },
    };
    for (const auto& edit : edits) {
        // Copied from `base` each time, so the edits do not add up and the id stays the same
        // unless the edit replaces it.
        ClockConfiguration changed = base;
        edit(changed);
        EXPECT_NE(changed, base);
        // Hashes of unequal values may collide in general, so this asks for more than std::hash
        // promises; it shows that each edited field goes into the hash.
        EXPECT_NE(std::hash<ClockConfiguration>{}(changed), std::hash<ClockConfiguration>{}(base));
    }
}

TEST(ClockConfiguration, AssigningAPresetSetsTheDateFormatButCustomKeepsIt) {
    ClockConfiguration c;
    c.setLayoutPreset(ClockLayoutPreset::custom);
    c.dateFormat = DateFormatStyle::long_;
    // The steps run on one object, and each custom step expects what the step before it left:
    // short_ after detailed, none after minimal.
    const std::pair<ClockLayoutPreset, DateFormatStyle> steps[] = {
        {ClockLayoutPreset::custom, DateFormatStyle::long_},
        {ClockLayoutPreset::detailed, DateFormatStyle::short_},
        {ClockLayoutPreset::custom, DateFormatStyle::short_},
        {ClockLayoutPreset::full, DateFormatStyle::long_},
        {ClockLayoutPreset::minimal, DateFormatStyle::none},
        {ClockLayoutPreset::custom, DateFormatStyle::none},
        {ClockLayoutPreset::standard, DateFormatStyle::none},
    };
    for (const auto& [preset, expected] : steps) {
        c.setLayoutPreset(preset);
        EXPECT_EQ(c.dateFormat, expected) << toRaw(preset);
    }
}

TEST(ClockConfiguration, PresetsDecideWhatShowsUnlessCustom) {
    ClockConfiguration none;
    // The flags are set to extremes so that a preset has to work against them: full shows
    // everything with all flags off, and minimal shows the first component alone with all of them
    // on.
    none.showSeconds = none.showDate = none.showWeekday = none.showTimezone = none.showTimezoneOffset = false;
    ClockConfiguration all = none;
    all.showSeconds = all.showDate = all.showWeekday = all.showTimezone = all.showTimezoneOffset = true;
    ClockConfiguration onlyZone = none;
    onlyZone.showTimezone = true;
    const struct {
        ClockConfiguration flags;
        ClockLayoutPreset preset;
        // The first component is true in every row, even with all flags off under full, and no
        // flag is set for it. Under custom the other five follow the flags, so onlyZone turns on
        // the fifth alone.
        ClockVisibleComponents expected;
    } cases[] = {
        {none, ClockLayoutPreset::full, {true, true, true, true, true, true}},
        {all, ClockLayoutPreset::minimal, {true, false, false, false, false, false}},
        {all, ClockLayoutPreset::standard, {true, true, false, false, false, false}},
        {none, ClockLayoutPreset::detailed, {true, true, true, false, false, false}},
        {onlyZone, ClockLayoutPreset::custom, {true, false, false, false, true, false}},
        {all, ClockLayoutPreset::custom, {true, true, true, true, true, true}},
    };
    // Taken by value because assigning the preset changes the configuration, and the table is
    // const.
    for (auto test : cases) {
        test.flags.setLayoutPreset(test.preset);
        EXPECT_EQ(test.flags.visibleComponents(), test.expected) << toRaw(test.preset);
    }
}

TEST(ClockTheme, APresetWinsOverTheConfigurationsOwnFields) {
    ClockConfiguration c;
    // The configuration's own values all differ from neon's, so each check below can tell which of
    // the two was used.
    c.textColorCodable = {0.2, 0.3, 0.4, 1};
    c.backgroundColorCodable = CodableColor{0.5, 0.5, 0.5, 0.5};
    c.fontFamily = ClockFontFamily::monospace;
    c.timeFontWeight = FontWeight::thin;
    c.shadowIntensity = 1;
    c.themePreset = ClockThemePreset::neon;
    const ClockTheme neon = resolvedTheme(c);
    EXPECT_EQ(neon.primaryTextColor, (Color{0, 1, 1, 1}));
    EXPECT_EQ(neon.backgroundColor, Color::black());
    EXPECT_EQ(neon.shadowIntensity, 10);
    EXPECT_EQ(neon.fontFamily, ClockFontFamily::rounded);
    EXPECT_EQ(themeIdentifier(c), "neon");

    // Dropping the preset brings back the configuration's own values, which shows that resolving
    // the theme had not overwritten them.
    c.themePreset.reset();
    const ClockTheme own = resolvedTheme(c);
    EXPECT_EQ(own.primaryTextColor, (Color{0.2, 0.3, 0.4, 1}));
    EXPECT_EQ(own.backgroundColor, (Color{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(own.fontFamily, ClockFontFamily::monospace);
    EXPECT_EQ(own.timeFontWeight, FontWeight::thin);
    EXPECT_EQ(own.shadowIntensity, 1);
    EXPECT_EQ(themeIdentifier(c), "custom");
}

TEST(ClockTheme, ThemesCodeWithAnOptionalBackground) {
    // Going through all presets covers themes with and without a background; one without it leaves
    // the key out.
    for (const ClockThemePreset preset : allCases<ClockThemePreset>()) {
        const ClockTheme& theme = ClockTheme::theme(preset);
        const Json json = encodeJson(theme);
        EXPECT_EQ(json.contains("backgroundColor"), theme.backgroundColor.has_value()) << toRaw(preset);
        EXPECT_EQ(decodeJson<ClockTheme>(json), theme) << toRaw(preset);
    }
    Json minimalist = encodeJson(ClockTheme::theme(ClockThemePreset::minimalist));
    // An explicit null reads the same as a missing key.
    minimalist["backgroundColor"] = nullptr;
    EXPECT_FALSE(decodeJson<ClockTheme>(minimalist).backgroundColor);
    // The JSON was decoded without an error just before this edit, so the refusal comes from 250,
    // which is not one of the accepted weights.
    minimalist["labelFontWeight"] = 250;
    EXPECT_THROW(decodeJson<ClockTheme>(minimalist), DecodeError);
    EXPECT_EQ(displayName(ClockThemePreset::liquidGlass), "Liquid Glass");
}

}  // namespace
}  // namespace wharfside
