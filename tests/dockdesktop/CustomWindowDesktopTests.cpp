/*
 * Drives real dock windows on an X server and compares what the dock reports with what the server
 * shows. Each test builds a dock through the fixture, which registers window and model with the
 * delegate, then shows it and acts on it by layout, by synthetic pointer input or by toggling
 * collapse. Changes reach the server asynchronously, so checks poll while the event loop runs, and
 * an action starts after the previous state has been seen. Dock frames are global with y upwards,
 * while xwininfo and xdotool count y downwards from the top, so one helper converts between them.
 */
#include <QElapsedTimer>
#include <QString>
#include <regex>

#include "../desktop/DesktopTestSupport.h"
#include "DockOnXTest.h"
#include "dock/context/DockEnvironment.h"
#include "dock/motion/CollapseExpandController.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DisplayScreenResolving.h"
#include "platform/Clock.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11DockWindow.h"

namespace wharfside {
namespace {

using testing::runTool;
using testing::spinFor;
using testing::spinUntil;
using testing::XServerTest;

// The window as the X server has it, in Qt's top-down coordinates.
struct ServerGeometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool viewable = false;
    // Comparing every field includes `viewable`, so a window with the right frame that is not
    // mapped does not match.
    friend bool operator==(const ServerGeometry&, const ServerGeometry&) = default;
};

// Takes a fresh reading at each call. If the tool prints nothing usable, the numbers are -1 and
// `viewable` is false, which equals no expected geometry, so a poll simply tries again.
ServerGeometry serverGeometry(std::uint32_t window) {
    const std::string info = runTool("xwininfo", {"-id", QString::number(window)});
    auto number = [&](const char* label) {
        std::smatch match;
        // The label goes into the pattern unescaped, so it must hold no regex metacharacters. The
        // sign is optional because a window can lie left of or above the screen's origin.
        const std::regex pattern(std::string(label) + R"(\s+(-?\d+))");
        return std::regex_search(info, match, pattern) ? std::stoi(match[1]) : -1;
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
            number("Height:"), testing::contains(info, "Map State: IsViewable")};
}

// Where a global, y-up frame lies on the 1920 x 1080 test screen.
ServerGeometry expectedOnServer(const Rect& frame) {
    // The y-up origin is the bottom edge, so the height comes off as well: a frame at y 500, 57
    // high, has its top at 1080 - 500 - 57 = 523. The casts drop fractions, so frames should be
    // whole numbers.
    return {static_cast<int>(frame.origin.x), static_cast<int>(1080 - frame.origin.y - frame.size.height),
            static_cast<int>(frame.size.width), static_cast<int>(frame.size.height), true};
}

void xdotool(const QStringList& arguments) {
    runTool("xdotool", arguments);
}

class DockWindowOnX : public testing::DockOnXTest {
  protected:
    // Windows are closed while the delegate still holds them and their models; both are released
    // before the base fixture takes down its own part.
    void TearDown() override {
        for (auto& window : delegate_.primaryWindows) window->close();
        delegate_.primaryWindows.clear();
        delegate_.models.clear();
        DockOnXTest::TearDown();
    }

    // Returns a dock that is not yet shown. `configure` runs before the window is created, so
    // creation already sees the chosen mode, edge and orientation.
    std::shared_ptr<CustomWindow> addDock(int items, const std::function<void(DockState&)>& configure,
                                          const Rect& frame) {
        DockStateServices services;
        services.screens = resolver_.get();
        auto state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{},
                                                 "Dock", services);
        configure(*state);
        auto window = CustomWindow::create(frame, state, factory_, context_);
        std::vector<DockElement> elements;
        for (int i = 0; i < items; ++i)
            elements.emplace_back(
                DockItem("app" + std::to_string(i), "/tmp/app.desktop", DockItemType::application));
        delegate_.primaryWindows.push_back(window);
        // The model needs the finished window, and is filed under the state's id, the key by which
        // a dock's model is found.
        delegate_.models[state->id()] = std::make_shared<DockItemsModel>(std::move(elements), window);
        return window;
    }

    static std::uint32_t idOf(CustomWindow& window) {
        // The cast is unchecked: it holds only while the fixture's factory makes X11 windows.
        return static_cast<platform::X11DockWindow&>(window.platformWindow()).windowId();
    }

    static bool showsAt(CustomWindow& window, const Rect& frame) {
        // The dock's own frame can be right before the server has caught up, so this polls for up
        // to 3 seconds and returns false if the geometry never matches.
        return spinUntil([&] { return serverGeometry(idOf(window)) == expectedOnServer(frame); }, 3000);
    }
};

TEST_F(DockWindowOnX, FixedDockShowsAtItsComputedFrame) {
    auto window = addDock(
        4,
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::right);
            s.setOrientation(DockOrientation::vertical);
            s.setCollapseMode(CollapseMode::none);
        },
        Rect(0, 0, 200, 100));
    // The frame given at creation is a placeholder that layout must replace. The expected origin
    // follows from the screen: x = 1920 - 57 = 1863 and y = (1080 - 202) / 2 = 439.
    context_.lifecycle().applyLayout(*window, false);
    window->show();
    // Four icons: 180 + 6 + 16 = 202 high, 57 wide, centred on the right edge.
    const Rect expected(1863, 439, 57, 202);
    EXPECT_EQ(window->frame(), expected);
    EXPECT_TRUE(showsAt(*window, expected))
        << "xwininfo: " << serverGeometry(idOf(*window)).x << ", " << serverGeometry(idOf(*window)).y;
}

TEST_F(DockWindowOnX, FloatingDockFollowsThePointerAndSnapsToTheNearEdge) {
    auto window = addDock(
        3, [](DockState&) {}, Rect(400, 500, 202, 57));
    window->show();
    // The pointer input below uses screen coordinates, so the window must really be there before
    // the press.
    ASSERT_TRUE(showsAt(*window, Rect(400, 500, 202, 57)));
    spinFor(100);
    std::vector<std::string> posted;
    auto& center = platform::NotificationCenter::shared();
    // Both registrations are declared after `posted`, so they are destroyed before the vector
    // their callbacks write to.
    platform::ObserverRegistration started(
        center,
        center.addObserver(DockNotifications::dockDragStarted, [&](auto&) { posted.push_back("started"); }));
    platform::ObserverRegistration ended(
        center, center.addObserver(DockNotifications::dockDragEnded, [&](auto& n) {
            posted.push_back(n.userInfo()["didMove"] == true ? "moved" : "clicked");
        }));

    // Grab the dock 30 points in from its left end (top-down y = 1080 - 500 - 57 + 20) and drag it.
    xdotool({"mousemove", "430", "543", "mousedown", "1"});
    // The press has to be handled by the event loop first; moving earlier could run ahead of the
    // start of the drag.
    ASSERT_TRUE(spinUntil([&] { return window->isDragging; }, 2000));
    for (int step = 1; step <= 8; ++step) {
        // Each position is computed from the press point, so the last step ends at 430 - 368 = 62,
        // 543 - 80 = 463. The short spin lets the dock handle motion between steps.
        xdotool({"mousemove", QString::number(430 - step * 46), QString::number(543 - step * 10)});
        spinFor(15);
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(spinUntil([&] { return !window->isDragging; }, 2000));
    // The pointer moved 368 left and 80 up, and so did the dock: 32 points from the left edge.
    EXPECT_EQ(window->frame(), Rect(32, 580, 202, 57));
    // At 32 points the dock is already within the 40 used below, yet it stays put: ending this
    // drag does not snap by itself.
    EXPECT_TRUE(showsAt(*window, Rect(32, 580, 202, 57)));
    EXPECT_EQ(posted, (std::vector<std::string>{"started", "moved"}));
    ASSERT_EQ(delegate_.dragAssignments.size(), 1u);

    // What the end of a drag by the dock's handle does: within 40 points of the left edge it snaps.
    window->snapAfterDrag(40);
    // Snapping changes x from 32 to 0 and leaves y at 580.
    EXPECT_TRUE(showsAt(*window, Rect(0, 580, 202, 57)));
}

TEST_F(DockWindowOnX, CollapsesAroundItsButtonAndExpandsAlongTheTimeline) {
    auto window = addDock(
        3, [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); }, Rect(800, 300, 202, 57));
    window->show();
    ASSERT_TRUE(showsAt(*window, Rect(800, 300, 202, 57)));
    // The test adds a single dock, so the first entry is its model. The map keeps it alive until
    // teardown.
    auto& model = *delegate_.models.begin()->second;
    auto animating = BoolBinding::owned();
    int recaptures = 0;
    auto& center = platform::NotificationCenter::shared();
    platform::ObserverRegistration recapture(
        center, center.addObserver(DockNotifications::forceIconFrameRecapture, [&](auto&) { ++recaptures; }));

    QElapsedTimer clock;
    // Started before the toggle, so delays from polling can only lengthen the measured time and
    // cannot make the lower bounds below fail.
    clock.start();
    // The test keeps no reference to the controller after this statement, so the rest of the
    // animation must not depend on the caller holding it.
    std::make_shared<CollapseExpandController>(context_, window, window->sharedDockState(), model, animating)
        ->toggleCollapse();
    // Collapsed at once; the window follows once the 0.4 s animation is over, keeping the button in place.
    EXPECT_TRUE(window->dockState().isCollapsed());
    // The right edge stays fixed: 800 + 202 = 947 + 55 = 1002.
    const Rect collapsed(947, 300, 55, 57);
    ASSERT_TRUE(showsAt(*window, collapsed));
    // Allows 10 ms of slack on the 0.4 s animation; a window that shrank at once would fail here.
    EXPECT_GE(clock.elapsed(), 390);
    ASSERT_TRUE(spinUntil([&] { return !window->dockState().isAnimatingCollapse(); }, 2000));
    // The animating flag outlasts the resize: it may not clear until about 0.1 s after the
    // animation's end.
    EXPECT_GE(clock.elapsed(), 490);
    EXPECT_EQ(recaptures, 1);

    clock.restart();
    // A new controller expands the dock, so the collapsed state has to come from the shared dock
    // state and not from the first controller.
    std::make_shared<CollapseExpandController>(context_, window, window->sharedDockState(), model, animating)
        ->toggleCollapse();
    EXPECT_FALSE(window->dockState().isCollapsed());
    ASSERT_TRUE(showsAt(*window, Rect(800, 300, 202, 57)));
    // It grows after 0.05 s, long before the 0.4 s animation ends; on a busy machine the clock alone
    // cannot tell, so the animation still running counts as well.
    EXPECT_TRUE(clock.elapsed() < 390 || window->dockState().isAnimatingCollapse())
        << "an expanding window grows after 0.05 s, not when the animation ends";
    ASSERT_TRUE(spinUntil([&] { return !window->dockState().isAnimatingCollapse(); }, 2000));
    // The count runs over both toggles, one recapture for the collapse and one for the expansion.
    EXPECT_EQ(recaptures, 2);
}

}  // namespace
}  // namespace wharfside
