/*
 * Checks the dock's edge padding value and the layout mode, as plain values and as JSON. Most
 * tests run a table of inputs through one call and print the failing case's label or text. Padding
 * results go through a shared comparison that accepts not-a-number sides, because some cases
 * expect such sides to survive. Reading JSON is tolerant of absent, null and negative sides but
 * strict about value types, and the tests keep these two apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockEdgePadding.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;

using testing::kInf;
using testing::kNaN;

// Exact comparison that also holds for not-a-number sides.
void expectSameSides(const DockEdgePadding& actual, const DockEdgePadding& expected,
                     const std::string& what) {
    // Not-a-number never equals itself, so a plain == would fail the cases where an odd padding
    // must come back unchanged. Infinity needs no special branch, as it equals itself.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(actual.top, expected.top)) << what << ": top " << actual.top;
    EXPECT_TRUE(same(actual.right, expected.right)) << what << ": right " << actual.right;
    EXPECT_TRUE(same(actual.bottom, expected.bottom)) << what << ": bottom " << actual.bottom;
    EXPECT_TRUE(same(actual.left, expected.left)) << what << ": left " << actual.left;
}

TEST(DockEdgePaddingAddingEdgeSpacing, Table) {
    // One side each of negative, ordinary, not-a-number and infinite, so a single value shows both
    // outcomes: returned untouched when nothing is added, or cleaned to {0, 4, 0, 0} before the
    // spacing goes on.
    const DockEdgePadding odd{-3, 4, kNaN, kInf};
    struct Case {
        const char* what;
        DockEdgePadding padding;
        std::optional<DockEdge> edge;
        double spacing;
        DockEdgePadding expected;
    };
    // Sides are listed as top, right, bottom, left. With spacing 5 on the right, the odd padding
    // first becomes {0, 4, 0, 0} and then {0, 9, 0, 0}. On the top, -3 is raised to 0 before
    // adding, giving 5 and not 2.
    const std::vector<Case> cases = {
        // Nothing to add: the padding comes back as it was, odd sides included.
        {"no edge", odd, std::nullopt, 5, odd},
        {"zero spacing", odd, DockEdge::top, 0, odd},
        {"negative spacing", odd, DockEdge::top, -2, odd},
        {"spacing not a number", odd, DockEdge::left, kNaN, odd},
        {"infinite spacing", odd, DockEdge::left, kInf, odd},
        // Adding: every side made sane first, then the spacing goes on the edge's side.
        {"top on odd sides", odd, DockEdge::top, 5, {5, 4, 0, 0}},
        {"right on odd sides", odd, DockEdge::right, 5, {0, 9, 0, 0}},
        {"left", {1, 2, 3, 4}, DockEdge::left, 5, {1, 2, 3, 9}},
        {"right", {1, 2, 3, 4}, DockEdge::right, 5, {1, 7, 3, 4}},
        {"top", {1, 2, 3, 4}, DockEdge::top, 5, {6, 2, 3, 4}},
        {"bottom", {1, 2, 3, 4}, DockEdge::bottom, 5, {1, 2, 8, 4}},
        {"fractional spacing", {}, DockEdge::bottom, 0.5, {0, 0, 0.5, 0}},
    };
    for (const auto& c : cases)
        expectSameSides(c.padding.addingEdgeSpacing(c.edge, c.spacing), c.expected, c.what);
}

TEST(DockEdgePaddingJson, WritesAllFourSides) {
    EXPECT_EQ(encodeJson(DockEdgePadding{1, 2, 3, 4.5}),
              Json::parse(R"({"top":1,"right":2,"bottom":3,"left":4.5})"));
    EXPECT_EQ(encodeJson(DockEdgePadding{}), Json::parse(R"({"top":0,"right":0,"bottom":0,"left":0})"));
}

TEST(DockEdgePaddingJson, ReadsMissingAndNullAsZeroAndMakesEverySideSane) {
    // Negative sides are read as 0, so -4 and -0.5 both vanish while 3.5 keeps its fraction.
    // Unknown keys are skipped without an error.
    const std::vector<std::pair<const char*, DockEdgePadding>> cases = {
        {R"({})", {0, 0, 0, 0}},
        {R"({"top": -4, "left": 12})", {0, 0, 0, 12}},
        {R"({"top": null, "right": 3.5, "bottom": 2, "left": -0.5})", {0, 3.5, 2, 0}},
        {R"({"top": 1, "right": 2, "bottom": 3, "left": 4, "extra": "ignored"})", {1, 2, 3, 4}},
    };
    for (const auto& [text, expected] : cases)
        expectSameSides(decodeJsonText<DockEdgePadding>(text), expected, text);
}

TEST(DockEdgePaddingJson, RefusesValuesOfTheWrongType) {
    // The first two texts hold a side of the wrong type, the last two are not objects at all. Both
    // must give the same error kind, so null is the one non-number a side accepts here.
    for (const char* text : {R"({"top": "4"})", R"({"left": true})", R"([0, 0, 0, 0])", R"(12)"}) {
        auto error = decodeErrorOf([&] { decodeJsonText<DockEdgePadding>(text); });
        // Stops the test here when nothing was thrown, since the next line dereferences the
        // optional.
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(error->kind(), DecodeError::Kind::TypeMismatch) << text;
    }
}

TEST(DockEdgePaddingValue, IsZeroOnlyWhenEverySideIsZero) {
    EXPECT_TRUE(DockEdgePadding{}.isZero());
    // Negative zero compares equal to zero, so it counts as no padding. The extra parentheses keep
    // the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((DockEdgePadding{-0.0, 0, 0, 0}.isZero()));
    EXPECT_FALSE((DockEdgePadding{0, 0, 0, 12}.isZero()));
    EXPECT_FALSE((DockEdgePadding{kNaN, 0, 0, 0}.isZero()));
}

TEST(DockLayoutModeJson, ReadsNotchAndAnyOtherTextAsDock) {
    // The match is case sensitive: "Notch" falls back to dock just as "island" and the empty text
    // do.
    const std::vector<std::pair<const char*, DockLayoutMode>> cases = {
        {"dock", DockLayoutMode::dock},  {"notch", DockLayoutMode::notch}, {"Notch", DockLayoutMode::dock},
        {"NOTCH", DockLayoutMode::dock}, {"", DockLayoutMode::dock},       {"island", DockLayoutMode::dock},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decodeJson<DockLayoutMode>(Json(text)), expected) << text;

    EXPECT_EQ(encodeJson(DockLayoutMode::dock), Json("dock"));
    EXPECT_EQ(encodeJson(DockLayoutMode::notch), Json("notch"));
    // Construction from raw text stays exact.
    EXPECT_EQ(fromRaw<DockLayoutMode>("Notch"), std::nullopt);
    // The order is part of the check, not just the set of modes.
    EXPECT_EQ(allCases<DockLayoutMode>(),
              (std::vector<DockLayoutMode>{DockLayoutMode::dock, DockLayoutMode::notch}));
}

TEST(DockLayoutModeJson, ANonTextValueIsADecodingError) {
    // The fallback to dock covers unknown texts only. A value of another JSON type must still
    // fail, though the error kind is left open here.
    for (const Json& value : {Json(1), Json(), Json::object()}) {
        auto error = decodeErrorOf([&] { decodeJson<DockLayoutMode>(value); });
        EXPECT_TRUE(error.has_value()) << value;
    }
}

}  // namespace
}  // namespace wharfside
