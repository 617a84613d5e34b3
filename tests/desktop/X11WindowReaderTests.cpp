#include <signal.h>

#include <QProcess>

#include "DesktopTestSupport.h"
#include "platform/linux/X11WindowReader.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinUntil;
using wharfside::testing::XServerTest;

// A terminal of its own, found through its process, and the reader under test.
class X11WindowReaderTest : public XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped()) return;
        terminal.start("xterm", {"-title", "ReaderTerm", "-geometry", "60x20+120+80", "-e", "sleep", "60"});
        ASSERT_TRUE(terminal.waitForStarted());
        pid = static_cast<int>(terminal.processId());
        ASSERT_TRUE(spinUntil(
            [&] {
                const auto found = reader.windows(pid);
                return found && found->size() == 1;
            },
            10000));
        window = reader.windows(pid)->front();
    }
    void TearDown() override {
        if (terminal.state() != QProcess::NotRunning) {
            terminal.kill();
            terminal.waitForFinished();
        }
    }
    void wmctrl(const QStringList& arguments) {
        QStringList all = {"-i", "-r", QString::number(window)};
        all << arguments;
        runTool("wmctrl", all);
    }

    X11WindowReader reader;
    QProcess terminal;
    int pid = 0;
    WindowHandle window = 0;
};

TEST_F(X11WindowReaderTest, ReadsAWindowOfAProcessAsTheWindowManagerHasIt) {
    EXPECT_EQ(reader.pid(window), pid);
    EXPECT_EQ(reader.type(window), WindowType::normal);
    EXPECT_EQ(reader.title(window), "ReaderTerm");
    EXPECT_EQ(reader.state(window), WindowState{});
    EXPECT_EQ(reader.windows(pid + 100000), std::vector<WindowHandle>{});

    // Maximised, its frame with the title bar is the whole screen.
    wmctrl({"-b", "add,maximized_vert,maximized_horz"});
    ASSERT_TRUE(spinUntil([&] { return reader.topLeftFrame(window) == Rect(0, 0, 1920, 1080); }))
        << "frame " << reader.topLeftFrame(window).value_or(Rect()).origin.y;
    const auto maximised = reader.state(window);
    ASSERT_TRUE(maximised);
    EXPECT_TRUE(maximised->maximizedHorizontally && maximised->maximizedVertically);
    EXPECT_EQ(readFrame(reader, window, 1080), Rect(0, 0, 1920, 1080));

    wmctrl({"-b", "remove,maximized_vert,maximized_horz"});
    wmctrl({"-b", "add,fullscreen"});
    ASSERT_TRUE(spinUntil([&] { return reader.state(window) && reader.state(window)->fullscreen; }));

    runTool("xdotool", {"windowminimize", QString::number(window)});
    ASSERT_TRUE(spinUntil([&] { return reader.state(window) && reader.state(window)->minimized; }));
}

TEST_F(X11WindowReaderTest, AWindowThatWentAwayReadsAsAbsent) {
    terminal.kill();
    terminal.waitForFinished();
    ASSERT_TRUE(spinUntil([&] { return !reader.topLeftFrame(window); }, 10000));
    EXPECT_EQ(reader.state(window), std::nullopt);
    EXPECT_EQ(reader.type(window), std::nullopt);
    EXPECT_EQ(reader.pid(window), std::nullopt);
    EXPECT_EQ(readFrame(reader, window, 1080), std::nullopt);
    EXPECT_EQ(reader.windows(pid), std::vector<WindowHandle>{});
}

}  // namespace
}  // namespace wharfside::platform
