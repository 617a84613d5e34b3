/*
 * Checks how a four-component colour survives being written to JSON and read back, which input the
 * decoder refuses, how a plain Color is converted, and how equality and hashing agree. The tests
 * share no state and can run in any order. Decoding failures are observed through decodeErrorOf,
 * which yields an optional error whose kind and subject can then be examined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ModelTestSupport.h"
#include "model/CodableColor.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;

TEST(CodableColorJson, RoundTripsEveryComponentUnclamped) {
    const CodableColor cases[] = {
        {1, 0, 0, 0.5},
        {0.1, 0.2, 0.3, 0.4},
        // Components outside 0...1 are kept as the file holds them.
        {1.5, -0.25, 2, 3},
        {0, 0, 0, 0},
    };
    for (const auto& color : cases) {
        // A value such as 0.1 has no exact binary form, so the text must carry enough digits to
        // give back the same double.
        const std::string text = writeJson(encodeJson(color));
        EXPECT_EQ(decodeJsonText<CodableColor>(text), color) << text;
        EXPECT_EQ(decodeJsonText<CodableColor>(text).color(),
                  (Color{color.red, color.green, color.blue, color.alpha}));
    }
    // Pins the exact text: keys in alphabetical order, no spaces, and whole numbers without a
    // decimal point.
    EXPECT_EQ(writeJson(encodeJson(CodableColor{1, 0, 0, 0.5})),
              R"({"alpha":0.5,"blue":0,"green":0,"red":1})");
}

TEST(CodableColorJson, EveryKeyIsARequiredNumber) {
    // The first four texts each lack one key; the others hold a null, a string, a boolean, and an
    // array in place of the object.
    for (const char* text : {R"({"red": 1, "green": 0, "blue": 0})", R"({"green": 0, "blue": 0, "alpha": 1})",
                             R"({"red": 1, "blue": 0, "alpha": 1})", R"({"red": 1, "green": 0, "alpha": 1})",
                             R"({"red": 1, "green": 0, "blue": 0, "alpha": null})",
                             R"({"red": "1", "green": 0, "blue": 0, "alpha": 1})",
                             R"({"red": true, "green": 0, "blue": 0, "alpha": 1})", R"([1, 0, 0, 1])"}) {
        EXPECT_TRUE(decodeErrorOf([&] { decodeJsonText<CodableColor>(text); }).has_value()) << text;
    }
    const auto missingAlpha =
        decodeErrorOf([] { decodeJsonText<CodableColor>(R"({"red": 1, "green": 0, "blue": 0})"); });
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(missingAlpha.has_value());
    EXPECT_EQ(missingAlpha->kind(), DecodeError::Kind::KeyNotFound);
    EXPECT_EQ(missingAlpha->subject(), "alpha");
}

TEST(CodableColorConversion, AColourThatIsNoColourBecomesOpaqueWhite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CodableColor::from(Color{0.2, 0.4, 0.6, 0.8}), (CodableColor{0.2, 0.4, 0.6, 0.8}));
    EXPECT_EQ(CodableColor::from(Color{-1, 2, 0, 1}), (CodableColor{-1, 2, 0, 1}));
    // One non-finite component, alpha included, replaces all four: {0, inf, 0, 1} becomes {1, 1,
    // 1, 1}, not {0, 1, 0, 1}.
    for (const Color& color :
         {Color{nan, 0, 0, 1}, Color{0, inf, 0, 1}, Color{0, 0, -inf, 1}, Color{0, 0, 0, nan}})
        EXPECT_EQ(CodableColor::from(color), (CodableColor{1, 1, 1, 1}));
}

TEST(CodableColorEquality, ComparesComponentsAndHashesBothZerosAlike) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CodableColor withNaN{nan, 0, 0, 1};
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_NE((CodableColor{1, 0, 0, 1}), (CodableColor{1, 0, 0, 0.5}));

    const std::hash<CodableColor> hash;
    EXPECT_EQ((CodableColor{0, 0, 0, 1}), (CodableColor{-0.0, -0.0, 0, 1}));
    // Equal keys must hash alike for unordered containers to work, yet 0.0 and -0.0 differ in
    // their bits.
    EXPECT_EQ(hash(CodableColor{0, 0, 0, 1}), hash(CodableColor{-0.0, -0.0, 0, 1}));
    // The order of the components counts.
    EXPECT_NE(hash(CodableColor{1, 0, 0, 1}), hash(CodableColor{0, 1, 0, 1}));
}

}  // namespace
}  // namespace wharfside
