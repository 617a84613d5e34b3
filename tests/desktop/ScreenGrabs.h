#pragma once

// What the screen shows, grabbed once the test knows whose windows are on it. A window another
// program put up (a window manager's helper saying it found no wallpaper program, a keyring's
// prompt) would otherwise be read as the test's own drawing, and the test would fail far from the
// cause, or pass on the wrong pixels.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>
#include <xcb/res.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "XSession.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {

namespace ownership {

// The parent of a process, 0 once it is unknown.
inline pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "<pid> (<command, which may hold anything>) <state> <ppid> ..."
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
    return parent;
}

inline std::string commandOf(pid_t pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    return first.empty() ? "?" : first;
}

// Whether the process carries this test session's mark, as what the program under test starts
// detached does (it belongs to no parent of ours any more); the window manager's processes do not.
inline bool carriesSessionMark(pid_t pid) {
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
    const std::string mark = std::string(XSession::kSessionVariable) + "=" + std::to_string(::getpid());
    for (std::string entry; std::getline(environ, entry, '\0');)
        if (entry == mark) return true;
    return false;
}

// Why the windows of a process are not the test's own; empty when they are.
inline std::string notTheTestsProcess(pid_t pid) {
    const pid_t self = ::getpid(), manager = XSession::shared().windowManagerProcess();
    if (pid == manager) return {};
    // The manager's own helpers stay below it: it takes in what they leave behind (it reaps them).
    int depth = 0;
    for (pid_t p = pid; p > 1 && depth < 64; p = parentOf(p), ++depth) {
        if (p == self) return {};
        if (p == manager) return "started by the window manager";
    }
    if (carriesSessionMark(pid)) return {};
    return "not started by this test";
}

// The process of each client of the server, by the base of its resource ids.
inline std::map<std::uint32_t, pid_t> clientProcesses(platform::XConnection& x) {
    std::map<std::uint32_t, pid_t> processes;
    const xcb_res_client_id_spec_t all{XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto* reply =
        xcb_res_query_client_ids_reply(x.raw(), xcb_res_query_client_ids(x.raw(), 1, &all), nullptr);
    if (!reply) return processes;
    // Each answer begins with the client and the mask it answers for, as the request names them.
    struct Answered {
        std::uint32_t client;
        std::uint32_t mask;
    };
    static_assert(offsetof(xcb_res_client_id_value_t, length) == sizeof(Answered));
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem;
         xcb_res_client_id_value_next(&ids)) {
        Answered answered{};
        std::memcpy(&answered, ids.data, sizeof answered);
        if ((answered.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(ids.data) >= 1)
            processes[answered.client] = pid_t(*xcb_res_client_id_value_value(ids.data));
    }
    std::free(reply);
    return processes;
}

// The window inside `frame` that a window manager manages (the one with WM_STATE), 0 for none.
inline xcb_window_t clientInside(platform::XConnection& x, xcb_window_t frame, int depth = 0) {
    if (!x.property32(frame, x.atom("WM_STATE"), x.atom("WM_STATE")).empty()) return frame;
    if (depth > 4) return 0;
    auto* tree = xcb_query_tree_reply(x.raw(), xcb_query_tree(x.raw(), frame), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = clientInside(x, children[i], depth + 1);
    std::free(tree);
    return found;
}

inline std::string titleOf(platform::XConnection& x, xcb_window_t window) {
    if (auto name = x.propertyBytes(window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"));
        name && !name->empty())
        return *name;
    return x.propertyBytes(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).value_or("");
}

}  // namespace ownership

// The windows on screen that are neither the test's own (of its process, of the processes it
// started, the program under test among them) nor the window manager's frames and panels, each
// named with its title, process and why it is not the test's.
inline std::vector<std::string> foreignWindowsShown() {
    using namespace ownership;
    auto* x = platform::XConnection::qt();
    if (!x) return {};
    const std::uint32_t idMask = xcb_get_setup(x->raw())->resource_id_mask;
    const auto processes = clientProcesses(*x);
    const auto processOf = [&](xcb_window_t window) -> std::optional<pid_t> {
        const auto found = processes.find(window & ~idMask);
        if (found == processes.end()) return std::nullopt;
        return found->second;
    };
    std::vector<std::string> foreign;
    auto* tree = xcb_query_tree_reply(x->raw(), xcb_query_tree(x->raw(), x->root()), nullptr);
    if (!tree) return {"the server gave no list of its windows"};
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t top = children[i];
        auto* attributes =
            xcb_get_window_attributes_reply(x->raw(), xcb_get_window_attributes(x->raw(), top), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // The server's own windows (a compositing manager's overlay) have the base of no client.
        if (!viewable || (top & ~idMask) == 0) continue;
        xcb_window_t judged = top;
        std::optional<pid_t> process = processOf(top);
        if (process && *process == XSession::shared().windowManagerProcess()) {
            // A frame is judged by the window in it; the manager's panels and menus hold none.
            const xcb_window_t client = clientInside(*x, top);
            if (!client || client == top) continue;
            judged = client;
            process = processOf(client);
        }
        const std::string why =
            process ? notTheTestsProcess(*process) : "of a client the server names no process for";
        if (why.empty()) continue;
        std::string entry = "window " + std::to_string(judged) + " \"" + titleOf(*x, judged) + "\"";
        if (process) entry += " of process " + std::to_string(*process) + " (" + commandOf(*process) + ")";
        foreign.push_back(entry + ", " + why);
    }
    std::free(tree);
    return foreign;
}

inline ::testing::AssertionResult onlyOwnWindowsShown() {
    const auto foreign = foreignWindowsShown();
    if (foreign.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "windows on screen that are not the test's own:";
    for (const auto& window : foreign) failure << "\n  " << window;
    return failure;
}

// The screen's pixels in the part (all of it by default), as the X server shows them. The first
// grab of each test checks first that only the test's own windows are on screen, and fails the
// test naming any other.
inline QImage grabScreen(int x = 0, int y = 0, int width = -1, int height = -1) {
    static std::string checked;
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        const std::string name = std::string(test->test_suite_name()) + "." + test->name();
        if (name != checked) {
            checked = name;
            EXPECT_TRUE(onlyOwnWindowsShown()) << "before the test's first look at the screen";
        }
    }
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, x, y, width, height).toImage() : QImage();
}

}  // namespace wharfside::testing
