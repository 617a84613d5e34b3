/*
 * Drives a preset slider row, a four-sided padding input and a colour swatch row through bindings
 * whose storage belongs to the test. A binding is a getter and a setter, so a test can change the
 * stored value behind a control, call refresh() and check what is shown, or act on the control and
 * check what was written. The recorded writes tell showing a value, which must write nothing, from
 * editing it. The conversions between typed text, numbers and colours are checked from tables
 * without building a widget.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>

#include "PropertiesTestSupport.h"
#include "ui/properties/ColorSwatchRow.h"
#include "ui/properties/FixedEdgePaddingInputs.h"
#include "ui/properties/PresetSliderRow.h"

namespace wharfside {
namespace {

using testing::typeText;

// A number owned by the test, as a section owns its setting; writes are recorded.
struct OwnedValue {
    OwnedValue(double initial = 0) : value(initial) {}
    double value;
    std::vector<double> writes;
    // Both lambdas capture this, so the OwnedValue must outlive the row bound to it and must stay
    // where it is once bound.
    DoubleBinding binding() {
        return {[this] { return value; },
                [this](double v) {
                    writes.push_back(v);
                    value = v;
                }};
    }
};

const std::vector<PresetValue> kSizes{{"Default", 45}, {"Small", 50}, {"Medium", 75}};

// Returning the row as a temporary builds it directly in the caller's variable, which a QWidget
// needs because it can be neither copied nor moved.
PresetSliderRow makeRow(OwnedValue& owned, std::vector<PresetValue> presets = kSizes) {
    return PresetSliderRow(std::move(presets), owned.binding(), {20, 128, 1},
                           [](double v) { return QString::number(v); });
}

TEST(PresetSliderRow, AValueWithinAThousandthSelectsThePresetAndAnyOtherOpensTheSlider) {
    // 50.0005 is 0.0005 away from Small's 50 and matches, while 50.002 is 0.002 away and becomes
    // Custom. 49.999 puts the edge itself on the matching side.
    struct Case {
        double value;
        QString selection;
        bool custom;
    } cases[] = {{50.0005, "Small", false},
                 {49.999, "Small", false},
                 {50.002, "Custom", true},
                 {75, "Medium", false},
                 {60, "Custom", true}};
    for (const auto& c : cases) {
        OwnedValue owned{c.value};
        auto row = makeRow(owned);
        EXPECT_EQ(row.selection(), c.selection) << c.value;
        EXPECT_EQ(row.isCustom(), c.custom) << c.value;
        // The row is never put on screen, so isVisible() would be false in each case;
        // isVisibleTo() asks whether the slider would show along with the row.
        EXPECT_EQ(row.slider()->isVisibleTo(&row), c.custom) << c.value;
        EXPECT_TRUE(owned.writes.empty()) << "showing a value writes nothing";
    }
    // With no presets the Custom segment is still built, so the row can edit any number.
    OwnedValue none{12};
    auto empty = makeRow(none, {});
    ASSERT_EQ(empty.segments().size(), 1u);
    EXPECT_EQ(empty.segments()[0]->text(), "Custom");
    EXPECT_TRUE(empty.segments()[0]->isChecked());
    EXPECT_TRUE(empty.isCustom());
}

TEST(PresetSliderRow, TheOpenSliderStaysOpenUntilAPresetIsPicked) {
    OwnedValue owned{60};
    auto row = makeRow(owned);
    ASSERT_TRUE(row.isCustom());
    // Dragged onto a preset's value: still the slider.
    row.slider()->setValue(30);  // 20 + 30 steps of 1
    EXPECT_EQ(owned.value, 50);
    // The stored 50 is now exactly Small's value, yet re-reading it must not close the slider, or
    // a drag across a preset would take the slider away from under the pointer.
    row.refresh();
    EXPECT_EQ(row.selection(), "Custom");
    EXPECT_TRUE(row.isCustom());

    row.segments()[1]->click();  // "Small"
    EXPECT_FALSE(row.isCustom());
    EXPECT_EQ(row.selection(), "Small");
    EXPECT_EQ(owned.writes.back(), 50);

    // A value set elsewhere is followed while closed; one matching nothing opens the slider.
    owned.value = 75;
    row.refresh();
    EXPECT_EQ(row.selection(), "Medium");
    owned.value = 80;
    row.refresh();
    EXPECT_TRUE(row.isCustom());

    // Picking "Custom" writes nothing.
    OwnedValue at{45};
    auto other = makeRow(at);
    other.segments().back()->click();
    EXPECT_TRUE(other.isCustom());
    EXPECT_TRUE(at.writes.empty());
    EXPECT_EQ(at.value, 45);
}

// The selection shown comes from the stored value and not from the segment clicked: "Two" writes
// 45, and the first preset holding 45 is "One".
TEST(PresetSliderRow, PickingTheSecondOfTwoEqualPresetsShowsTheFirst) {
    OwnedValue owned{10};
    auto row = makeRow(owned, {{"One", 45}, {"Two", 45}, {"Three", 60}});
    row.segments()[1]->click();
    EXPECT_EQ(owned.writes, std::vector<double>{45});
    EXPECT_EQ(row.selection(), "One");
}

TEST(FixedEdgePaddingInputs, TypedTextIsReadAsAWholeCLocaleNumber) {
    // A nullopt means that the edit writes nothing, which differs from writing 0. Empty text does
    // write 0, and -3 is raised to 0. One stray character rejects the whole text, so "5px" does
    // not count as 5.
    struct Case {
        std::string text;
        std::optional<double> written;
    } cases[] = {{"", 0.0},
                 {"abc", std::nullopt},
                 {"5px", std::nullopt},
                 {"inf", std::nullopt},
                 {"nan", std::nullopt},
                 {" 5", std::nullopt},
                 {"5 ", std::nullopt},
                 {"1,5", std::nullopt},
                 {"-3", 0.0},
                 {"1e2", 100.0},
                 {"12.5", 12.5},
                 {"0", 0.0}};
    for (const auto& c : cases) EXPECT_EQ(FixedEdgePaddingInputs::valueToWrite(c.text), c.written) << c.text;

    // One decimal at most, dropped when it is zero: 12.34 shows as 12.3 and 7 as 7. Negative zero
    // loses its sign.
    struct Shown {
        double value;
        QString text;
    } shown[] = {{0, "0"}, {7, "7"}, {12.34, "12.3"}, {-0.0, "0"}};
    for (const auto& s : shown) EXPECT_EQ(FixedEdgePaddingInputs::text(s.value), s.text) << s.value;
}

TEST(FixedEdgePaddingInputs, EachFieldWritesItsOwnSideOnEveryEdit) {
    OwnedValue top{4}, right{0}, bottom{12.34}, left{0};
    FixedEdgePaddingInputs inputs(top.binding(), right.binding(), bottom.binding(), left.binding());
    EXPECT_EQ(inputs.field(FixedEdgePaddingInputs::Side::top)->text(), "4");
    EXPECT_EQ(inputs.field(FixedEdgePaddingInputs::Side::bottom)->text(), "12.3");
    EXPECT_EQ(inputs.field(FixedEdgePaddingInputs::Side::left)->accessibleName(), "Left edge padding");

    QLineEdit* field = inputs.field(FixedEdgePaddingInputs::Side::left);
    // The first key replaces the selected "0"; without the selection the typed characters would
    // join it.
    field->selectAll();
    typeText(field, "5px");
    // "5" wrote 5; "5p" and "5px" wrote nothing.
    EXPECT_EQ(left.writes, std::vector<double>{5});
    // Also shows that bottom, displayed as 12.3, did not have its 12.34 overwritten by the rounded
    // text.
    EXPECT_TRUE(top.writes.empty() && right.writes.empty() && bottom.writes.empty());
}

TEST(ColorSwatchRow, SwatchesMatchWithinAHundredthAndTransparentColoursAlwaysMatch) {
    // The first case is off by 0.009 in each channel and matches; the next two are off by 0.02 in
    // one channel, red and then alpha. A NaN channel fails, since comparisons with NaN are false.
    const Color base{0.5, 0.25, 0.75, 1};
    struct Case {
        Color other;
        bool match;
    } cases[] = {{{0.509, 0.259, 0.741, 0.991}, true},
                 {{0.52, 0.25, 0.75, 1}, false},
                 {{0.5, 0.25, 0.75, 0.98}, false},
                 {{0.5, 0.25, std::nan(""), 1}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorSwatchRow::colorsMatch(base, c.other), c.match) << c.other.hexString();
    EXPECT_TRUE(ColorSwatchRow::colorsMatch({1, 0, 0, 0}, {0, 0, 1, 0}));
    EXPECT_EQ(ColorSwatchRow::text({1, 0, 0, 1}), "#FF0000FF");
    EXPECT_EQ(ColorSwatchRow::text({std::nan(""), 0, 0, 1}), "None");
}

TEST(ColorSwatchRow, AClickedSwatchWritesItsColourAndTheOutlineFollowsTheBoundColour) {
    // An alpha of 0.254 is 0.004 from Dark's 0.25, so Dark is outlined, but the text shows the
    // bound colour itself: 0.254 * 255 is 64.77, rounded to 65, which is 41 in hex.
    Color bound{0, 0, 0, 0.254};
    std::vector<Color> writes;
    // The setter only records and leaves bound unchanged, so the test can look at the row between
    // the write and the owner's storing of it.
    ColorSwatchRow row({{"Clear", Color::clear()}, {"Dark", {0, 0, 0, 0.25}}, {"Red", {1, 0, 0, 1}}},
                       {[&] { return bound; }, [&](const Color& c) { writes.push_back(c); }}, "Border color");
    EXPECT_FALSE(row.swatches()[0]->isSelected());
    EXPECT_TRUE(row.swatches()[1]->isSelected());
    EXPECT_EQ(row.colorText(), "#00000041");
    EXPECT_EQ(row.well()->accessibleName(), "Border color custom color");

    row.swatches()[2]->click();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (Color{1, 0, 0, 1}));
    EXPECT_TRUE(row.swatches()[1]->isSelected())
        << "the row shows the bound colour until its owner stores it";
    bound = writes[0];
    row.refresh();
    EXPECT_TRUE(row.swatches()[2]->isSelected());
    EXPECT_FALSE(row.swatches()[1]->isSelected());
    EXPECT_EQ(row.colorText(), "#FF0000FF");
}

}  // namespace
}  // namespace wharfside
