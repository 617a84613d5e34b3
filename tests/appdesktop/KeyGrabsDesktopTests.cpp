// Global key grabs on a real X server, pressed with xdotool as a keyboard would.
#include "../desktop/DesktopTestSupport.h"
#include "platform/Log.h"
#include "platform/linux/X11KeyGrabs.h"

namespace wharfside::testing {
namespace {

// Option is the Alt key here: the presses below that must match are sent as ctrl+alt.
constexpr platform::ShortcutModifiers kControlOption{.control = true, .option = true};
constexpr std::uint32_t kKeysymK = 0x6b, kKeysymL = 0x6c;

class KeyGrabsOnX : public XServerTest {};

TEST_F(KeyGrabsOnX, EachPressReachesTheGrabOnceAlsoWithALockOnAndNoOtherModifiers) {
    platform::X11KeyGrabs grabs;
    int pressed = 0;
    // The callback writes to a local by reference, so it must not run after the test body ends. A
    // grab of 0 means refused.
    const auto grab = grabs.grab(kKeysymK, kControlOption, [&] { ++pressed; });
    ASSERT_NE(grab, 0u);
    const auto pressAndWait = [&](int expected) {
        runTool("xdotool", {"key", "ctrl+alt+k"});
        // The count must match exactly: a press counted twice before the check runs past it and
        // times out.
        return spinUntil([&] { return pressed == expected; }, 3000);
    };
    EXPECT_TRUE(pressAndWait(1));
    // X reports a lock that is on as a modifier bit, and a passive grab matches modifiers exactly,
    // so a grab of Control and Alt alone would miss these presses.
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        runTool("xdotool", {"key", lock});
        EXPECT_TRUE(pressAndWait(pressed + 1));
        // A second press switches the lock off again, so the next round and the checks after the
        // loop start without it.
        runTool("xdotool", {"key", lock});
    }
    const int before = pressed;
    // Each chord is one modifier off: Alt missing, Shift added, Control missing.
    runTool("xdotool", {"key", "ctrl+k", "ctrl+alt+shift+k", "alt+k"});
    // Nothing signals a press that must not arrive, so a fixed wait gives a wrong one time to be
    // counted.
    spinFor(300);
    EXPECT_EQ(pressed, before) << "other modifiers are not the shortcut";

    grabs.release(grab);
    runTool("xdotool", {"key", "ctrl+alt+k"});
    spinFor(300);
    EXPECT_EQ(pressed, before);
}

TEST_F(KeyGrabsOnX, AKeyAnotherProgramHoldsIsLoggedAndNotTaken) {
    platform::X11KeyGrabs other;  // a connection of its own: another client for the server
    ASSERT_NE(other.grab(kKeysymK, kControlOption, [] {}), 0u);
    // Capturing starts before the refused grab, which logs during the call.
    platform::LogCapture log;
    platform::X11KeyGrabs mine;
    int pressed = 0;
    EXPECT_EQ(mine.grab(kKeysymK, kControlOption, [&] { ++pressed; }), 0u);
    EXPECT_TRUE(log.mentions("Another program holds the shortcut", "KeyGrabs"))
        << ::testing::PrintToString(log.messages());
    // Another key is still ours to take.
    ASSERT_NE(mine.grab(kKeysymL, kControlOption, [&] { ++pressed; }), 0u);
    // The count is still 0 here, so reaching 1 shows that the refusal left this connection able to
    // grab and deliver.
    runTool("xdotool", {"key", "ctrl+alt+l"});
    EXPECT_TRUE(spinUntil([&] { return pressed == 1; }, 3000));
}

}  // namespace
}  // namespace wharfside::testing
