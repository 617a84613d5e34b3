#include <gtest/gtest.h>

#include "platform/linux/X11Struts.h"

namespace wharfside::platform {
namespace {

using Struts = std::array<std::uint32_t, 12>;

TEST(DockWindowStruts, CountFromTheEdgesOfTheWholeXScreen) {
    // Two monitors side by side: 1920 x 1080 at the left, 1280 x 1024 to its right, top-aligned.
    const int rootWidth = 3200, rootHeight = 1080;
    struct Case {
        const char* what;
        ScreenEdge edge;
        QRect area;
        Struts expected;
    };
    const Case cases[] = {
        {"bottom of the left monitor",
         ScreenEdge::bottom,
         QRect(0, 1000, 1920, 80),
         {0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 0, 1919}},
        // The right monitor is shorter than the X screen: its bottom edge lies 56 pixels above the root's.
        {"bottom of the right monitor",
         ScreenEdge::bottom,
         QRect(2000, 944, 600, 80),
         {0, 0, 0, 136, 0, 0, 0, 0, 0, 0, 2000, 2599}},
        {"left of the left monitor", ScreenEdge::left, QRect(0, 100, 64, 800), {64, 0, 0, 0, 100, 899}},
        {"right of the right monitor",
         ScreenEdge::right,
         QRect(3136, 0, 64, 1024),
         {0, 64, 0, 0, 0, 0, 0, 1023}},
        {"top across both", ScreenEdge::top, QRect(0, 0, 3200, 30), {0, 0, 30, 0, 0, 0, 0, 0, 0, 3199}},
        {"the inner edge reserves everything up to it",
         ScreenEdge::left,
         QRect(1920, 0, 48, 1024),
         {1968, 0, 0, 0, 0, 1023}},
        {"nothing for an empty area", ScreenEdge::bottom, QRect(10, 10, 0, 80), {}},
        {"an area beyond the root reserves nothing",
         ScreenEdge::right,
         QRect(3300, 0, 10, 10),
         {0, 0, 0, 0, 0, 0, 0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strutPartialValues(c.edge, c.area, rootWidth, rootHeight), c.expected);
    }
}

}  // namespace
}  // namespace wharfside::platform
