/*
 * Drives the theme picker through its cards and checks that one card at a time is selected. A
 * selection is an optional preset, and the empty optional stands for the custom theme. A click
 * changes the selection and reports it, while setSelection changes it silently. The symbol of the
 * custom card is checked from drawn pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <optional>
#include <vector>

#include "widgets/clock/ClockThemePicker.h"

namespace wharfside {
namespace {

using Selection = ClockThemePicker::Selection;

// Gathers all selected cards, so a second one left selected shows up too. An empty optional in the
// result is the custom card; an empty vector means no card is selected.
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
    // Still the three reports from the clicks.
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_EQ(selectedCards(picker), (std::vector<Selection>{ClockThemePreset::retro}));
    // Every card draws, also offscreen.
    picker.resize(300, 500);
    EXPECT_FALSE(picker.grab().isNull());
}

// The Custom card shows a symbol in the accent colour above its legend, where the presets show
// their sample.
TEST(ClockThemePicker, TheCustomCardShowsItsSymbol) {
    ClockThemeCard card(std::nullopt);
    card.resize(card.sizeHint());
    const QImage picture = card.grab().toImage();
    const QColor accent = card.palette().color(QPalette::Highlight);
    int accented = 0;
    for (int y = 0; y < picture.height() / 2; ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The comparison is evaluated before the addition, so each pixel adds 1 or 0. The
            // limit of 40 over the three channels together lets slightly blended edge pixels count
            // as the accent colour.
            accented += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                            std::abs(pixel.blue() - accent.blue()) <
                        40;
        }
    EXPECT_GT(accented, 20);
}

}  // namespace
}  // namespace wharfside
