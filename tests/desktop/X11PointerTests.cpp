#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "DesktopTestSupport.h"
#include "platform/PointerEvents.h"
#include "platform/linux/X11Pointer.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::XServerTest;

using X11PointerTest = XServerTest;

// Where the pointer on that pixel (top-down) is in global coordinates: the pixel's centre.
Point onPixel(int x, int y) {
    return {x + 0.5, 1080 - y - 0.5};
}

TEST_F(X11PointerTest, FollowsThePointerAndItsButtonsOutsideOurWindows) {
    X11Pointer pointer;
    runTool("xdotool", {"mousemove", "300", "200"});
    EXPECT_EQ(pointer.location(), onPixel(300, 200));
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
    // The screen's far corner is on the screen.
    runTool("xdotool", {"mousemove", "1919", "0"});
    EXPECT_EQ(pointer.location(), onPixel(1919, 0));
    EXPECT_LT(pointer.location().x, 1920);
    EXPECT_LT(pointer.location().y, 1080);
}

TEST_F(X11PointerTest, ReportsMovementsAnywhereOnlyWhileWatchedAndNothingWhileThePointerRests) {
    X11Pointer pointer;
    std::vector<Point> seen;
    auto watch =
        pointer.events().watchMotion([&](const PointerSample& sample) { seen.push_back(sample.location); });
    ASSERT_TRUE(watch);
    runTool("xdotool", {"mousemove", "400", "500"});
    ASSERT_TRUE(
        wharfside::testing::spinUntil([&] { return !seen.empty() && seen.back() == onPixel(400, 500); }));
    // A resting pointer reports nothing.
    const std::size_t reports = seen.size();
    wharfside::testing::spinFor(300);
    EXPECT_EQ(seen.size(), reports);
    watch.reset();
    runTool("xdotool", {"mousemove", "600", "500"});
    wharfside::testing::spinFor(300);
    EXPECT_EQ(seen.size(), reports);
}

// A plain window that counts the presses it gets.
class PressCounter final : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(X11PointerTest, AClickOfFiveMillisecondsAnywhereIsReportedOnceWithItsButton) {
    X11Pointer pointer;
    std::vector<std::pair<std::uint32_t, Point>> presses;
    auto watch = pointer.events().watchPresses([&](std::uint32_t button, const PointerSample& sample) {
        presses.emplace_back(button, sample.location);
    });
    ASSERT_TRUE(watch);
    // Over another client's window and over the bare desktop; no pointer look could catch these.
    PressCounter window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 200, 150);
    window.show();
    ASSERT_TRUE(wharfside::testing::spinUntil(
        [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const struct {
        int x, y;
        const char* button;
        std::uint32_t bit;
    } clicks[] = {{150, 150, "1", kLeftMouseButton},
                  {900, 700, "1", kLeftMouseButton},
                  {900, 700, "3", kRightMouseButton}};
    // Each press is looked at where the pointer is when it is handled: one click at a time.
    for (const auto& c : clicks) {
        const std::size_t before = presses.size();
        runTool("xdotool", {"mousemove", QString::number(c.x), QString::number(c.y), "mousedown", c.button,
                            "sleep", "0.005", "mouseup", c.button});
        ASSERT_TRUE(wharfside::testing::spinUntil([&] { return presses.size() == before + 1; }));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(presses[i].first, clicks[i].bit) << i;
        EXPECT_EQ(presses[i].second, onPixel(clicks[i].x, clicks[i].y)) << i;
    }
    // The wheel is no press; and once the watch ends nothing more is reported.
    runTool("xdotool", {"click", "4"});
    watch.reset();
    runTool("xdotool", {"click", "1"});
    wharfside::testing::spinFor(200);
    EXPECT_EQ(presses.size(), 3u);
}

TEST_F(X11PointerTest, AnAreaReportsThePointerComingInAndLeavingAndLetsClicksThroughWhileItIsIn) {
    X11Pointer pointer;
    PressCounter beneath;
    beneath.setWindowFlags(Qt::FramelessWindowHint);
    beneath.setGeometry(0, 1000, 400, 80);
    beneath.show();
    ASSERT_TRUE(wharfside::testing::spinUntil(
        [&] { return beneath.windowHandle() && beneath.windowHandle()->isExposed(); }));
    wharfside::testing::spinFor(200);
    runTool("xdotool", {"mousemove", "1500", "300"});
    std::vector<std::pair<PointerEvents::Crossing, Point>> seen;
    // The bottom 24 points of the screen's left part, over the window beneath.
    auto watch = pointer.events().watchArea(Rect(0, 0, 400, 24), [&](auto crossing, const PointerSample& s) {
        seen.emplace_back(crossing, s.location);
    });
    ASSERT_TRUE(watch);
    // Moving elsewhere reports nothing: no movement anywhere is followed.
    for (int i = 0; i < 5; ++i) runTool("xdotool", {"mousemove", QString::number(1400 + 20 * i), "300"});
    wharfside::testing::spinFor(200);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(pointer.events().isPolling());

    runTool("xdotool", {"mousemove", "200", "1070"});
    ASSERT_TRUE(wharfside::testing::spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().first, PointerEvents::Crossing::entered);
    EXPECT_EQ(seen.front().second, onPixel(200, 1070));
    // In the area, the window beneath takes the clicks.
    wharfside::testing::spinFor(100);
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(wharfside::testing::spinUntil([&] { return beneath.presses == 1; }));

    // Out over the bare desktop: left, and coming in again is reported again.
    runTool("xdotool", {"mousemove", "900", "500"});
    ASSERT_TRUE(
        wharfside::testing::spinUntil([&] { return seen.back().first == PointerEvents::Crossing::left; }));
    const std::size_t out = seen.size();
    runTool("xdotool", {"mousemove", "100", "1075"});
    ASSERT_TRUE(wharfside::testing::spinUntil([&] {
        return std::any_of(seen.begin() + std::ptrdiff_t(out), seen.end(),
                           [](const auto& s) { return s.first == PointerEvents::Crossing::entered; });
    }));
    // Ended, the area's window goes: the pointer coming in later is no news.
    watch.reset();
    runTool("xdotool", {"mousemove", "900", "500"});
    const std::size_t count = seen.size();
    runTool("xdotool", {"mousemove", "150", "1075"});
    wharfside::testing::spinFor(200);
    EXPECT_EQ(seen.size(), count);
}

}  // namespace
}  // namespace wharfside::platform
