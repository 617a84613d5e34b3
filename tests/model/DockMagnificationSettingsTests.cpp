/*
 * Checks how the magnification settings are read from JSON, written to it and compared. Reading
 * fills absent or null keys with defaults, limits the numbers to a range and may switch the
 * enabled flag off; writing does none of this, so a value can come back different from what was
 * written. The brace initialisers throughout follow the field order enabled, maxScale,
 * falloffRadius, userConfigured, and a reordering of the fields would change what they mean.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockMagnificationSettings.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;

TEST(DockMagnificationSettingsJson, ReadsDefaultsAndTurnsAnUntouchedEnabledDefaultOff) {
    struct Case {
        const char* text;
        DockMagnificationSettings expected;
    };
    // The limits show in the last rows: a scale of 10 or 1e300 becomes 4, a radius of 0.5 becomes
    // 1 and one of 1e6 becomes 400. The scale 1.5000001 counts as changed, so the test against the
    // default allows no such tolerance.
    const std::vector<Case> cases = {
        {R"({})", {false, 1.5, 96.0, false}},
        {R"({"enabled": null, "maxScale": null, "falloffRadius": null, "userConfigured": null})",
         {false, 1.5, 96.0, false}},
        // Stored as enabled, but never configured and still at the defaults: comes back disabled.
        {R"({"enabled": true})", {false, 1.5, 96.0, false}},
        {R"({"enabled": true, "maxScale": 1.5, "falloffRadius": 96, "userConfigured": false})",
         {false, 1.5, 96.0, false}},
        // Any sign of the user's hand keeps it enabled.
        {R"({"enabled": true, "userConfigured": true})", {true, 1.5, 96.0, true}},
        {R"({"enabled": true, "maxScale": 2})", {true, 2.0, 96.0, false}},
        {R"({"enabled": true, "falloffRadius": 120})", {true, 1.5, 120.0, false}},
        {R"({"enabled": true, "maxScale": 1.5000001})", {true, 1.5000001, 96.0, false}},
        {R"({"enabled": false, "userConfigured": true, "maxScale": 3})", {false, 3.0, 96.0, true}},
        // Stored numbers are held to what the properties page offers, however large or small.
        {R"({"enabled": true, "maxScale": 10, "falloffRadius": 0.5, "userConfigured": true})",
         {true, 4.0, 1.0, true}},
        {R"({"enabled": true, "maxScale": 1e300, "falloffRadius": 1e6, "userConfigured": true})",
         {true, 4.0, 400.0, true}},
        {R"({"enabled": true, "userConfigured": true, "unknown": [1, 2]})", {true, 1.5, 96.0, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeJsonText<DockMagnificationSettings>(c.text), c.expected) << c.text;
}

TEST(DockMagnificationSettingsJson, AValueOfTheWrongTypeFails) {
    // Nothing is converted: "2" is no number and 1 is no boolean. The last text holds good values
    // in field order but is an array, which is refused as well.
    for (const char* text : {R"({"enabled": "yes"})", R"({"maxScale": "2"})", R"({"falloffRadius": true})",
                             R"({"userConfigured": 1})", R"([true, 1.5, 96, false])"}) {
        auto error = decodeErrorOf([&] { decodeJsonText<DockMagnificationSettings>(text); });
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(error->kind(), DecodeError::Kind::TypeMismatch) << text;
    }
}

TEST(DockMagnificationSettingsJson, WritesAllFourKeysAsStored) {
    // An enabled untouched default is written as enabled: the rule applies on reading only.
    EXPECT_EQ(
        encodeJson(DockMagnificationSettings{true, 1.5, 96.0, false}),
        Json::parse(R"({"enabled": true, "maxScale": 1.5, "falloffRadius": 96, "userConfigured": false})"));
    EXPECT_EQ(
        encodeJson(DockMagnificationSettings{}),
        Json::parse(R"({"enabled": false, "maxScale": 1.5, "falloffRadius": 96, "userConfigured": false})"));

    // Equal after the round trip only because both numbers are within the limits and
    // userConfigured is set; {true, 1.5, 96, false} would come back disabled.
    const DockMagnificationSettings configured{true, 2.25, 150.0, true};
    EXPECT_EQ(decodeJson<DockMagnificationSettings>(encodeJson(configured)), configured);
}

TEST(DockMagnificationSettingsJson, ANumberThatIsNotFiniteCannotBeWritten) {
    // JSON has no form for infinity. Encoding and writing both run inside the check, so either
    // step may be the one that throws.
    const DockMagnificationSettings settings{true, std::numeric_limits<double>::infinity(), 96.0, true};
    EXPECT_THROW(writeJson(encodeJson(settings)), EncodeError);
}

TEST(DockMagnificationSettingsValue, EqualityComparesEveryField) {
    // Each unequal value below differs from this one in a single field, so a field left out of the
    // comparison fails on its own line.
    const DockMagnificationSettings base{true, 2.0, 120.0, true};
    EXPECT_EQ(base, (DockMagnificationSettings{true, 2.0, 120.0, true}));
    EXPECT_NE(base, (DockMagnificationSettings{false, 2.0, 120.0, true}));
    EXPECT_NE(base, (DockMagnificationSettings{true, 2.5, 120.0, true}));
    EXPECT_NE(base, (DockMagnificationSettings{true, 2.0, 121.0, true}));
    EXPECT_NE(base, (DockMagnificationSettings{true, 2.0, 120.0, false}));
    EXPECT_EQ(DockMagnificationSettings{}, (DockMagnificationSettings{false, 1.5, 96.0, false}));
}

}  // namespace
}  // namespace wharfside
