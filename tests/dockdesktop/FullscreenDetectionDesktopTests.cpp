// Full-screen detection against openbox: an xterm made full screen, and back.
#include <QProcess>

#include "../desktop/DesktopTestSupport.h"
#include "dock/screens/FullscreenDetectionService.h"
#include "platform/Clock.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/Scheduler.h"
#include "platform/ScreenGeometry.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11FullscreenWindows.h"

namespace wharfside::testing {
namespace {

class FullscreenOnX : public XServerTest {
  protected:
    void TearDown() override {
        if (terminal_.state() != QProcess::NotRunning) {
            terminal_.kill();
            terminal_.waitForFinished();
        }
    }
    // The window of the title once the window manager manages it; 0 if it never does.
    static std::uint32_t managedWindow(const std::string& title) {
        std::uint32_t window = 0;
        spinUntil([&] { return (window = windowTitled(title)) != 0; }, 10000);
        return window;
    }
    // Makes the window active as a pager does and waits until the window manager names it active: a
    // window that maps is not always given the focus (not while another is full screen, nor after
    // an activation asked by a client).
    static bool activate(std::uint32_t window) {
        runTool("xdotool", {"windowactivate", QString::number(window)});
        return spinUntil([window] { return activeWindow() == std::to_string(window) + "\n"; }, 10000);
    }
    // Starts a terminal and makes it the active window; its window, or 0.
    std::uint32_t startTerminal() {
        terminal_.start(
            "xterm", {"-class", "WharfsideFullscreenTerm", "-title", "FullscreenTerm", "-e", "sleep", "60"});
        const std::uint32_t window = managedWindow("FullscreenTerm");
        EXPECT_NE(window, 0u) << "the terminal was never managed";
        return window != 0 && activate(window) ? window : 0;
    }
    // Asks for a pass once the throttle allows one, and waits for the published flag.
    bool waitForFlag(FullscreenDetectionService& service, bool flag) {
        return spinUntil(
            [&] {
                service.scheduleDetection();
                const auto& states = service.fullscreenStates();
                return states.size() == 1 && states.begin()->second.isFullscreen == flag;
            },
            10000);
    }

    QProcess terminal_;
};

TEST_F(FullscreenOnX, AFullScreenTerminalIsPublishedAndLeavingFullScreenToo) {
    platform::QtScreens screens;
    platform::X11FullscreenWindows windows;
    std::vector<platform::Notification> published;
    auto& center = platform::NotificationCenter::shared();
    platform::ObserverRegistration observer(
        center, center.addObserver("FullscreenStateDidChange",
                                   [&](const platform::Notification& n) { published.push_back(n); }));
    platform::LogCapture log;
    FullscreenDetectionService service(
        {windows, screens, platform::Scheduler::main(), platform::Clock::system(), center});
    ASSERT_NE(startTerminal(), 0u) << "active: " << activeWindow();
    service.setupDetection();
    ASSERT_TRUE(waitForFlag(service, false));
    ASSERT_EQ(published.size(), 1u);
    const platform::ScreenInfo screen = screens.screens().front();
    EXPECT_FALSE(service.isFullscreen(screen));

    runTool("wmctrl", {"-r", ":ACTIVE:", "-b", "add,fullscreen"});
    ASSERT_TRUE(waitForFlag(service, true));
    EXPECT_TRUE(service.isFullscreen(screen));
    EXPECT_EQ(service.detectionMethod(screen), DetectionMethod::spaceType);
    EXPECT_TRUE(service.detectBySpaceType(screen));
    ASSERT_EQ(published.size(), 2u);
    const auto& states = published.back().userInfo()["states"];
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states.begin().value()["isFullscreen"], true);
    EXPECT_EQ(states.begin().value()["detectionMethod"], "Space Type (CGSSpaceGetType)");
    EXPECT_TRUE(log.contains("Fullscreen states updated: 1 screens", "FullscreenDetection"));

    // Passes that find nothing new publish nothing.
    spinFor(700);
    service.scheduleDetection();
    spinFor(300);
    EXPECT_EQ(published.size(), 2u);

    runTool("wmctrl", {"-r", ":ACTIVE:", "-b", "remove,fullscreen"});
    ASSERT_TRUE(waitForFlag(service, false));
    EXPECT_EQ(published.size(), 3u);
    EXPECT_FALSE(service.detectBySpaceType(screen));
}

// Each pass reads what the windows are now, whether the window it looked at last is still the active
// one or another took its place, full screen or not.
TEST_F(FullscreenOnX, EachReadFindsTheActiveWindowAsItIsNow) {
    platform::X11FullscreenWindows windows;
    const auto geometry = platform::ScreenGeometry::current();
    const auto read = [&] { return windows.read(geometry, true); };
    // A window manager busy mapping a window may pass over a request about it: asked again until
    // the server holds the state.
    const auto setActiveFullscreen = [](bool on) {
        return spinUntil(
            [on] {
                runTool("wmctrl", {"-r", ":ACTIVE:", "-b", on ? "add,fullscreen" : "remove,fullscreen"});
                return spinUntil(
                    [on] {
                        const auto state =
                            runTool("sh", {"-c", "xprop -id \"$(xdotool getactivewindow)\" _NET_WM_STATE"});
                        return (state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos) == on;
                    },
                    1000);
            },
            10000);
    };
    const std::uint32_t first = startTerminal();
    ASSERT_NE(first, 0u) << "active: " << activeWindow();
    EXPECT_FALSE(read().activeFullscreenFrame);
    ASSERT_TRUE(setActiveFullscreen(true));
    EXPECT_TRUE(read().activeFullscreenFrame);

    QProcess other;
    other.start("xterm", {"-class", "WharfsideOtherTerm", "-title", "OtherTerm", "-e", "sleep", "60"});
    const std::uint32_t otherWindow = managedWindow("OtherTerm");
    ASSERT_NE(otherWindow, 0u) << "the second terminal was never managed";
    // A read while the first is active meets the second among the other windows first.
    ASSERT_TRUE(activate(first)) << "active: " << activeWindow();
    const auto before = read();
    EXPECT_EQ(before.activeApplicationName, "WharfsideFullscreenTerm");
    EXPECT_TRUE(before.activeFullscreenFrame);
    ASSERT_TRUE(activate(otherWindow)) << "active: " << activeWindow();
    const auto second = read();
    EXPECT_EQ(second.activeApplicationName, "WharfsideOtherTerm");
    EXPECT_FALSE(second.activeFullscreenFrame) << "the first terminal is full screen, not this one";
    EXPECT_TRUE(second.processFullscreenFrames.empty());
    ASSERT_TRUE(setActiveFullscreen(true));
    EXPECT_TRUE(read().activeFullscreenFrame);
    ASSERT_TRUE(setActiveFullscreen(false));
    EXPECT_FALSE(read().activeFullscreenFrame);
    other.kill();
    other.waitForFinished();
}

}  // namespace
}  // namespace wharfside::testing
