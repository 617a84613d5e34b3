#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/OutsideNames.h"
#include "platform/DockWindow.h"
#include "platform/VisibleName.h"

namespace wharfside {
namespace {

// Reads a shown name back as a person would: each escape as what it stands for. None when the text
// holds something the escaping never writes (a bare backslash, or a character it escapes).
std::optional<std::string> readBack(const std::string& shown) {
    std::string name;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            name += shown[i];
            continue;
        }
        if (i + 1 >= shown.size()) return std::nullopt;
        const char kind = shown[++i];
        const auto hex = [&](std::size_t digits) -> std::optional<unsigned> {
            if (i + digits >= shown.size()) return std::nullopt;
            const unsigned value = std::stoul(shown.substr(i + 1, digits), nullptr, 16);
            i += digits;
            return value;
        };
        if (kind == '\\') {
            name += '\\';
        } else if (kind == 'n') {
            name += '\n';
        } else if (kind == 't') {
            name += '\t';
        } else if (kind == 'r') {
            name += '\r';
        } else if (kind == 'x') {
            const auto byte = hex(2);
            if (!byte) return std::nullopt;
            name += static_cast<char>(*byte);
        } else if (kind == 'u') {
            const auto c = hex(4);
            if (!c) return std::nullopt;
            // UTF-8 of a character of the Basic Multilingual Plane.
            if (*c < 0x80) {
                name += static_cast<char>(*c);
            } else if (*c < 0x800) {
                name += static_cast<char>(0xc0 | (*c >> 6));
                name += static_cast<char>(0x80 | (*c & 0x3f));
            } else {
                name += static_cast<char>(0xe0 | (*c >> 12));
                name += static_cast<char>(0x80 | ((*c >> 6) & 0x3f));
                name += static_cast<char>(0x80 | (*c & 0x3f));
            }
        } else {
            return std::nullopt;
        }
    }
    return name;
}

TEST(VisibleName, WhatBreaksTurnsOrHidesTextShowsAsAnEscapeThatReadsBackAndEverythingElseAsItIs) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"new\nline.txt", "new\\nline.txt"},
        {"tab\there", "tab\\there"},
        {"cr\r", "cr\\r"},
        {std::string("bell\x07\x1b\x7f", 7), "bell\\x07\\x1b\\x7f"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        // The next-line control and the line and paragraph separators break a label's line too.
        {"next\xc2\x85line", "next\\u0085line"},
        {"line\xe2\x80\xa8sep\xe2\x80\xa9par", "line\\u2028sep\\u2029par"},
        // A right-to-left override would show "photohs.jpg"; the isolates and marks turn text as well.
        {"photo\xe2\x80\xaegpj.sh", "photo\\u202egpj.sh"},
        {"invoice\xe2\x80\xae"
         "fdp.sh",
         "invoice\\u202efdp.sh"},
        {"a\xe2\x81\xa6"
         "b\xe2\x81\xa9"
         "c\xe2\x81\xa7\xe2\x81\xa8",
         "a\\u2066b\\u2069c\\u2067\\u2068"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"mark\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "mark\\u200e\\u200f\\u061c"},
        // A backslash and an "n" is not a line break.
        {"back\\nslash.txt", "back\\\\nslash.txt"},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        // Bytes that are no UTF-8 (a Latin-1 name, a cut sequence, an overlong slash, a surrogate).
        {"caf\xe9.txt", "caf\\xe9.txt"},
        {"cut\xe2\x80", "cut\\xe2\\x80"},
        {"over\xc0\xaf", "over\\xc0\\xaf"},
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},
        {"plain name.txt", "plain name.txt"},
        {"caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x93\x81 \xc2\xa0nbsp \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
         "caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x93\x81 \xc2\xa0nbsp \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string shown = visibleName(c.name);
        EXPECT_EQ(shown, c.shown) << c.shown;
        EXPECT_EQ(readBack(shown), c.name) << c.shown;
        // The text form, which cannot hold the bytes that are no UTF-8, escapes the same characters.
        if (QString::fromStdString(c.name).toStdString() == c.name) {
            EXPECT_EQ(visibleName(QString::fromStdString(c.name)).toStdString(), c.shown) << c.shown;
        }
    }
}

TEST(VisibleName, AJsonTextShownToThePersonKeepsItsMeaningWithTheHiddenCharactersEscaped) {
    // As a JSON writer leaves it: the controls below 0x20 and the backslash escaped, the rest raw.
    const std::string written =
        "{\"name\":\"back\\\\nslash\\nline\xe2\x81\xa6x\xc2\x85\","
        "\"path\":\"/tmp/photo\xe2\x80\xaegpj.sh\"}";
    EXPECT_EQ(visibleJsonText(written),
              R"({"name":"back\\nslash\nline\u2066x\u0085","path":"/tmp/photo\u202egpj.sh"})");
    EXPECT_EQ(visibleJsonText(R"({"plain":"caf\u00e9 \u2028"})"), R"({"plain":"caf\u00e9 \u2028"})");
}

// A title or a one-line label: each name from outside on one line as written, and a name of any
// length cut where an X window's title property still fits one request.
TEST(VisibleName, AWindowTitleIsTheNameOnOneLineCutToWhatTheWindowSystemTakes) {
    for (const auto& outside : testing::kOutsideNames)
        EXPECT_EQ(platform::windowTitle(outside.name), outside.shown);
    // Each line break takes two characters of the title.
    std::string escapes;
    for (std::size_t i = 0; i < platform::kMaximumTitleLength / 2; ++i) escapes += "\\n";
    EXPECT_EQ(platform::windowTitle(std::string(platform::kMaximumTitleLength, '\n')), escapes + "\u2026");
    EXPECT_EQ(platform::windowTitle(std::string(platform::kMaximumTitleLength, 'a')),
              std::string(platform::kMaximumTitleLength, 'a'));
}

}  // namespace
}  // namespace wharfside
