/*
 * Checks the two colour conversions that older dock files depend on: legacyColorHex, which turns a
 * version 1 colour text into a typed version 2 colour, and Color, which reads hex text into
 * channels from 0 to 1 and writes it back. Each test is a table of inputs and expected results
 * walked by one loop, so a new case is one more row. Where blanks matter, the failing text is
 * printed in quotes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/ConfigurationMigration.h"
#include "platform/Color.h"

namespace wharfside {
namespace {

using Color2 = DockDataV2::DockAppearance::Color;
using Type = Color2::Type;

TEST(MigrationColors, TheVersionOnePaletteBecomesHexColours) {
    const std::vector<std::pair<const char*, const char*>> palette = {
        {"neon pink", "#FF1ACC"},    {"electric blue", "#00CCFF"}, {"laser green", "#33FF33"},
        {"cyber purple", "#9933FF"}, {"miami orange", "#FF4D00"},  {"neon yellow", "#FFFF00"},
        {"vice magenta", "#FF007F"}, {"retro cyan", "#00FFCC"},    {"ocean blue", "#007ACC"},
        {"forest green", "#33B366"}, {"sunset orange", "#FF9933"}, {"rose red", "#E64D66"},
        {"lavender", "#B380E6"},     {"space gray", "#666673"},    {"golden yellow", "#FFCC4D"},
        {"teal", "#33B3B3"},         {"coral pink", "#FF8099"},    {"deep purple", "#804DCC"},
        {"sage green", "#99B380"},   {"slate blue", "#6680B3"},
    };
    // The comparison covers the type as well as the text: a palette name has to come out as hex,
    // not as named or system.
    for (const auto& [name, hex] : palette) EXPECT_EQ(legacyColorHex(name), (Color2{Type::hex, hex})) << name;
}

// A text that starts with "#" passes through as hex whatever follows, the ten plain colour words
// become system colours, and a text that matches nothing is kept word for word as named. Nothing
// is trimmed: " teal" misses the palette entry "teal".
TEST(MigrationColors, OtherVersionOneColourTexts) {
    const std::vector<std::pair<const char*, Color2>> cases = {
        {"none", {Type::hex, "#00000000"}},
        {"clear", {Type::hex, "#00000000"}},
        {"#ABCD", {Type::hex, "#ABCD"}},  // not checked here
        {"#not a colour", {Type::hex, "#not a colour"}},
        {"blue", {Type::system, "blue"}},
        {"green", {Type::system, "green"}},
        {"red", {Type::system, "red"}},
        {"yellow", {Type::system, "yellow"}},
        {"orange", {Type::system, "orange"}},
        {"purple", {Type::system, "purple"}},
        {"pink", {Type::system, "pink"}},
        {"brown", {Type::system, "brown"}},
        {"gray", {Type::system, "gray"}},
        {"cyan", {Type::system, "cyan"}},
        // Names are compared exactly.
        {"Neon Pink", {Type::named, "Neon Pink"}},
        {"Blue", {Type::named, "Blue"}},
        {"Clear", {Type::named, "Clear"}},
        {" teal", {Type::named, " teal"}},
        {"grey", {Type::named, "grey"}},
        {"", {Type::named, ""}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(legacyColorHex(text), expected) << '"' << text << '"';
}

// Once outer white space and one "#" are gone, the length decides: six characters give an opaque
// colour, eight carry alpha in the last two, other lengths give nothing. "#12345G" stops at G and
// leaves the number 0x12345, so the channels are 01, 23 and 45. "0X12AB" is taken as a prefixed
// number and gives 00, 12 and AB.
TEST(MigrationColors, HexTextReadsIntoAColour) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    const std::vector<Case> cases = {
        {" #00ff00 ", Color{0, 1, 0, 1}},
        {"\n#00FF00\t", Color{0, 1, 0, 1}},
        {"FF000080", Color{1, 0, 0, 128 / 255.0}},
        {"#ff000080", Color{1, 0, 0, 128 / 255.0}},
        {"#336699", Color{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}},
        {"#00000000", Color{0, 0, 0, 0}},
        {"#FFF", std::nullopt},
        {"#FFFFFFF", std::nullopt},
        {"#FFFFFFFFF", std::nullopt},
        {"", std::nullopt},
        {"##FFFFFF", std::nullopt},  // only one "#" is taken off
        // The digits are one number that ends at the first non-digit.
        {"GGGGGG", Color{0, 0, 0, 1}},
        {"#12345G", Color{0x01 / 255.0, 0x23 / 255.0, 0x45 / 255.0, 1}},
        {"0X12AB", Color{0, 0x12 / 255.0, 0xAB / 255.0, 1}},
        {"0X1234", Color{0, 0x12 / 255.0, 0x34 / 255.0, 1}},
        {"  #ff000080\n", Color{1, 0, 0, 128 / 255.0}},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Color::fromHexString(c.text), c.expected) << '"' << c.text << '"';
}

TEST(MigrationColors, ColoursAreWrittenAsNineCharacters) {
    const std::vector<std::pair<Color, const char*>> cases = {
        {{0.5, 0.25, 1.0, 1.0}, "#8040FFFF"},  // 127.5 and 63.75 round up
        {Color::white(), "#FFFFFFFF"},
        {Color::clear(), "#00000000"},
        {{0x1E / 255.0, 0x1E / 255.0, 0x1E / 255.0, 0.8}, "#1E1E1ECC"},
    };
    for (const auto& [color, text] : cases) {
        EXPECT_EQ(color.hexString(), text);
        // The round trip compares texts, not colours, because writing rounds: 0.5 is written as 80
        // and reads back as 128/255, about 0.502.
        EXPECT_EQ(Color::fromHexString(text)->hexString(), text);
    }
}

}  // namespace
}  // namespace wharfside
