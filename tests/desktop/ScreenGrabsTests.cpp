#include <QProcess>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"

namespace wharfside::testing {
namespace {

class ScreenGrabsOnX : public XServerTest {
  protected:
    void TearDown() override {
        // One at a time: a window going while the next close reads the list is no failure of it.
        for (const char* title : {"Left behind by the test", "Stranger", "xterm"}) {
            if (windowTitled(title) == 0) continue;
            runTool("wmctrl", {"-c", title});
            spinUntil([&] { return windowTitled(title) == 0; });
        }
    }
};

// Before a test reads the screen, it names every window on it that is not its own: one that a
// program of another started, or that the window manager started; a window of the test's process,
// of a program it started, or of one that program left running, is its own, and so are the
// manager's frames.
TEST_F(ScreenGrabsOnX, WindowsOfOtherProgramsAreNamedAndTheTestsOwnAreNot) {
    QWidget mine;
    mine.setWindowTitle("Mine");
    mine.setGeometry(100, 100, 200, 100);
    mine.show();
    QProcess terminal;
    terminal.start("xterm", {"-T", "Started by the test", "-geometry", "20x4+400+100"});
    // The shell ends at once: what it started lives on without a parent of the test's.
    QProcess::execute("sh",
                      {"-c", "xterm -T 'Left behind by the test' -geometry 20x4+700+100 >/dev/null 2>&1 &"});
    QProcess::execute("sh", {"-c", QString("env -u ") + XSession::kSessionVariable +
                                       " xterm -T Stranger -geometry 20x4+1000+100 >/dev/null 2>&1 &"});
    for (const char* title : {"Mine", "Started by the test", "Left behind by the test", "Stranger"})
        ASSERT_TRUE(spinUntil([&] { return windowTitled(title) != 0; }, 15000)) << title;
    // The manager's menu on the desktop starts a terminal of its own.
    runTool("xdotool", {"mousemove", "960", "800", "click", "3"});
    spinFor(300);
    runTool("xdotool", {"key", "Down", "Return"});
    ASSERT_TRUE(spinUntil([] { return windowTitled("xterm") != 0; }, 15000)) << "the menu's terminal";

    const auto shown = onlyOwnWindowsShown();
    ASSERT_FALSE(shown);
    const std::string said = shown.message();
    EXPECT_TRUE(contains(said, "\"Stranger\" of process")) << said;
    EXPECT_TRUE(contains(said, "(xterm), not started by this test")) << said;
    EXPECT_TRUE(contains(said, "\"xterm\" of process")) << said;
    EXPECT_TRUE(contains(said, "(xterm), started by the window manager")) << said;
    for (const char* own : {"Mine", "Started by the test", "Left behind by the test"})
        EXPECT_FALSE(contains(said, own)) << said;
    terminal.kill();
    terminal.waitForFinished();
}

}  // namespace
}  // namespace wharfside::testing
