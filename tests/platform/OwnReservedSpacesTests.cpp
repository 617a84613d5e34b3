/*
 * Checks two things that share no state: the sum that gives the program's own reserved strips back
 * to a screen's visible frame, and the record holding one strip per owner. The first is a table
 * run through a free function with hand-made strips; the second drives an OwnReservedSpaces
 * object. In these rectangles y grows upwards, so a bottom strip starts at y 0 and the visible
 * frame starts above it.
 */
#include <gtest/gtest.h>

#include "platform/OwnReservedSpaces.h"

namespace wharfside::platform {
namespace {

const Rect kFrame(0, 0, 1440, 900);

TEST(OwnReservedSpaces, VisibleFrameWithoutOwnStrips) {
    using E = ScreenEdge;
    struct Case {
        const char* name;
        Rect visible;
        std::vector<ReservedSpace> strips;
        Rect expected;
    };
    // A strip counts where the visible frame begins at its inner side. One from y 30 to 94 meets a
    // frame starting at 94, so the bottom goes back to 30; a frame starting at 100 lies clear of a
    // strip ending at 64 and stays.
    const Case cases[] = {
        {"our bottom strip is taken out",
         Rect(0, 64, 1440, 836),
         {{E::bottom, Rect(0, 0, 1440, 64)}},
         kFrame},
        {"above a panel of 30 it goes back to the panel",
         Rect(0, 94, 1440, 806),
         {{E::bottom, Rect(0, 30, 1440, 64)}},
         Rect(0, 30, 1440, 870)},
        {"a panel thicker than our strip stays",
         Rect(0, 100, 1440, 800),
         {{E::bottom, Rect(0, 0, 1440, 64)}},
         Rect(0, 100, 1440, 800)},
        {"not yet in the work area: nothing to take out",
         kFrame,
         {{E::bottom, Rect(0, 0, 1440, 64)}},
         kFrame},
        {"within a point of the far side",
         Rect(0, 64.6, 1440, 835.4),
         {{E::bottom, Rect(0, 0, 1440, 64)}},
         kFrame},
        {"two docks on one edge, the thinner behind the thicker",
         Rect(0, 70, 1440, 830),
         {{E::bottom, Rect(0, 0, 1440, 50)}, {E::bottom, Rect(0, 0, 1440, 70)}},
         kFrame},
        {"every edge",
         Rect(48, 40, 1332, 835),
         {{E::left, Rect(0, 0, 48, 900)},
          {E::right, Rect(1380, 0, 60, 900)},
          {E::top, Rect(0, 875, 1440, 25)},
          {E::bottom, Rect(0, 0, 1440, 40)}},
         kFrame},
        {"a strip of the other screen moves the shared work area too",
         Rect(0, 64, 1440, 836),
         {{E::bottom, Rect(-1280, 0, 1280, 64)}},
         kFrame},
        {"never beyond the screen's frame",
         Rect(0, 64, 1440, 836),
         {{E::bottom, Rect(0, -100, 1440, 164)}},
         kFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleFrameWithoutOwnStrips(c.visible, kFrame, c.strips), c.expected);
    }
}

TEST(OwnReservedSpaces, KeepsOneStripPerOwner) {
    OwnReservedSpaces spaces;
    int first = 0, second = 0;
    spaces.set(&first, ReservedSpace{ScreenEdge::bottom, Rect(0, 0, 10, 10)});
    spaces.set(&second, ReservedSpace{ScreenEdge::left, Rect(0, 0, 5, 5)});
    // The second strip for the same address replaces the first, so two remain, not three. Passing
    // nullopt then removes that owner's strip and leaves the other's.
    spaces.set(&first, ReservedSpace{ScreenEdge::top, Rect(0, 0, 20, 20)});
    EXPECT_EQ(spaces.all().size(), 2u);
    spaces.set(&first, std::nullopt);
    ASSERT_EQ(spaces.all().size(), 1u);
    EXPECT_EQ(spaces.all().front().edge, ScreenEdge::left);
}

}  // namespace
}  // namespace wharfside::platform
