#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "../support/Locales.h"
#include "platform/NumberText.h"

namespace wharfside {
namespace {

using testing::PinnedLocale;

// What the reader and the writer give, in the C locale and in one with a decimal comma, where the C
// library's own functions read "0.5" as 0 and write 0.5 as "0,5".
TEST(NumberText, ReadsAndWritesWithAPointInEveryLocale) {
    const struct {
        const char* text;
        std::optional<double> value;
    } readings[] = {
        {"0.5", 0.5},  {"-12.25", -12.25}, {"3", 3},    {"1e-3", 0.001}, {"1E+2", 100},
        {"0,5", {}},   {"", {}},           {" 1", {}},  {"1 ", {}},      {"+1", {}},
        {"1.2.3", {}}, {"inf", {}},        {"nan", {}}, {"1e999", {}},   {"0x10", {}},
    };
    const struct {
        double value;
        int decimals;
        const char* text;
    } writings[] = {
        {0.5, -1, "0.5"},
        {3, -1, "3"},
        {-0.25, -1, "-0.25"},
        {1e30, -1, "1e+30"},
        {2.5, 1, "2.5"},
        {0.25, 1, "0.2"},
        {12.5, 2, "12.50"},
        {1000000.125, 2, "1000000.12"},
        {7, 0, "7"},
        {std::nan(""), 2, "nan"},
        {-std::numeric_limits<double>::infinity(), -1, "-inf"},
    };
    for (const char* locale : {"C", testing::commaDecimalLocale()}) {
        if (!locale) continue;
        SCOPED_TRACE(locale);
        const PinnedLocale pinned(locale);
        ASSERT_TRUE(pinned.isSet());
        for (const auto& r : readings) EXPECT_EQ(readNumber(r.text), r.value) << '"' << r.text << '"';
        for (const auto& w : writings)
            EXPECT_EQ(w.decimals < 0 ? numberText(w.value) : numberText(w.value, w.decimals), w.text);
        // Each shortest text reads back as its number.
        for (const double value : {0.1, 1.0 / 3, -2.5e-8, 123456.789})
            EXPECT_EQ(readNumber(numberText(value)), value);
    }
}

}  // namespace
}  // namespace wharfside
