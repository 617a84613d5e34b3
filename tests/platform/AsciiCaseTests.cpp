#include <gtest/gtest.h>

#include <string>

#include "../support/Locales.h"
#include "platform/AsciiCase.h"
#include "platform/Edid.h"
#include "platform/linux/DrmScreenIdentity.h"

namespace wharfside {
namespace {

using testing::PinnedLocale;

// The folding is the same in every session: under a Turkish locale, where the C library folds
// neither "I" nor "i", as under any other. Letters beyond ASCII are left to QLocale.
TEST(AsciiCase, FoldsOnlyTheAsciiLettersWhateverTheLocale) {
    const char* turkish = testing::turkishLocale();
    if (!turkish) GTEST_SKIP() << "no Turkish locale here (the suite's locale pass makes one)";
    const PinnedLocale pinned(turkish);
    ASSERT_TRUE(pinned.isSet());
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"I", "i", "I"},
        {"i", "i", "I"},
        {"VIRTUAL1", "virtual1", "VIRTUAL1"},
        {"DVI-I-1", "dvi-i-1", "DVI-I-1"},
        {"Content-Id", "content-id", "CONTENT-ID"},
        {"inr", "inr", "INR"},
        {"API_Key", "api_key", "API_KEY"},
        {"@[`{", "@[`{", "@[`{"},                                      // the neighbours of the letters stay
        {"\xc4\xb0\xc4\xb1", "\xc4\xb0\xc4\xb1", "\xc4\xb0\xc4\xb1"},  // dotted capital and dotless small i
        {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9", "\xc3\x89T\xc3\xa9"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(asciiLowercased(c.text), c.lower);
        EXPECT_EQ(asciiUppercased(c.text), c.upper);
        EXPECT_TRUE(asciiCaseEqual(c.lower, c.upper));
    }
    EXPECT_FALSE(asciiCaseEqual("Content-Id", "Content-Ids"));
    EXPECT_FALSE(asciiCaseEqual("\xc4\xb0", "i"));

    // What the folding decides: the connector of a monitor on HDMI or DVI-I is found.
    const std::vector<platform::DrmConnector> connectors{{"HDMI-A-1", Bytes(128, 0)},
                                                         {"DVI-I-1", Bytes(128, 1)}};
    EXPECT_EQ(platform::matchDrmConnector("HDMI-1", "", "", connectors), 0u);
    EXPECT_EQ(platform::matchDrmConnector("DVI1", "", "", connectors), 1u);
}

}  // namespace
}  // namespace wharfside
