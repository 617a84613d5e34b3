#include <signal.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "platform/linux/X11WindowList.h"
#include "platform/linux/X11WindowReader.h"
#include "platform/linux/XConnection.h"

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

// A frame's picture goes out while the server is busy elsewhere: the connection's socket holds it
// unread, and the painting thread does not sleep until the server reads. Sized to what the system
// lets a socket hold; the socket's default room is half as large.
TEST_F(XServerTest, AConnectionHoldsAFramesPictureTheServerHasNotReadYet) {
    std::ifstream limitFile("/proc/sys/net/core/wmem_max");
    long limit = 0;
    limitFile >> limit;
    ASSERT_GT(limit, 0);
    const int bytes = 1 << 20;
    // Writable while what the socket holds is below a quarter of its room, twice what was granted:
    // three quarters of that, for what the kernel counts besides the bytes.
    const std::size_t picture = std::size_t(std::min<long>(bytes, limit)) * 3 / 8;
    const auto x = XConnection::open();
    ASSERT_TRUE(x);
    const auto roundTrip = [&] {
        std::free(xcb_get_input_focus_reply(x->raw(), xcb_get_input_focus(x->raw()), nullptr));
    };
    x->holdUnreadRequests(bytes);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x->raw())).data;
    const std::uint16_t width = 256, height = std::uint16_t(picture / (width * 4));
    const xcb_pixmap_t pixmap = xcb_generate_id(x->raw());
    xcb_create_pixmap(x->raw(), screen->root_depth, pixmap, x->root(), width, height);
    const xcb_gcontext_t gc = xcb_generate_id(x->raw());
    xcb_create_gc(x->raw(), gc, pixmap, 0, nullptr);
    roundTrip();
    const std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0x80);

    // Large requests need the server's word once, as the toolkit asks for it at its start.
    xcb_get_maximum_request_length(x->raw());
    const pid_t server = wharfside::testing::XSession::shared().serverProcess();
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    std::atomic<bool> sent = false;
    std::thread painter([&] {
        xcb_put_image(x->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, height, 0, 0, 0,
                      screen->root_depth, std::uint32_t(pixels.size()), pixels.data());
        xcb_flush(x->raw());
        sent = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!sent && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool sentWhileStopped = sent;
    ::kill(server, SIGCONT);
    painter.join();
    EXPECT_TRUE(sentWhileStopped) << picture << " bytes waited for the server";
    xcb_free_gc(x->raw(), gc);
    xcb_free_pixmap(x->raw(), pixmap);
    roundTrip();
}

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

// Plain X clients often name no process: xev sets no _NET_WM_PID. Clients of one process may name
// it on their client leader only. Both are found, the first among the windows of none.
TEST_F(X11WindowReaderTest, AWindowNamesItsProcessThroughItsLeaderOrIsAWindowOfNone) {
    QProcess plain, led;
    for (const auto& [process, name] : {std::pair{&plain, "PlainEvents"}, std::pair{&led, "LedEvents"}}) {
        process->start("xev", {"-name", name, "-geometry", "200x100+500+300"});
        ASSERT_TRUE(process->waitForStarted());
    }
    // Not there yet is no failure: xdotool ends with 1 while it finds none.
    const auto windowNamed = [](const char* name) {
        QProcess search;
        search.start("xdotool", {"search", "--name", QString("^") + name + "$"});
        search.waitForFinished(5000);
        return QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0).toUInt();
    };
    WindowHandle plainWindow = 0, ledWindow = 0;
    ASSERT_TRUE(spinUntil(
        [&] {
            plainWindow = windowNamed("PlainEvents");
            ledWindow = windowNamed("LedEvents");
            const auto none = reader.windows(kWindowsWithoutProcess);
            return plainWindow && ledWindow && none && none->size() == 2;
        },
        10000));
    EXPECT_EQ(reader.pid(plainWindow), std::nullopt);
    EXPECT_EQ(reader.sizeIncrement(plainWindow), std::nullopt);
    const auto increment = reader.sizeIncrement(window);
    ASSERT_TRUE(increment) << "a terminal resizes by its character cell";
    EXPECT_GT(increment->height, 1);

    // The terminal's window leads the second one.
    auto x = XConnection::open();
    ASSERT_TRUE(x);
    x->setProperty32(ledWindow, x->atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW, {window});
    x->sync();
    EXPECT_EQ(reader.pid(ledWindow), pid);
    const auto own = reader.windows(pid);
    ASSERT_TRUE(own);
    EXPECT_NE(std::find(own->begin(), own->end(), ledWindow), own->end());
    EXPECT_EQ(reader.windows(kWindowsWithoutProcess), std::vector<WindowHandle>{plainWindow});
    const auto listed = X11WindowList().onScreenWindows();
    ASSERT_TRUE(listed);
    for (const auto& entry : *listed) {
        if (entry.window == ledWindow) {
            EXPECT_EQ(entry.pid, pid);
        }
        if (entry.window == plainWindow) {
            EXPECT_EQ(entry.pid, std::nullopt);
        }
    }
    for (auto* process : {&plain, &led}) {
        process->kill();
        process->waitForFinished();
    }
}

}  // namespace
}  // namespace wharfside::platform
