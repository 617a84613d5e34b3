/*
 * Feeds names with control bytes, separators and ordinary text to visibleName and compares the
 * result with the exact escaped text, through both the std::string and the QString overload.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/VisibleName.h"

namespace wharfside {
namespace {

TEST(VisibleName, ControlCharactersAndLineBreaksShowAsEscapesAndEverythingElseAsItIs) {
    // Names are UTF-8 bytes, so c2 85 is U+0085. The explicit lengths matter for the embedded NUL:
    // built from the bare literal, the string would end after "nul" and never test it.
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
        {"plain name.txt", "plain name.txt"},
        {"caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x93\x81 \xc2\xa0nbsp",
         "caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x93\x81 \xc2\xa0nbsp"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleName(c.name), c.shown) << c.shown;
        EXPECT_EQ(visibleName(QString::fromStdString(c.name)).toStdString(), c.shown) << c.shown;
    }
}

}  // namespace
}  // namespace wharfside
