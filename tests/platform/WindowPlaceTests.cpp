/*
 * Plays sequences of frames given by the program and frames reported by the window system, and
 * checks which of them the place follows. A report that answers an earlier frame is turned down
 * and leaves the place alone, while one that matches no awaited frame is taken as the new place.
 * Each case starts with a fresh object, because the outcome depends on what was given before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/WindowPlace.h"

namespace wharfside::platform {
namespace {

// A and B differ in origin alone, B and D in height alone, so both position and size must count
// when a report is matched.
const Rect A(100, 100, 200, 84), B(150, 150, 200, 84), C(0, 150, 200, 84), D(150, 150, 200, 100);

TEST(WindowPlace, IsTheFrameLastGivenUntilTheWindowSystemMovesTheWindowOnItsOwn) {
    struct Step {
        enum Kind { give, report } kind;
        Rect frame;
        bool place = true;  // what a report returns
        Rect expected;      // the place after the step
        // True from a late answer until the last frame is answered; giving another frame does not
        // clear it, nor does giving one set it.
        bool lagging = false;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the answer to the frame given", {{Step::give, A, true, A}, {Step::report, A, true, A}}},
        {"a late answer to an earlier frame, then the answer to the last",
         {{Step::give, A, true, A},
          {Step::give, B, true, B},
          {Step::report, A, false, B, true},
          {Step::report, B, true, B}}},
        {"late answers to a resize and a move, in their order",
         {{Step::give, A, true, A},
          {Step::give, D, true, D},
          {Step::give, B, true, B},
          {Step::report, A, false, B, true},
          {Step::report, D, false, B, true},
          {Step::report, B, true, B}}},
        {"a move of the window system's own", {{Step::give, A, true, A}, {Step::report, C, true, C}}},
        {"a move of its own while an answer is still due",
         {{Step::give, A, true, A}, {Step::give, B, true, B}, {Step::report, C, true, C}}},
        {"once everything is answered, an earlier frame is the window system's own move",
         {{Step::give, A, true, A},
          {Step::give, B, true, B},
          {Step::report, B, true, B},
          {Step::report, A, true, A}}},
        {"an earlier frame given again, after the late answer to it",
         {{Step::give, A, true, A},
          {Step::give, B, true, B},
          {Step::report, A, false, B, true},
          {Step::give, A, true, A, true},
          {Step::report, B, false, A, true},
          {Step::report, A, true, A}}},
        {"a frame between pixels answered by the pixels it covers",
         {{Step::give, Rect(150.4, 149.6, 200, 84), true, Rect(150.4, 149.6, 200, 84)},
          {Step::report, B, true, Rect(150.4, 149.6, 200, 84)}}},
        {"reported before anything was given", {{Step::report, C, true, C}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowPlace place;
        int index = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(index++);
            if (step.kind == Step::give)
                place.give(step.frame);
            else
                EXPECT_EQ(place.reported(step.frame), step.place);
            EXPECT_EQ(place.place(), step.expected);
            EXPECT_EQ(place.lagsBehind(), step.lagging);
        }
    }
}

TEST(WindowPlace, AnAnswerOlderThanTheFramesItRemembersIsAMoveOfTheWindowSystemsOwn) {
    WindowPlace place;
    // Gives two frames more than are remembered. Were the limit 4, frames 0 to 5 would be given: 5
    // is the current one, 1 to 4 are still known as earlier, and 0 is forgotten, so its report
    // counts as a move.
    for (std::size_t i = 0; i <= WindowPlace::kRemembered + 1; ++i) place.give(Rect(double(i), 0, 200, 84));
    EXPECT_FALSE(place.reported(Rect(1, 0, 200, 84)));
    EXPECT_TRUE(place.reported(Rect(0, 0, 200, 84)));
    EXPECT_EQ(place.place(), Rect(0, 0, 200, 84));
}

}  // namespace
}  // namespace wharfside::platform
