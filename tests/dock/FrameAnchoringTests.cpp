/*
 * Checks where FrameAnchoring puts the origin of a dock whose size changes, given its old frame
 * and the proposed one. Both tests build a new DockState for each table row, set the properties
 * that steer the rule and compare the resulting point exactly. The expected values have y growing
 * upwards: a rectangle's origin is its bottom left corner and its top edge is y plus height. The
 * first table covers the notch layout, the second the collapse modes and the differences between
 * kinds of change.
 */
#include "dock/window/FrameAnchoring.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace wharfside {
namespace {

using Change = FrameAnchoring::Change;

// Gives each case a state of its own, so no setting carries over from the row before; configure
// runs on the finished object, before the caller sees it.
std::unique_ptr<DockState> makeState(const std::function<void(DockState&)>& configure) {
    auto state = std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    configure(*state);
    return state;
}

TEST(FrameAnchoringRule, NotchDockKeepsItsEdgeAndItsAlignmentAlongIt) {
    struct Case {
        DockEdge edge;
        DockEdgeAlignment alignment;
        Point expected;
    };
    const Rect reference(100, 100, 200, 50);
    const Rect proposed(0, 0, 100, 20);
    // The old frame spans x 100 to 300 and y 100 to 150, and the new size is 100 by 20. Keeping
    // the top gives y = 150 - 20 = 130, and centring gives x = 100 + (200 - 100) / 2 = 150. On a
    // side edge leading means the top, and the centre is y = 100 + (50 - 20) / 2 = 115.
    const std::vector<Case> cases = {
        {DockEdge::top, DockEdgeAlignment::leading, {100, 130}},
        {DockEdge::top, DockEdgeAlignment::center, {150, 130}},
        {DockEdge::top, DockEdgeAlignment::trailing, {200, 130}},
        {DockEdge::bottom, DockEdgeAlignment::center, {150, 100}},
        {DockEdge::left, DockEdgeAlignment::leading, {100, 130}},
        {DockEdge::left, DockEdgeAlignment::center, {100, 115}},
        {DockEdge::right, DockEdgeAlignment::trailing, {200, 100}},
    };
    for (const auto& c : cases) {
        const auto state = makeState([&](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setPinnedEdge(c.edge);
            s.setEdgeAlignment(c.alignment);
        });
        const std::string what = std::string(toRaw(c.edge)) + " " + std::string(toRaw(c.alignment));
        // Every change anchors a notch dock the same way.
        for (const auto change : {Change::frame, Change::animatedFrame, Change::contentSize})
            EXPECT_EQ(FrameAnchoring::anchoredOrigin(*state, reference, proposed, change), c.expected)
                << what;
    }
    const auto top = makeState([](DockState& s) { s.setLayoutMode(DockLayoutMode::notch); });
    // An unchanged size keeps the proposed origin.
    EXPECT_EQ(FrameAnchoring::anchoredOrigin(*top, reference, Rect(7, 8, 200, 50), Change::frame),
              (Point{7, 8}));
}

TEST(FrameAnchoringRule, AFrameAndANewContentSizeDifferOnlyWhereTheHeightOrTheRightEdgeBarelyMoves) {
    // The frame point is also what an animated frame change must give; a new content size alone
    // has an expectation of its own.
    struct Case {
        const char* what;
        DockOrientation orientation;
        CollapseMode collapse;
        Rect proposed;
        Point frame;        // anchored for a frame change
        Point contentSize;  // anchored for a new content size
    };
    const Rect reference(100, 100, 300, 57);
    // The old right edge is 400 and the old top 157. Keeping the right edge at width 55 gives x =
    // 400 - 55 = 345, and at width 299.75 it gives 100.25, a value that binary floating point
    // holds exactly, so the comparison needs no tolerance. Keeping the top at height 55 gives y =
    // 157 - 55 = 102. The height of 57.05 differs by 0.05, which does not count as a change, so y
    // stays at the proposed 90.
    const std::vector<Case> cases = {
        {"a width change alone moves the right edge of a frame only",
         DockOrientation::horizontal,
         CollapseMode::rightToLeft,
         Rect(100, 100, 55, 57),
         {345, 100},
         {100, 100}},
        {"with the height both keep the bottom and the right edge",
         DockOrientation::horizontal,
         CollapseMode::rightToLeft,
         Rect(100, 90, 55, 67),
         {345, 100},
         {345, 100}},
        {"a right edge a quarter point away is kept by a frame, not by a content size",
         DockOrientation::horizontal,
         CollapseMode::rightToLeft,
         Rect(100, 90, 299.75, 67),
         {100.25, 100},
         {100, 100}},
        {"leftToRight keeps only the bottom",
         DockOrientation::horizontal,
         CollapseMode::leftToRight,
         Rect(120, 90, 55, 67),
         {120, 100},
         {120, 100}},
        {"a height change within the tolerance is none",
         DockOrientation::horizontal,
         CollapseMode::none,
         Rect(100, 90, 300, 57.05),
         {100, 90},
         {100, 90}},
        {"vertical topToBottom keeps the top",
         DockOrientation::vertical,
         CollapseMode::topToBottom,
         Rect(100, 100, 57, 55),
         {100, 102},
         {100, 102}},
        {"vertical without a collapse direction stays",
         DockOrientation::vertical,
         CollapseMode::none,
         Rect(100, 120, 57, 55),
         {100, 120},
         {100, 120}},
    };
    for (const auto& c : cases) {
        const auto state = makeState([&](DockState& s) {
            s.setOrientation(c.orientation);
            s.setCollapseMode(c.collapse);
        });
        EXPECT_EQ(FrameAnchoring::anchoredOrigin(*state, reference, c.proposed, Change::frame), c.frame)
            << c.what;
        EXPECT_EQ(FrameAnchoring::anchoredOrigin(*state, reference, c.proposed, Change::animatedFrame),
                  c.frame)
            << c.what;
        EXPECT_EQ(FrameAnchoring::anchoredOrigin(*state, reference, c.proposed, Change::contentSize),
                  c.contentSize)
            << c.what;
    }
}

}  // namespace
}  // namespace wharfside
