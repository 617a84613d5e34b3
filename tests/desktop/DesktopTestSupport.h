#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../platform/ServiceTestSupport.h"
#include "ScreenGrabs.h"
#include "XSession.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {

// Tests that need the X server; they skip when it could not start, or fail under CI.
class XServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (XSession::shared().isRunning()) return;
        if (XSession::isRequired()) GTEST_FAIL() << "Xvfb with openbox could not start, and CI is set";
        GTEST_SKIP() << "Xvfb with openbox could not start";
    }
};

// Runs an X tool (xprop, xwininfo, xrandr, xdotool, wmctrl) and gives its standard output.
// A search walks the whole window tree, and a list asks about every window the window manager
// lists, one request per window; a window another client destroys meanwhile ends the tool with a
// BadWindow error, which says nothing about the windows looked for, so such a look is made again
// (it only reads). A close by title reads the same list first and asks nothing before its window
// is found, so it is made again too.
inline std::string runTool(const QString& program, const QStringList& arguments) {
    const bool search = (program == "xdotool" && arguments.value(0) == "search") ||
                        (program == "wmctrl" && (arguments.value(0) == "-l" || arguments.value(0) == "-c"));
    for (int attempt = 1;; ++attempt) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not finish";
            return {};
        }
        const QByteArray errors = process.readAllStandardError();
        if (search && process.exitCode() != 0 && errors.contains("BadWindow") && attempt < 5) continue;
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString()
                                         << ": " << errors.toStdString();
        return process.readAllStandardOutput().toStdString();
    }
}

// Runs a program while our event loop keeps serving the clipboard we own; gives its output.
inline QByteArray runServing(const QString& program, const QStringList& arguments,
                             const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The top-level window that holds `window` on the X server: the frame the window manager put
// around it, or the window itself; 0 when the server does not know it.
inline std::uint32_t topLevelOf(std::uint32_t window) {
    auto* x = platform::XConnection::qt();
    while (x && window != XCB_NONE) {
        auto* tree = xcb_query_tree_reply(x->raw(), xcb_query_tree(x->raw(), window), nullptr);
        if (!tree) return 0;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

// The top-level window the X server gives the pointer's events to now.
inline std::uint32_t topLevelUnderPointer() {
    auto* x = platform::XConnection::qt();
    if (!x) return 0;
    auto* pointer = xcb_query_pointer_reply(x->raw(), xcb_query_pointer(x->raw(), x->root()), nullptr);
    if (!pointer) return 0;
    const xcb_window_t child = pointer->child;
    std::free(pointer);
    return child;
}

// Waits until the pointer's events go to the window. The window manager copies a changed input
// shape onto its frame only when it gets to it, so a click sent at once can still land on the
// window the old shape chose.
inline bool pointerReaches(std::uint32_t window, int timeoutMilliseconds = 3000) {
    return spinUntil(
        [&] {
            const std::uint32_t top = topLevelOf(window);
            return top != 0 && topLevelUnderPointer() == top;
        },
        timeoutMilliseconds);
}

// The window the window manager names active (_NET_ACTIVE_WINDOW), written as xdotool's
// getactivewindow writes it; empty while there is none, as between two desktops.
inline std::string activeWindow() {
    auto* x = platform::XConnection::qt();
    if (!x) return {};
    const auto active = x->property32(x->root(), x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_NONE) return {};
    return std::to_string(active.front()) + "\n";
}

// The managed window of the title, as the window manager lists it; 0 while there is none.
inline std::uint32_t windowTitled(const std::string& title) {
    std::istringstream lines(runTool("wmctrl", {"-l"}));
    // "<id> <desktop> <host> <title>"
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, desktop, host;
        fields >> id >> desktop >> host;
        std::string rest;
        std::getline(fields, rest);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        if (rest == title) return static_cast<std::uint32_t>(std::stoul(id, nullptr, 16));
    }
    return 0;
}

// Returns once the window manager has handled what was asked of it before the call (as a press's
// request for the focus): it keeps the window above others and then no longer, and a window manager
// handles requests in the order they came. A check that something did not happen follows it.
inline bool windowManagerCaughtUp(std::uint32_t window) {
    const QString id = QString::number(window);
    const auto above = [&] {
        return contains(runTool("xprop", {"-id", id, "_NET_WM_STATE"}), "_NET_WM_STATE_ABOVE");
    };
    const bool was = above();
    for (const bool wanted : {!was, was}) {
        runTool("wmctrl", {"-i", "-r", id, "-b", wanted ? "add,above" : "remove,above"});
        if (!spinUntil([&] { return above() == wanted; })) return false;
    }
    return true;
}

// The window the X server gives key events to now (0 for none).
inline std::uint32_t keyboardFocus() {
    auto* x = platform::XConnection::qt();
    if (!x) return 0;
    auto* focus = xcb_get_input_focus_reply(x->raw(), xcb_get_input_focus(x->raw()), nullptr);
    if (!focus) return 0;
    const xcb_window_t window = focus->focus;
    std::free(focus);
    return window;
}

// Waits until key events go to the window or one inside it. Qt can still count a window as active
// that the window manager has not yet handed the keyboard to, as after a switch of workspaces, and
// a key sent then reaches another window.
inline bool keyboardReaches(std::uint32_t window, int timeoutMilliseconds = 3000) {
    return spinUntil(
        [&] {
            const std::uint32_t top = topLevelOf(window), focus = keyboardFocus();
            return top != 0 && focus > XCB_INPUT_FOCUS_POINTER_ROOT && topLevelOf(focus) == top;
        },
        timeoutMilliseconds);
}

}  // namespace wharfside::testing
