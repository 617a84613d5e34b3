// A badge's value read from a label, its number, and the sizes it is drawn at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "dock/views/BadgeValue.h"
#include "dock/views/BadgeView.h"

namespace wharfside {
namespace {

TEST(BadgeValueParse, LabelsBecomeCountsDotsOrTexts) {
    // The label is trimmed first. One optional sign followed by ASCII digits becomes a count if it
    // fits 64 bits: 9223372036854775807 does, while one more stays a text. A single one of three
    // bullet characters becomes a dot, but two in a row are a text. Blank labels end as an empty
    // text.
    const struct {
        const char* label;
        BadgeValue expected;
    } cases[] = {
        {" 12 ", BadgeValue::ofCount(12)},
        {"\n7\t", BadgeValue::ofCount(7)},
        {"+7", BadgeValue::ofCount(7)},
        {"-3", BadgeValue::ofCount(-3)},
        {"0", BadgeValue::ofCount(0)},
        {"9223372036854775807", BadgeValue::ofCount(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", BadgeValue::ofCount(std::numeric_limits<std::int64_t>::min())},
        {"\u2022", BadgeValue::dot()},
        {" \u25CF ", BadgeValue::dot()},
        {"\u25C9", BadgeValue::dot()},
        {"\u2022\u2022", BadgeValue::ofText("\u2022\u2022")},
        {"99+", BadgeValue::ofText("99+")},
        {"   ", BadgeValue::ofText("")},
        {"", BadgeValue::ofText("")},
        {"9223372036854775808", BadgeValue::ofText("9223372036854775808")},
        {"+-3", BadgeValue::ofText("+-3")},
        {"++3", BadgeValue::ofText("++3")},
        {"+", BadgeValue::ofText("+")},
        {"1 2", BadgeValue::ofText("1 2")},
        {"\u0663", BadgeValue::ofText("\u0663")},  // an Arabic-Indic three is not an ASCII digit
        {"new", BadgeValue::ofText("new")},
    };
    for (const auto& c : cases) {
        const BadgeValue value = BadgeValue::parse(c.label);
        EXPECT_EQ(value, c.expected) << '"' << c.label << '"';
        // The kind is compared separately, so the test does not rely on the equality operator
        // alone to tell the kinds apart.
        EXPECT_EQ(value.kind, c.expected.kind) << '"' << c.label << '"';
    }
}

TEST(BadgeValueNumericCount, CountsDotsAndTheDigitsOfTexts) {
    // A text's digits are joined across the whole string, so "1 of 2" gives 12 and not 1. Twenty
    // nines do not fit 64 bits and give no number instead of a clamped one. Where a vulgar
    // fraction follows a 4, the 4 alone is not returned either.
    const struct {
        BadgeValue value;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {BadgeValue::ofCount(-2), -2},
        {BadgeValue::ofCount(0), 0},
        {BadgeValue::dot(), 1},
        {BadgeValue::ofText("3 new"), 3},
        {BadgeValue::ofText("1 of 2"), 12},
        {BadgeValue::ofText("99+"), 99},
        {BadgeValue::ofText("new"), std::nullopt},
        {BadgeValue::ofText(""), std::nullopt},
        {BadgeValue::ofText("99999999999999999999"), std::nullopt},
        {BadgeValue::ofText("\u0663 new"), std::nullopt},
        {BadgeValue::ofText("4\u00BD"), std::nullopt},  // a vulgar fraction is a number, not a digit
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.numericCount(), c.expected) << c.value.label();
}

TEST(BadgeValueIdentity, KindAndPayloadMakeTheValue) {
    EXPECT_EQ(BadgeValue::ofCount(1), BadgeValue::ofCount(1));
    EXPECT_NE(BadgeValue::ofCount(1), BadgeValue::dot());
    // The same digit held as a count and as a text makes two different values.
    EXPECT_NE(BadgeValue::ofCount(1), BadgeValue::ofText("1"));
    EXPECT_NE(BadgeValue::ofText("a"), BadgeValue::ofText("b"));
    // A dot is a dot whatever its unused fields hold.
    BadgeValue odd = BadgeValue::dot();
    odd.count = 5;
    EXPECT_EQ(odd, BadgeValue::dot());
    // Equal values need equal hashes, or an unordered set could hold the same dot twice. The hash
    // must therefore ignore the stray count as well.
    EXPECT_EQ(std::hash<BadgeValue>{}(odd), std::hash<BadgeValue>{}(BadgeValue::dot()));
    const std::unordered_set<BadgeValue> set{BadgeValue::ofCount(0), BadgeValue::dot(), BadgeValue::ofText(""),
                                             BadgeValue::ofCount(0)};
    // Four values go in and the count 0 appears twice. A zero count, a dot and an empty text stay
    // apart by their kind.
    EXPECT_EQ(set.size(), 3u);
}

TEST(BadgeViewSizes, FollowTheKindAndTheLabelLength) {
    // At scale 1 counts use font size 11, or 9 from five characters, and texts use 10. The inset
    // is 5 up to three characters and 6 from four; the minimum width is 18 up to two characters
    // and 22 from three, with 14 for a dot. Scale multiplies them all: 99+ at 1.3 gives 13, 6.5
    // and 28.6.
    const struct {
        BadgeValue value;
        double scale;
        double font, inset, minimumWidth;
    } cases[] = {
        {BadgeValue::ofCount(7), 1, 11, 5, 18},
        {BadgeValue::ofCount(-5), 1, 11, 5, 18},  // two characters, like a two-digit count
        {BadgeValue::ofCount(123), 1, 11, 5, 22},
        {BadgeValue::ofCount(1234), 1, 11, 6, 22},
        {BadgeValue::ofCount(12345), 1, 9, 6, 22},
        {BadgeValue::ofText("ab"), 1, 10, 5, 18},
        {BadgeValue::ofText("99+"), 1, 10, 5, 22},
        {BadgeValue::ofText("99+"), 1.3, 13, 6.5, 28.6},
        {BadgeValue::ofText("new!"), 1, 10, 6, 22},
        {BadgeValue::ofText("\u00E9\u00E9"), 1, 10, 5, 18},  // characters, not bytes
        {BadgeValue::dot(), 1, 11, 5, 14},
    };
    for (const auto& c : cases) {
        const BadgeView view{c.value, c.scale};
        const std::string label = c.value.label() + " at " + std::to_string(c.scale);
        EXPECT_DOUBLE_EQ(view.fontSize(), c.font) << label;
        EXPECT_DOUBLE_EQ(view.horizontalInset(), c.inset) << label;
        EXPECT_DOUBLE_EQ(view.minimumWidth(), c.minimumWidth) << label;
        EXPECT_DOUBLE_EQ(view.verticalInset(), 2 * c.scale) << label;
        // The minimum is a lower bound, since the real width also depends on how wide the label is
        // drawn.
        EXPECT_GE(view.size().width(), c.minimumWidth) << label;
    }
    // Three different characters parse as a dot, but the view draws them all as this one.
    EXPECT_EQ(BadgeView{BadgeValue::dot()}.labelText(), "\u25CF");
}

TEST(BadgeViewSizes, ScalesOutsideTheRangeAreClampedOrTakenAsOne) {
    // Zero, negative, infinite and NaN scales fall back to 1. Positive finite ones are held
    // between 0.1 and 4, so 0.05 becomes 0.1 and 9 becomes 4.
    const struct {
        double scale;
        double effective;
    } cases[] = {
        {0, 1},       {-2, 1},  {std::nan(""), 1}, {std::numeric_limits<double>::infinity(), 1},
        {0.05, 0.1},  {0.1, 0.1}, {9, 4},          {4, 4}, {2.5, 2.5},
    };
    for (const auto& c : cases) {
        const BadgeView view{BadgeValue::ofCount(7), c.scale};
        EXPECT_DOUBLE_EQ(view.effectiveScale(), c.effective) << c.scale;
        // Sizes must use the effective scale and not the given one: a scale of 9 yields 11 x 4 =
        // 44, not 99.
        EXPECT_DOUBLE_EQ(view.fontSize(), 11 * c.effective) << c.scale;
    }
}

TEST(BadgeViewSizes, ALongTextWidensTheCapsuleInsteadOfBeingCut) {
    const BadgeView shortText{BadgeValue::ofText("new"), 1};
    const BadgeView longText{BadgeValue::ofText("a very long message indeed"), 1};
    // 26 characters against 3: more than three times the width shows that the text is laid out in
    // full, while the height depends on neither the length nor the wider inset.
    EXPECT_GT(longText.size().width(), shortText.size().width() * 3);
    EXPECT_DOUBLE_EQ(longText.size().height(), shortText.size().height());
}

}  // namespace
}  // namespace wharfside
