/*
 * Reads and writes the Stripe widget's configuration as JSON, builds it through the widget
 * registry, and turns its periods into start and end instants. Most reading tests begin with one
 * stored form, change or remove a key and decode the result. Some fields are strict and fail the
 * whole reading, while others fall back to a default; the registry answers a failed reading with a
 * default configuration. Two tests change process-wide state, the keychain query and the default
 * locale, and set it again before they end.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "../../support/KeychainQueries.h"
#include "model/AppSettings.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/sim/ManualClock.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stripe/StripeConfiguration.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {
namespace {

// Leaves out the optional keys, such as the period, the volume type, both forms of text size and
// the key flag, so a test adds just the one it is about. Each call returns a new object that can
// be changed freely.
Json storedStripeConfiguration() {
    return Json{{"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                {"text", "$1.00"},
                {"textColor", {{"red", 1}, {"green", 1}, {"blue", 1}, {"alpha", 1}}},
                {"showText", true},
                {"iconName", "creditcard.fill"},
                {"iconColor", {{"red", 0.2}, {"green", 0.3}, {"blue", 1}, {"alpha", 1}}},
                {"showIcon", true},
                {"fontFamily", "monospace"},
                {"refreshInterval", 300}};
}

// Goes through text instead of handing the object over, so parsing is tested along with decoding.
StripeConfiguration readStripe(const Json& json) {
    return decodeJsonText<StripeConfiguration>(writeJson(json));
}

TEST(FontSizePresetTest, LegacyScalesAndCards) {
    // Both limits belong to medium: 0.8 and 1.2 are medium, 0.79 is small and 1.21 is large. No
    // scale at all is medium too.
    const std::pair<std::optional<double>, FontSizePreset> scales[] = {
        {0.79, FontSizePreset::small},
        {0.8, FontSizePreset::medium},
        {1.2, FontSizePreset::medium},
        {1.21, FontSizePreset::large},
        {std::nullopt, FontSizePreset::medium}};
    for (const auto& [scale, preset] : scales)
        EXPECT_EQ(presetForLegacyScale(scale), preset) << scale.value_or(-1);

    // Stored names are matched with their case, so "large" is no preset while "Large" is one.
    EXPECT_FALSE(fromRaw<FontSizePreset>("large"));
    EXPECT_THROW(decodeJsonText<FontSizePreset>("\"large\""), DecodeError);
    EXPECT_EQ(decodeJsonText<FontSizePreset>("\"Large\""), FontSizePreset::large);

    const std::tuple<FontSizePreset, const char*, const char*> cards[] = {
        {FontSizePreset::small, "Small", "60%"},
        {FontSizePreset::medium, "Medium", "100%"},
        {FontSizePreset::large, "Large", "140%"}};
    for (const auto& [preset, name, percent] : cards) {
        EXPECT_EQ(displayName(preset), name);
        EXPECT_EQ(FontSizePresetCard::percentLabel(preset), percent);
        // The card shows the preset's own description, so the two texts must not drift apart.
        EXPECT_EQ(FontSizePresetCard::description(preset).toStdString(), description(preset));
    }
}

TEST(StripeConfigurationTest, MissingOptionalFieldsTakeTheirDefaults) {
    const auto c = readStripe(storedStripeConfiguration());
    EXPECT_EQ(c.clickAction, StripeClickAction::openSettings);
    EXPECT_EQ(c.volumeType, StripeVolumeType::gross);
    EXPECT_EQ(c.dateRange, StripeDateRange::monthToDate);
    // Dates and the background colour have no default value; they stay empty when their keys are
    // missing.
    EXPECT_FALSE(c.customStartDate || c.customEndDate || c.lastFetchDate || c.backgroundColor);
    EXPECT_EQ(c.fontSizePreset, FontSizePreset::medium);
    EXPECT_EQ(c.fontFamily, ClockFontFamily::monospace);
    EXPECT_EQ(c.iconColor, (Color{0.2, 0.3, 1, 1}));
}

TEST(StripeConfigurationTest, TextSizeFromPresetOrLegacyScale) {
    struct Case {
        Json preset;  // null: no key
        Json scale;
        FontSizePreset expected;
    };
    // A readable preset beats the scale: "Large" with 0.5 is large. An unreadable one gives way to
    // it: "Huge" with 1.5 is large. If neither can be used, as with 42 and "big", the size is
    // medium.
    const Case cases[] = {
        {nullptr, 0.7, FontSizePreset::small},      {nullptr, 1.0, FontSizePreset::medium},
        {nullptr, 1.3, FontSizePreset::large},      {"Huge", 1.5, FontSizePreset::large},
        {"large", nullptr, FontSizePreset::medium}, {"Large", 0.5, FontSizePreset::large},
        {42, "big", FontSizePreset::medium},        {nullptr, nullptr, FontSizePreset::medium},
    };
    for (const auto& [preset, scale, expected] : cases) {
        Json json = storedStripeConfiguration();
        // A null in the table leaves the key out; it does not write a JSON null.
        if (!preset.is_null()) json["fontSizePreset"] = preset;
        if (!scale.is_null()) json["fontSize"] = scale;
        EXPECT_EQ(readStripe(json).fontSizePreset, expected) << json.dump();
    }
}

TEST(StripeConfigurationTest, StrictFieldsFailTheReading) {
    // Unknown names, a name in the wrong case, a date given as text instead of a number, a colour
    // without all its parts, and a null. An optional field may be missing, but if present it must
    // be readable.
    const std::pair<const char*, Json> broken[] = {
        {"dateRange", "Quarter"},        {"volumeType", "gross"},           {"clickAction", "open"},
        {"customEndDate", "2024-01-01"}, {"backgroundColor", {{"red", 1}}}, {"refreshInterval", nullptr},
    };
    for (const auto& [key, value] : broken) {
        Json json = storedStripeConfiguration();
        json[key] = value;
        EXPECT_THROW(readStripe(json), DecodeError) << key;
    }
    // These have no default, so removing any one of them fails the reading.
    for (const char* key : {"id", "text", "textColor", "iconColor", "fontFamily"}) {
        Json json = storedStripeConfiguration();
        json.erase(key);
        EXPECT_THROW(readStripe(json), DecodeError) << key;
    }
    // Neither the key flag nor the text size ever fails a reading.
    Json json = storedStripeConfiguration();
    json["hasAPIKey"] = "yes";
    json["fontSize"] = "large";
    EXPECT_NO_THROW(readStripe(json));
}

TEST(StripeConfigurationTest, WritesWhatItHoldsAndNoLegacyScale) {
    Json json = storedStripeConfiguration();
    json["fontSize"] = 1.3;
    StripeConfiguration c = readStripe(json);
    Json written = encodeJson(c);
    for (const char* absent :
         {"fontSize", "backgroundColor", "customStartDate", "customEndDate", "lastFetchDate"})
        EXPECT_FALSE(written.contains(absent)) << absent;
    // The old scale of 1.3 lies above 1.2, so it was read as large and is written back only as the
    // preset.
    EXPECT_EQ(written["fontSizePreset"], "Large");
    // The exact count catches an added or lost key that the list of absent names would miss.
    EXPECT_EQ(written.size(), 14u);

    c.customStartDate = Date::parseIso8601("2024-01-01T00:00:00Z");
    // The half second must survive, as dates are written as seconds since the start of 2001 with
    // their fraction.
    c.lastFetchDate = Date{725760000.5};
    c.backgroundColor = Color{0, 0, 0, 0.5};
    c.textColor = Color{std::nan(""), 0, 0, 1};  // no colour that can be stored
    written = encodeJson(c);
    EXPECT_EQ(written["customStartDate"], 725760000);
    EXPECT_EQ(written["lastFetchDate"], 725760000.5);
    // One component that is not a number replaces the whole colour with opaque white, not just
    // that component.
    EXPECT_EQ(written["textColor"], (Json{{"red", 1}, {"green", 1}, {"blue", 1}, {"alpha", 1}}));

    // The text colour is left out of the comparison below, because its NaN component equals
    // nothing, itself included.
    const auto back = decodeJson<StripeConfiguration>(written);
    EXPECT_EQ(back.customStartDate, c.customStartDate);
    EXPECT_EQ(back.lastFetchDate, c.lastFetchDate);
    EXPECT_EQ(back.backgroundColor, c.backgroundColor);
}

// The key flag follows the keychain as the settings see it, never the file.
TEST(StripeConfigurationTest, RegistryTakesTheKeyFlagFromTheSettings) {
    WidgetRegistry registry;
    registerStripeWidget(registry);
    auto& settings = AppSettings::shared();
    Json json = storedStripeConfiguration();
    // Writes the given flag into the JSON, runs the registry's factory on its bytes and returns
    // the configuration the widget holds. It captures json by reference, so a change made between
    // calls goes into the next build.
    const auto build = [&](bool stored) {
        json["hasAPIKey"] = stored;
        const auto widget = (*registry.factory("com.wharfside.widget.stripe"))(Uuid::generate(),
                                                                               bytesFromString(json.dump()));
        return std::any_cast<StripeConfiguration>(widget.configuration());
    };
    for (const bool keyStored : {false, true}) {
        settings.setKeychainQuery(
            testing::answeredAtOnce([keyStored](const std::string&) { return keyStored; }));
        // The file always says the opposite of the keychain, so the two can only agree if the flag
        // came from the settings.
        EXPECT_EQ(build(!keyStored).hasAPIKey, keyStored);
        // A configuration that cannot be read gives the default one, with the same flag.
        json["dateRange"] = "Quarter";
        const auto fallback = build(!keyStored);
        EXPECT_EQ(fallback.hasAPIKey, keyStored);
        EXPECT_EQ(fallback.dateRange, StripeDateRange::monthToDate);
        EXPECT_EQ(fallback.text, "Connect Stripe");
        // Puts back a readable period for the next round.
        json = storedStripeConfiguration();
    }
    // The settings are shared by the whole process, so the test's query must not stay behind for
    // later tests.
    settings.setKeychainQuery({});

    const auto metadata = registry.metadata("com.wharfside.widget.stripe");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "Stripe Balance");
    EXPECT_EQ(metadata->category, "Finance");
    // The assistant's template lists the optional fields too.
    const Json blueprint = registry.automationTemplate("com.wharfside.widget.stripe");
    // The template spells out an empty optional field as null, where a written configuration
    // leaves the key out.
    EXPECT_TRUE(blueprint.contains("customStartDate") && blueprint["customStartDate"].is_null());
    EXPECT_EQ(blueprint["dateRange"], "Month to Date");
}

TEST(StripeDateRangeTest, PeriodsInTheLocalCalendar) {
    // Expected instants (seconds since 2001) computed independently with python's zoneinfo for
    // America/New_York; the local times in the comments.
    const Date march31 = Date{733606200};  // 2024-03-31 15:30 EDT, a Sunday
    const Date leapDay = Date{730931400};  // 2024-02-29 15:30 EST
    struct Case {
        StripeDateRange range;
        Date now;
        double start;
    };
    // Going back by months keeps the time of day and stops at the last day of a shorter month: May
    // 31 less six months is November 30, and February 29 less a year is February 28. Starts before
    // March 10 are in winter time, so subtracting whole 24-hour days would miss them by an hour.
    const Case cases[] = {
        {StripeDateRange::today, march31, 733550400},                // 2024-03-31 00:00
        {StripeDateRange::weekToDate, march31, 733550400},           // the first weekday itself
        {StripeDateRange::monthToDate, march31, 730962000},          // 2024-03-01 00:00 EST
        {StripeDateRange::yearToDate, march31, 725778000},           // 2024-01-01 00:00 EST
        {StripeDateRange::oneMonth, march31, 730931400},             // 2024-02-29 15:30 EST
        {StripeDateRange::threeMonths, Date{738876600}, 730931400},  // 2024-05-31 -> 2024-02-29
        {StripeDateRange::sixMonths, Date{738876600}, 723069000},    // 2024-05-31 -> 2023-11-30
        {StripeDateRange::oneYear, leapDay, 699309000},              // 2023-02-28 15:30
    };
    for (const auto& [range, now, start] : cases) {
        const auto bounds = stripeDateRangeBounds(range, std::nullopt, std::nullopt, now);
        EXPECT_EQ(bounds.start.secondsSinceReferenceDate, start) << toRaw(range);
        // These periods all end at the present moment, not at the end of the day.
        EXPECT_EQ(bounds.end, now) << toRaw(range);
    }

    // Weeks start where the locale starts them: Monday 2024-03-25 00:00 in Germany.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // March 31 is a Sunday: the first day of the week in the United States but the last in
    // Germany, so the start moves back six days.
    EXPECT_EQ(stripeDateRangeBounds(StripeDateRange::weekToDate, {}, {}, march31).start, Date{733032000});
    // The default locale holds for the whole process, so later tests need it set to US English
    // again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(StripeDateRangeTest, CustomRangeTakesItsDatesAsTheyAre) {
    platform::sim::ManualClock clock(Date{733606200});
    const Date monthBefore{730931400};
    const Date early{700000000};
    const Date late{800000000};
    // A missing start becomes one month before now and a missing end becomes now.
    EXPECT_EQ(stripeDateRangeBounds(StripeDateRange::custom, {}, {}, clock),
              (StripeDateBounds{monthBefore, clock.now()}));
    // An end before the start it gets is not swapped.
    EXPECT_EQ(stripeDateRangeBounds(StripeDateRange::custom, {}, early, clock),
              (StripeDateBounds{monthBefore, early}));
    // Both dates given in the wrong order are returned as they stand, so callers can get an end
    // that lies before the start.
    EXPECT_EQ(stripeDateRangeBounds(StripeDateRange::custom, late, early, clock),
              (StripeDateBounds{late, early}));
    // Other ranges ignore the custom dates.
    EXPECT_EQ(stripeDateRangeBounds(StripeDateRange::oneMonth, early, early, clock).start, monthBefore);
}

}  // namespace
}  // namespace wharfside
