/*
 * Shows an EdgePickerView with the bottom edge selected and records the edges its callback
 * reports. Clicks are sent straight to the four edge buttons, and the results are read from the
 * recorded list, the buttons' state and their rendered pixels. The picker only reports a choice;
 * the highlight moves when setCurrentEdge is called. Disabled edges, hints and marks are set
 * separately and combine in each button's help text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "controls/ControlPalette.h"
#include "controls/EdgePickerView.h"

namespace wharfside {
namespace {

// The click test compares the reported edges in this order, so reordering the list breaks its
// expectation.
constexpr DockEdge kAllEdges[] = {DockEdge::left, DockEdge::right, DockEdge::top, DockEdge::bottom};

// Whether the colour covers a few pixels in the box.
bool inked(const QImage& image, const QRect& box, const QColor& colour) {
    // QRect::right() and bottom() are the last pixels inside the box, hence the inclusive loops.
    // The match covers alpha too, so half-transparent edge pixels of a symbol do not count towards
    // the 6.
    int count = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            count += testing::near(image.pixelColor(x, y), colour);
    return count >= 6;
}

class EdgePicker : public ::testing::Test {
  protected:
    void SetUp() override {
        picker.show();
        testing::spinUntil([this] { return picker.isVisible(); });
    }
    // Declared before the picker because the picker's callback appends to it.
    std::vector<DockEdge> chosen;
    EdgePickerView picker{DockEdge::bottom, [this](DockEdge edge) { chosen.push_back(edge); }};
};

TEST_F(EdgePicker, LaysTheButtonsOutLikeAScreen) {
    EXPECT_EQ(picker.size(), QSize(200, 120));
    // The frames mirror each other within 200 by 120: the top and bottom bars leave 20 at either
    // side, and the side buttons span 30 to 90, 10 clear of both bars.
    const struct {
        DockEdge edge;
        QRect frame;
    } cases[] = {
        {DockEdge::top, {20, 0, 160, 20}},
        {DockEdge::bottom, {20, 100, 160, 20}},
        {DockEdge::left, {0, 30, 40, 60}},
        {DockEdge::right, {160, 30, 40, 60}},
    };
    for (const auto& c : cases) EXPECT_EQ(picker.button(c.edge)->geometry(), c.frame) << int(c.edge);
}

TEST_F(EdgePicker, EveryEnabledClickReportsItsEdgeAndLeavesTheSelectionToTheOwner) {
    for (const DockEdge edge : kAllEdges) testing::click(*picker.button(edge));
    // The bottom edge is already selected, yet a click on it is reported like the others.
    testing::click(*picker.button(DockEdge::bottom));
    EXPECT_EQ(chosen, (std::vector<DockEdge>{DockEdge::left, DockEdge::right, DockEdge::top, DockEdge::bottom,
                                             DockEdge::bottom}));
    // The owner ignored every choice: the highlight stays.
    EXPECT_EQ(picker.currentEdge(), DockEdge::bottom);
    for (const DockEdge edge : kAllEdges)
        EXPECT_EQ(picker.button(edge)->isSelected(), edge == DockEdge::bottom);

    picker.setCurrentEdge(DockEdge::left);
    EXPECT_TRUE(picker.button(DockEdge::left)->isSelected());
    EXPECT_FALSE(picker.button(DockEdge::bottom)->isSelected());
    // With no current edge, no button may stay highlighted.
    picker.setCurrentEdge(std::nullopt);
    for (const DockEdge edge : kAllEdges) EXPECT_FALSE(picker.button(edge)->isSelected());
}

TEST_F(EdgePicker, OnlyTheSelectedEdgeIsAccentFilledWithAWhiteSymbol) {
    const ControlPalette colours{picker.palette()};
    for (const DockEdge edge : kAllEdges) {
        EdgeButton& button = *picker.button(edge);
        const QImage image = testing::rendered(button);
        // Inside the plate, clear of the outline and the symbol in the middle.
        const QColor plate = image.pixelColor(3, 3);
        // The 12-point symbol in the middle.
        const QRect symbol(button.width() / 2 - 6, button.height() / 2 - 6, 12, 12);
        if (edge == DockEdge::bottom) {
            EXPECT_TRUE(testing::near(plate, colours.accent())) << int(edge);
            EXPECT_TRUE(inked(image, symbol, Qt::white)) << int(edge);
            // Checking that the other colour is absent shows that the symbol is recoloured, not
            // drawn over a second one.
            EXPECT_FALSE(inked(image, symbol, colours.controlText())) << int(edge);
        } else {
            EXPECT_TRUE(testing::near(plate, colours.control())) << int(edge);
            EXPECT_TRUE(inked(image, symbol, colours.controlText())) << int(edge);
            EXPECT_FALSE(inked(image, symbol, Qt::white)) << int(edge);
        }
    }
}

TEST_F(EdgePicker, HelpTextsNameTheEdgeOrTheReasonAndAppendTheMark) {
    picker.setDisabledEdges({DockEdge::top, DockEdge::left});
    // Returning nullopt gives no reason for that edge, so the disabled left button falls back to
    // the ordinary help text.
    picker.setDisabledHint([](DockEdge edge) -> std::optional<QString> {
        if (edge == DockEdge::top) return QString("The top edge holds the notch");
        return std::nullopt;
    });
    picker.setMarkedEdges({{DockEdge::top, "Used by Work"}, {DockEdge::right, "Used by Music"}});
    const struct {
        DockEdge edge;
        const char* help;
        bool enabled, marked;
    } cases[] = {
        {DockEdge::top, "The top edge holds the notch. Used by Work", false, true},
        {DockEdge::left, "Pin dock to left edge", false, false},
        {DockEdge::right, "Pin dock to right edge. Used by Music", true, true},
        {DockEdge::bottom, "Pin dock to bottom edge", true, false},
    };
    for (const auto& c : cases) {
        EdgeButton& button = *picker.button(c.edge);
        EXPECT_EQ(button.toolTip().toStdString(), c.help);
        EXPECT_EQ(button.isEnabled(), c.enabled) << c.help;
        EXPECT_EQ(button.isMarked(), c.marked) << c.help;
    }
    // A hint is only for disabled edges.
    picker.setDisabledEdges({});
    EXPECT_EQ(picker.button(DockEdge::top)->toolTip().toStdString(), "Pin dock to top edge. Used by Work");
}

TEST_F(EdgePicker, ADisabledEdgeTakesNoClickAndLooksDimmed) {
    const QImage before = testing::rendered(*picker.button(DockEdge::right));
    picker.setDisabledEdges({DockEdge::right});
    testing::click(*picker.button(DockEdge::right));
    // The click on the enabled left button proves that clicks do arrive, so the missing right edge
    // is due to its being disabled.
    testing::click(*picker.button(DockEdge::left));
    EXPECT_EQ(chosen, std::vector<DockEdge>{DockEdge::left});
    const QImage after = testing::rendered(*picker.button(DockEdge::right));
    // The rendering starts from a transparent image, so a dimmed plate shows up as a lower alpha.
    EXPECT_LT(after.pixelColor(3, 3).alpha(), before.pixelColor(3, 3).alpha());
}

TEST_F(EdgePicker, AMarkedEdgeCarriesADot) {
    EdgeButton& right = *picker.button(DockEdge::right);
    const QImage plain = testing::rendered(right);
    picker.setMarkedEdges({{DockEdge::right, "Here"}});
    const QImage marked = testing::rendered(right);
    // On the 40 wide right button this is the point (34, 6), near the top right corner.
    const QPoint dot(right.width() - 6, 6);
    EXPECT_NE(plain.pixelColor(dot), marked.pixelColor(dot));
    EXPECT_TRUE(testing::near(marked.pixelColor(dot), ControlPalette{right.palette()}.accent()));
}

}  // namespace
}  // namespace wharfside
