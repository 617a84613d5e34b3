#include "DesktopTestSupport.h"
#include "platform/PointerEvents.h"
#include "platform/linux/X11Pointer.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::XServerTest;

using X11PointerTest = XServerTest;

TEST_F(X11PointerTest, FollowsThePointerAndItsButtonsOutsideOurWindows) {
    X11Pointer pointer;
    runTool("xdotool", {"mousemove", "300", "200"});
    EXPECT_EQ(pointer.location(), (Point{300, 1080 - 200}));
    EXPECT_EQ(pointer.pressedButtons(), 0u);

    struct Step {
        const char* action;
        const char* button;
        std::uint32_t expected;
    };
    const Step steps[] = {
        {"mousedown", "1", kLeftMouseButton},
        {"mousedown", "3", kLeftMouseButton | kRightMouseButton},
        {"mousedown", "2", kLeftMouseButton | kRightMouseButton | kMiddleMouseButton},
        {"mouseup", "1", kRightMouseButton | kMiddleMouseButton},
        {"mouseup", "3", kMiddleMouseButton},
        {"mouseup", "2", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.action << " " << step.button);
        runTool("xdotool", {step.action, step.button});
        EXPECT_EQ(pointer.pressedButtons(), step.expected);
    }
    runTool("xdotool", {"mousemove", "1919", "0"});
    EXPECT_EQ(pointer.location(), (Point{1919, 1080}));
}

TEST_F(X11PointerTest, ReportsMovementsAnywhereOnlyWhileWatchedAndNothingWhileThePointerRests) {
    X11Pointer pointer;
    std::vector<Point> seen;
    auto watch =
        pointer.events().watchMotion([&](const PointerSample& sample) { seen.push_back(sample.location); });
    ASSERT_TRUE(watch);
    runTool("xdotool", {"mousemove", "400", "500"});
    ASSERT_TRUE(wharfside::testing::spinUntil([&] {
        return !seen.empty() && seen.back() == Point{400, 580};
    }));
    // A resting pointer reports nothing.
    const std::size_t reports = seen.size();
    wharfside::testing::spinFor(300);
    EXPECT_EQ(seen.size(), reports);
    watch.reset();
    runTool("xdotool", {"mousemove", "600", "500"});
    wharfside::testing::spinFor(300);
    EXPECT_EQ(seen.size(), reports);
}

}  // namespace
}  // namespace wharfside::platform
