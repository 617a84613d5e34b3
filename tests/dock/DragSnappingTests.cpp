/*
 * Checks two geometry rules with tables of cases: magneticOrigin pulls a frame near a screen edge
 * onto that edge, and clampedOrigin keeps a frame inside given bounds. Each case compares the
 * returned origin and gives its text as the failure message. Here y grows upwards, so y 0 is the
 * bottom edge.
 */
#include "dock/window/DragSnapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace wharfside {
namespace {

TEST(DragSnappingRule, EdgesWithinTheThresholdSnapAndTheRightAndTopWin) {
    struct Case {
        const char* what;
        Rect screen;
        Rect frame;
        double margin;
        Point expected;
    };
    const Rect main(0, 0, 1440, 900);
    // The threshold of 40 is exclusive. Near the right, 1440 - 1220 - 200 leaves a gap of 20, so x
    // becomes 1440 - 200 = 1240.
    const std::vector<Case> cases = {
        {"39 from the left snaps", main, Rect(39, 300, 200, 60), 0, {0, 300}},
        {"40 from the left stays", main, Rect(40, 300, 200, 60), 0, {40, 300}},
        {"the margin keeps it away from the edge", main, Rect(39, 300, 200, 60), 5, {5, 300}},
        {"near the right and the top", main, Rect(1220, 820, 200, 60), 0, {1240, 840}},
        {"beyond the bottom snaps back onto it", main, Rect(600, -30, 200, 60), 0, {600, 0}},
        {"near both sides the right wins", Rect(0, 0, 300, 600), Rect(5, 100, 280, 60), 0, {20, 100}},
        {"near the top and the bottom the top wins",
         Rect(0, 0, 300, 100),
         Rect(100, 10, 50, 80),
         0,
         {100, 20}},
        {"a screen off the origin", Rect(1440, 0, 1920, 1080), Rect(1460, 500, 200, 60), 0, {1440, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragSnapping::magneticOrigin(c.frame, c.screen, 40, c.margin), c.expected) << c.what;
}

TEST(DragSnappingRule, TheClampKeepsTheFrameInsideAndTheLeftAndBottomWinWhenItCannotFit) {
    struct Case {
        const char* what;
        Point origin;
        Size size;
        double inset;
        Point expected;
    };
    const Rect bounds(0, 0, 1000, 800);
    // With an inset the right limit is 1000 - 200 - 2 = 798. A width of 1200 would need x = -200,
    // and the lower limit 0 wins.
    const std::vector<Case> cases = {
        {"inside stays", {100, 100}, {200, 60}, 0, {100, 100}},
        {"beyond the top right comes back", {5000, 5000}, {200, 60}, 0, {800, 740}},
        {"beyond the bottom left comes back", {-50, -50}, {200, 60}, 0, {0, 0}},
        {"an inset keeps it two points away", {5000, -50}, {200, 60}, 2, {798, 2}},
        {"too wide and too tall: the left and the bottom win", {300, 300}, {1200, 900}, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragSnapping::clampedOrigin(c.origin, c.size, bounds, c.inset), c.expected) << c.what;
}

}  // namespace
}  // namespace wharfside
