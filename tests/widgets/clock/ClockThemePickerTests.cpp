#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "widgets/clock/ClockThemePicker.h"

namespace wharfside {
namespace {

using Selection = ClockThemePicker::Selection;

std::vector<Selection> selectedCards(const ClockThemePicker& picker) {
    std::vector<Selection> selected;
    for (const ClockThemeCard* card : picker.cards())
        if (card->isSelected()) selected.push_back(card->preset());
    return selected;
}

TEST(ClockThemePicker, EachChoiceSelectsOneCardAndReportsItself) {
    std::vector<Selection> reported;
    ClockThemePicker picker(ClockThemePreset::classic, [&](Selection s) { reported.push_back(s); });
    ASSERT_EQ(picker.cards().size(), 8u);
    EXPECT_EQ(picker.cards().front()->text(), "Classic");
    EXPECT_EQ(picker.cards()[6]->text(), "Liquid Glass");
    EXPECT_FALSE(picker.cards().back()->preset());
    EXPECT_EQ(selectedCards(picker), (std::vector<Selection>{ClockThemePreset::classic}));

    picker.cards()[2]->click();      // neon
    picker.cards().back()->click();  // custom
    picker.cards().back()->click();  // custom again still reports
    EXPECT_EQ(reported, (std::vector<Selection>{ClockThemePreset::neon, std::nullopt, std::nullopt}));
    EXPECT_FALSE(picker.selection());
    EXPECT_EQ(selectedCards(picker), (std::vector<Selection>{std::nullopt}));

    picker.setSelection(ClockThemePreset::retro);
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_EQ(selectedCards(picker), (std::vector<Selection>{ClockThemePreset::retro}));
    // Every card draws, also offscreen.
    picker.resize(300, 500);
    EXPECT_FALSE(picker.grab().isNull());
}

}  // namespace
}  // namespace wharfside
