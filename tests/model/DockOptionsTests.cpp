/*
 * Checks the dock options: the stored texts of the enumerations, the icon sizes and spacings
 * behind the presets, and the geometry that places the drag handle. One template runs the same
 * text checks on each enumeration, and tables of cases cover the rest. Sizes for the default
 * preset depend on the system dock's tile size, which is either passed in or read from a
 * preferences file, so those tests write that file before they ask. The geometry tests feed zero
 * sizes and values that are not finite, and expect a defined answer for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockOptions.h"
#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::TempFolder;

using testing::kInf;
using testing::kNaN;

// Checks the raw texts of an enumeration in declaration order, that every text reads back as its
// case, and that each one decodes from and encodes to a single JSON string.
template <class E>
void expectRawTexts(const std::vector<std::pair<E, std::string>>& expected) {
    // The template serves many enumerations from the same lines, so a failure needs the name to
    // tell which one it concerns.
    SCOPED_TRACE(std::string(EnumTraits<E>::name));
    std::vector<E> expectedOrder;
    for (const auto& [value, raw] : expected) {
        expectedOrder.push_back(value);
        EXPECT_EQ(toRaw(value), raw);
        // fromRaw gives an optional; an empty one never equals a value, so a text that is not
        // recognised fails here too.
        EXPECT_EQ(fromRaw<E>(raw), value) << raw;
        EXPECT_EQ(encodeJson(value), Json(raw));
        EXPECT_EQ(decodeJson<E>(Json(raw)), value) << raw;
    }
    // Compares the whole list, so a case that allCases knows but the table lacks fails here, as
    // does a changed order.
    EXPECT_EQ(allCases<E>(), expectedOrder);
}

TEST(DockOptionEnumerations, RawTextsInDeclarationOrder) {
    expectRawTexts<DockOrientation>(
        {{DockOrientation::horizontal, "horizontal"}, {DockOrientation::vertical, "vertical"}});
    expectRawTexts<DockMode>({{DockMode::floating, "floating"}, {DockMode::fixed, "fixed"}});
    expectRawTexts<DockEdge>({{DockEdge::left, "left"},
                              {DockEdge::right, "right"},
                              {DockEdge::top, "top"},
                              {DockEdge::bottom, "bottom"}});
    expectRawTexts<DockEdgeAlignment>({{DockEdgeAlignment::leading, "leading"},
                                       {DockEdgeAlignment::center, "center"},
                                       {DockEdgeAlignment::trailing, "trailing"}});
    // "default" is a reserved word in C++, so the case cannot carry its stored text as its name.
    // The stored text is what files hold, and renaming the case must not change it.
    expectRawTexts<DockIconSizePreset>({{DockIconSizePreset::defaultSize, "default"},
                                        {DockIconSizePreset::small, "small"},
                                        {DockIconSizePreset::medium, "medium"},
                                        {DockIconSizePreset::large, "large"}});
    expectRawTexts<DockItemSpacingPreset>({{DockItemSpacingPreset::defaultSpacing, "default"},
                                           {DockItemSpacingPreset::more, "more"},
                                           {DockItemSpacingPreset::spacious, "spacious"}});
    expectRawTexts<DockLiquidGlassStyle>(
        {{DockLiquidGlassStyle::clear, "clear"}, {DockLiquidGlassStyle::frosted, "frosted"}});
    expectRawTexts<ExpansionDirection>({{ExpansionDirection::none, "none"},
                                        {ExpansionDirection::top, "top"},
                                        {ExpansionDirection::bottom, "bottom"},
                                        {ExpansionDirection::left, "left"},
                                        {ExpansionDirection::right, "right"}});
    expectRawTexts<CollapseMode>({{CollapseMode::none, "none"},
                                  {CollapseMode::leftToRight, "leftToRight"},
                                  {CollapseMode::rightToLeft, "rightToLeft"},
                                  {CollapseMode::topToBottom, "topToBottom"},
                                  {CollapseMode::bottomToTop, "bottomToTop"}});
    expectRawTexts<CollapseIconType>({{CollapseIconType::none, "none"},
                                      {CollapseIconType::arrow, "arrow"},
                                      {CollapseIconType::symbol, "symbol"},
                                      {CollapseIconType::text, "text"}});
    expectRawTexts<CollapseIconTextSize>(
        {{CollapseIconTextSize::normal, "normal"}, {CollapseIconTextSize::big, "big"}});
    expectRawTexts<DockDragHandleSide>({{DockDragHandleSide::automatic, "automatic"},
                                        {DockDragHandleSide::screenEdge, "screenEdge"},
                                        {DockDragHandleSide::inward, "inward"},
                                        {DockDragHandleSide::leading, "leading"},
                                        {DockDragHandleSide::trailing, "trailing"}});
}

TEST(DockOptionEnumerations, CaseNamesThatDifferFromTheirRawTextsDoNotRead) {
    // Only the exact stored text matches: the name used in the code, another capitalisation and an
    // empty text all give an empty optional, not an exception.
    EXPECT_EQ(fromRaw<DockIconSizePreset>("defaultSize"), std::nullopt);
    EXPECT_EQ(fromRaw<DockItemSpacingPreset>("defaultSpacing"), std::nullopt);
    EXPECT_EQ(fromRaw<DockEdge>("Left"), std::nullopt);
    EXPECT_EQ(fromRaw<CollapseMode>("lefttoright"), std::nullopt);
    EXPECT_EQ(fromRaw<DockMode>(""), std::nullopt);
}

TEST(DockOptionEnumerations, StrictDecodingRefusesUnknownTextsAndOtherTypes) {
    struct Case {
        const char* what;
        // Each row decodes to a different type, so the call is wrapped in a function that drops
        // the result; only the error matters.
        std::function<void()> decode;
        DecodeError::Kind kind;
    };
    // The kind depends on the JSON type first. A string that is no known text is DataCorrupted; a
    // number, an array or null is TypeMismatch, whatever it contains.
    const std::vector<Case> cases = {
        {"DockMode left", [] { decodeJson<DockMode>(Json("left")); }, DecodeError::Kind::DataCorrupted},
        {"DockEdge Top", [] { decodeJson<DockEdge>(Json("Top")); }, DecodeError::Kind::DataCorrupted},
        {"DockIconSizePreset defaultSize", [] { decodeJson<DockIconSizePreset>(Json("defaultSize")); },
         DecodeError::Kind::DataCorrupted},
        {"DockItemSpacingPreset huge", [] { decodeJson<DockItemSpacingPreset>(Json("huge")); },
         DecodeError::Kind::DataCorrupted},
        {"CollapseMode diagonal", [] { decodeJson<CollapseMode>(Json("diagonal")); },
         DecodeError::Kind::DataCorrupted},
        {"CollapseIconType number", [] { decodeJson<CollapseIconType>(Json(1)); },
         DecodeError::Kind::TypeMismatch},
        {"ExpansionDirection null", [] { decodeJson<ExpansionDirection>(Json()); },
         DecodeError::Kind::TypeMismatch},
        {"CollapseIconTextSize Big", [] { decodeJson<CollapseIconTextSize>(Json("Big")); },
         DecodeError::Kind::DataCorrupted},
        {"DockEdgeAlignment array", [] { decodeJson<DockEdgeAlignment>(Json::array({"center"})); },
         DecodeError::Kind::TypeMismatch},
    };
    for (const auto& c : cases) {
        auto error = decodeErrorOf(c.decode);
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what;
    }
}

TEST(DockOptionEnumerations, DragHandleSideReadsAnythingUnknownAsAutomatic) {
    // This enumeration alone is lenient here: a number gives automatic, where CollapseIconType
    // throws for one. Matching is still exact, so "Inward" falls back while "inward" is read. A
    // misspelt side is therefore silent and shows only as automatic.
    const std::vector<std::pair<Json, DockDragHandleSide>> cases = {
        {Json("left"), DockDragHandleSide::automatic},
        {Json(7), DockDragHandleSide::automatic},
        {Json("Inward"), DockDragHandleSide::automatic},
        {Json(true), DockDragHandleSide::automatic},
        {Json::object(), DockDragHandleSide::automatic},
        {Json(), DockDragHandleSide::automatic},
        {Json("inward"), DockDragHandleSide::inward},
        {Json("screenEdge"), DockDragHandleSide::screenEdge},
        {Json("trailing"), DockDragHandleSide::trailing},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(decodeJson<DockDragHandleSide>(json), expected) << json;
    EXPECT_EQ(encodeJson(DockDragHandleSide::screenEdge), Json("screenEdge"));
}

// The system dock's preferences live in a settings file of their own; each test writes a private one.
class SystemDockTileSize : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return folder_ / "com.apple.dock.json"; }
    void writePreferences(const std::string& text) const { testing::writeText(file(), text); }

    // GoogleTest builds a new fixture object for each test, so each gets its own folder and no
    // file carries over from one to the next.
    TempFolder folder_;
};

TEST_F(SystemDockTileSize, OnlyANumberAboveZeroCounts) {
    // The order of the rows matters: the last one, with its broken text, expects the 0.25 of the
    // row before it. A row added at the end would have to expect its own value, and one put
    // between those two would change the last answer.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {R"({})", std::nullopt},
        {R"({"tilesize": 0})", std::nullopt},
        {R"({"tilesize": -12})", std::nullopt},
        {R"({"tilesize": "64"})", std::nullopt},
        {R"({"tilesize": null})", std::nullopt},
        {R"({"tilesize": [64]})", std::nullopt},
        {R"({"tilesize": 64})", 64.0},
        {R"({"tilesize": 63.6})", 63.6},
        {R"({"tilesize": 0.25})", 0.25},
        // Caught half written (or left broken) by the dock's writer: the size read before stays.
        {R"({"tilesize": )", 0.25},
    };
    // One object serves all rows. Made anew for each row, it would have no earlier size to keep
    // when the broken text comes.
    platform::UserDefaults preferences(file());
    for (const auto& [text, expected] : cases) {
        writePreferences(text);
        EXPECT_EQ(systemDockTileSize(preferences), expected) << text;
    }
}

TEST_F(SystemDockTileSize, MissingFileMeansNoTileSize) {
    platform::UserDefaults preferences(file());
    EXPECT_EQ(systemDockTileSize(preferences), std::nullopt);
    // Asking for the size must not create the other program's file.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SystemDockTileSize, PreferencesChangedByAnotherWriterAreSeen) {
    writePreferences(R"({"tilesize": 48})");
    // The object is made after the first write, and the second write goes straight to the file
    // without telling it. The 72 can therefore come only from looking at the file again, not from
    // a value kept since the first read.
    platform::UserDefaults preferences(file());
    ASSERT_EQ(systemDockTileSize(preferences), 48.0);

    writePreferences(R"({"tilesize": 72})");
    EXPECT_EQ(systemDockTileSize(preferences), 72.0);
}

TEST(DockIconSizePresets, SizesAndLabels) {
    struct Case {
        DockIconSizePreset preset;
        std::optional<double> tileSize;
        double size;
        std::string label;
    };
    // The size keeps its fraction while the label rounds to a whole number: 63.6 stays 63.6 but
    // reads 64, and 63.4 reads 63. A half goes up: 44.5 reads 45, where rounding to even would
    // give 44. With no tile size the default preset falls back to 45.
    const std::vector<Case> cases = {
        {DockIconSizePreset::defaultSize, std::nullopt, 45, "Default (45 px, desktop dock)"},
        {DockIconSizePreset::defaultSize, 64.0, 64, "Default (64 px, desktop dock)"},
        {DockIconSizePreset::defaultSize, 63.6, 63.6, "Default (64 px, desktop dock)"},
        {DockIconSizePreset::defaultSize, 63.4, 63.4, "Default (63 px, desktop dock)"},
        {DockIconSizePreset::defaultSize, 44.5, 44.5, "Default (45 px, desktop dock)"},
        {DockIconSizePreset::small, std::nullopt, 50, "Small (50 px)"},
        {DockIconSizePreset::medium, std::nullopt, 75, "Medium (75 px)"},
        {DockIconSizePreset::large, std::nullopt, 100, "Large (100 px)"},
        // The system dock's tile size matters for the default preset only.
        {DockIconSizePreset::small, 64.0, 50, "Small (50 px)"},
        {DockIconSizePreset::large, 128.0, 100, "Large (100 px)"},
    };
    for (const auto& c : cases) {
        // Names the preset and tile size in a failure, since the same preset appears in several
        // rows.
        SCOPED_TRACE(std::string(toRaw(c.preset)) + " with tile size " +
                     (c.tileSize ? std::to_string(*c.tileSize) : "none"));
        EXPECT_DOUBLE_EQ(iconSize(c.preset, c.tileSize), c.size);
        EXPECT_EQ(displayName(c.preset, c.tileSize), c.label);
    }
}

TEST(DockIconSizePresets, DefaultSizeFollowsTheSystemDockPreferencesFile) {
    // main() points the configuration folder at a private one; the file sits where the platform
    // keeps the preferences of other domains.
    const auto file = platform::UserDefaults::domainFile(kSystemDockDomain);
    // Stops the test before the next line deletes a file, should the path not be the expected one.
    ASSERT_EQ(file.filename(), "com.apple.dock.json");
    // A file left by an earlier run or test would hide the fallback of 45 checked next.
    std::filesystem::remove(file);

    // Called without a tile size, both functions look it up in the preferences file themselves.
    EXPECT_EQ(iconSize(DockIconSizePreset::defaultSize), 45.0);
    EXPECT_EQ(displayName(DockIconSizePreset::defaultSize), "Default (45 px, desktop dock)");

    for (const auto& [text, size, label] : std::vector<std::tuple<std::string, double, std::string>>{
             {R"({"tilesize": 0})", 45.0, "Default (45 px, desktop dock)"},
             {R"({"tilesize": "big"})", 45.0, "Default (45 px, desktop dock)"},
             {R"({"tilesize": 63.6})", 63.6, "Default (64 px, desktop dock)"}}) {
        // The file changes between calls in one process, so an answer remembered from the first
        // call would fail at 63.6.
        testing::writeText(file, text);
        EXPECT_DOUBLE_EQ(iconSize(DockIconSizePreset::defaultSize), size) << text;
        EXPECT_EQ(displayName(DockIconSizePreset::defaultSize), label) << text;
    }
    EXPECT_EQ(displayName(DockIconSizePreset::medium), "Medium (75 px)");
    // The configuration folder is shared by the whole test program; left behind, the 63.6 would
    // reach any later test that asks for the default size.
    std::filesystem::remove(file);
}

TEST(DockIconSizePresets, LabelOfAVeryLargeTileSizeIsItsRoundedValue) {
    // The tile size comes from a file another program writes; any positive number is taken.
    EXPECT_EQ(displayName(DockIconSizePreset::defaultSize, 1e20),
              "Default (100000000000000000000 px, desktop dock)");
}

TEST(DockItemSpacingPresets, Spacings) {
    // The spacings take no tile size: unlike the icon sizes, the default here is a fixed number.
    EXPECT_EQ(itemSpacing(DockItemSpacingPreset::defaultSpacing), 2.0);
    EXPECT_EQ(itemSpacing(DockItemSpacingPreset::more), 8.0);
    EXPECT_EQ(itemSpacing(DockItemSpacingPreset::spacious), 14.0);
}

TEST(DockDragHandleRelativeCenter, Table) {
    // Width and height differ, so dividing by the wrong one shows in the result.
    const Rect screen(0, 0, 1000, 500);
    struct Case {
        const char* what;
        Rect rect;
        Rect reference;
        Point expected;
    };
    // The centre of the rectangle is measured from the origin of the reference, divided by its
    // size and held to 0 to 1. With the offset origin, x is (2170 + 50 - 1920) / 400 = 0.75 and y
    // is (550 + 50 - 500) / 200 = 0.5. Left of the screen, x is -250 / 1000, held to 0. Above it,
    // y is 950 / 500, held to 1, so y grows upwards. A reference without width or height would
    // mean a division by zero; both coordinates are then 0.5.
    const std::vector<Case> cases = {
        {"centred", Rect(400, 200, 200, 100), screen, {0.5, 0.5}},
        {"lower left quarter", Rect(200, 100, 100, 50), screen, {0.25, 0.25}},
        {"entirely left of the screen", Rect(-300, 200, 100, 100), screen, {0, 0.5}},
        {"entirely above the screen", Rect(400, 900, 200, 100), screen, {0.5, 1}},
        {"right of the screen", Rect(1500, 0, 100, 20), screen, {1, 0.02}},
        {"screen with an offset origin", Rect(2170, 550, 100, 100), Rect(1920, 500, 400, 200), {0.75, 0.5}},
        {"empty screen", Rect(10, 10, 20, 20), Rect(0, 0, 0, 0), {0.5, 0.5}},
        {"screen without height", Rect(10, 10, 20, 20), Rect(0, 0, 100, 0), {0.5, 0.5}},
        {"screen without width", Rect(10, 10, 20, 20), Rect(0, 0, 0, 100), {0.5, 0.5}},
        {"screen width not a number", Rect(10, 10, 20, 20), Rect(0, 0, kNaN, 100), {0.5, 0.5}},
        {"rectangle not a number", Rect(kNaN, 10, 20, 20), screen, {0.5, 0.5}},
        // One coordinate that is not finite gives the neutral answer for both.
        {"rectangle at infinity", Rect(kInf, 200, 20, 20), screen, {0.5, 0.5}},
        {"rectangle height not finite", Rect(100, 0, 20, kInf), screen, {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        const Point result = relativeCenter(c.rect, c.reference);
        EXPECT_DOUBLE_EQ(result.x, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(result.y, c.expected.y) << c.what;
    }
}

TEST(DockDragHandleResolvedLeading, Table) {
    using S = DockDragHandleSide;
    // horizontal picks which of x and y counts, automaticLeading matters for the automatic side
    // only, and x and y are relative positions as relativeCenter gives them.
    struct Case {
        S side;
        bool horizontal;
        bool automaticLeading;
        double x;
        double y;
        bool expected;
    };
    // Inputs that should not count are often set to point the other way: leading comes with
    // automaticLeading false, and a horizontal row at x 0.3 has y 0.9. The comparison with 0.5 is
    // strict, so a handle exactly in the middle is not nearer the leading edge: screenEdge gives
    // false and inward, its opposite, gives true. Any comparison with NaN is false, so NaN ends
    // the same way as the middle. Rewriting inward as a comparison of its own would break the NaN
    // rows.
    const std::vector<Case> cases = {
        {S::leading, true, false, 0.9, 0.1, true},
        {S::leading, false, false, 0.9, 0.1, true},
        {S::trailing, true, true, 0.1, 0.9, false},
        {S::trailing, false, true, 0.1, 0.9, false},
        {S::automatic, true, true, 0.9, 0.1, true},
        {S::automatic, true, false, 0.1, 0.9, false},
        {S::automatic, false, true, 0.5, 0.5, true},
        // Horizontal docks look at x: nearer the left edge below 0.5.
        {S::screenEdge, true, false, 0.3, 0.9, true},
        {S::screenEdge, true, true, 0.5, 0.9, false},
        {S::screenEdge, true, true, 0.7, 0.1, false},
        {S::inward, true, false, 0.5, 0.1, true},
        {S::inward, true, true, 0.3, 0.9, false},
        {S::inward, true, false, 0.7, 0.1, true},
        // Vertical docks look at y: nearer the top above 0.5.
        {S::screenEdge, false, false, 0.1, 0.7, true},
        {S::screenEdge, false, true, 0.1, 0.5, false},
        {S::screenEdge, false, true, 0.9, 0.2, false},
        {S::inward, false, false, 0.1, 0.5, true},
        {S::inward, false, true, 0.9, 0.8, false},
        // Not a number is never nearer the leading edge.
        {S::screenEdge, true, true, kNaN, 0.5, false},
        {S::inward, true, false, kNaN, 0.5, true},
        {S::screenEdge, false, true, 0.5, kNaN, false},
        {S::inward, false, false, 0.5, kNaN, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolvedLeading(c.side, c.horizontal, c.automaticLeading, c.x, c.y), c.expected)
            << toRaw(c.side) << (c.horizontal ? " horizontal" : " vertical") << " automaticLeading "
            << c.automaticLeading << " x " << c.x << " y " << c.y;
    }
}

}  // namespace
}  // namespace wharfside
