#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "../desktop/XSession.h"
#include "../support/Spin.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const Geometry&) const = default;
};

// What the screen shows inside a window, now.
inline QImage shownIn(const Geometry& window) {
    return grabScreen(window.x, window.y, window.width, window.height);
}

// Where a window is, as xwininfo reports it.
inline Geometry geometryOf(const QString& id) {
    QProcess info;
    info.start("xwininfo", {"-id", id});
    info.waitForFinished(5000);
    const std::string text = info.readAllStandardOutput().toStdString();
    const auto number = [&](const char* label) {
        std::smatch match;
        return std::regex_search(text, match, std::regex(std::string(label) + R"(\s+(-?\d+))"))
                   ? std::stoi(match[1])
                   : -1;
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
            number("Height:")};
}

// The first top-level window whose line in xwininfo's list the pattern finds, while it is mapped.
inline std::optional<Geometry> viewableTopLevel(const std::regex& entry) {
    std::istringstream lines(runTool("xwininfo", {"-root", "-children"}));
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, entry) &&
            contains(runTool("xwininfo", {"-id", QString::fromStdString(match[1])}), "IsViewable"))
            return geometryOf(QString::fromStdString(match[1]));
    return std::nullopt;
}

// The ids of the windows of a name that are on screen (top-down).
inline std::vector<std::uint32_t> visibleWindowIds(const std::string& name) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", QString::fromStdString("^" + name + "$")});
    search.waitForFinished(5000);
    std::vector<std::uint32_t> found;
    for (const auto& id : QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        found.push_back(id.toUInt());
    return found;
}

// The windows of a name that are on screen, as the X server has them (top-down).
inline std::vector<Geometry> visibleWindows(const std::string& name) {
    std::vector<Geometry> found;
    for (const std::uint32_t id : visibleWindowIds(name)) found.push_back(geometryOf(QString::number(id)));
    return found;
}

// A window of the test's own on screen: where it was when found, and its id to look again by.
struct OwnWindow : Geometry {
    std::uint32_t id = 0;
    // Where the server has it now.
    Geometry now() const { return geometryOf(QString::number(id)); }
};

inline std::string describe(const Geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

// Whether the window is mapped and, while a window manager runs, managed by it: listed among its
// clients and shown in the frame it gives the window (a window that bypasses the manager, as a
// menu does, needs neither). Empty when it is; else what is missing.
inline std::string notYetManaged(std::uint32_t window) {
    auto* x = platform::XConnection::qt();
    if (!x) return "no connection to the X server";
    auto* attributes =
        xcb_get_window_attributes_reply(x->raw(), xcb_get_window_attributes(x->raw(), window), nullptr);
    if (!attributes) return "the server knows no such window";
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE,
               bypasses = attributes->override_redirect;
    std::free(attributes);
    if (!viewable) return "not shown";
    if (bypasses || XSession::shared().windowManager().empty()) return {};
    const auto clients = x->property32(x->root(), x->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (std::find(clients.begin(), clients.end(), window) == clients.end())
        return "not yet among " + XSession::shared().windowManager() + "'s clients";
    return {};
}

// Waits until the window of the id is on screen and managed (see notYetManaged); fails saying what
// it waited for and what it saw.
inline ::testing::AssertionResult windowManaged(std::uint32_t window, int milliseconds = 45000) {
    QElapsedTimer waited;
    waited.start();
    std::string missing;
    while (!(missing = notYetManaged(window)).empty()) {
        if (waited.elapsed() > milliseconds)
            return ::testing::AssertionFailure() << "waited " << milliseconds << " ms for window " << window
                                                 << " to be shown and managed; it is " << missing;
        spinFor(40);
    }
    return ::testing::AssertionSuccess();
}

// What the window manager lists now, by title, for a wait's report.
inline std::string listedTitles() {
    QProcess list;
    list.start("wmctrl", {"-l"});
    list.waitForFinished(5000);
    std::string titles;
    for (const auto& line : QString(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        titles += (titles.empty() ? "\"" : ", \"") +
                  line.section(' ', 3, -1, QString::SectionSkipEmpty).toStdString() + "\"";
    return titles.empty() ? "none" : titles;
}

// Waits until exactly `count` windows of the name are on screen, serving our event loop meanwhile;
// fails saying what it waited for and what it saw. A sanitizer build of the program can take many
// seconds to load on a busy machine, so the default wait is generous; it ends within a look of the
// windows being there. Each look starts a tool and asks the server for every window, so looks are
// spaced: asked back to back, they took more of the processor than the program under test.
inline ::testing::AssertionResult waitForWindows(const std::string& name, std::size_t count,
                                                 int milliseconds = 45000) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const auto shown = visibleWindows(name);
        if (shown.size() == count) return ::testing::AssertionSuccess();
        if (waited.elapsed() > milliseconds) {
            auto failure = ::testing::AssertionFailure()
                           << "waited " << milliseconds << " ms for " << count << " window(s) named \""
                           << name << "\" on screen; saw " << shown.size();
            for (const auto& window : shown) failure << " " << describe(window);
            return failure << "; the window manager lists " << listedTitles();
        }
        spinFor(40);
    }
}

// Waits until exactly one window of the name is on screen and managed (see notYetManaged), and
// gives it; fails saying what it waited for and what it saw.
inline ::testing::AssertionResult windowShown(const std::string& name, OwnWindow& window,
                                              int milliseconds = 45000) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const auto ids = visibleWindowIds(name);
        std::string seen = std::to_string(ids.size()) + " window(s) of the name";
        if (ids.size() == 1) {
            const std::string missing = notYetManaged(ids.front());
            if (missing.empty()) {
                window.id = ids.front();
                static_cast<Geometry&>(window) = window.now();
                return ::testing::AssertionSuccess();
            }
            seen = "window " + std::to_string(ids.front()) + ", " + missing;
        }
        if (waited.elapsed() > milliseconds)
            return ::testing::AssertionFailure()
                   << "waited " << milliseconds << " ms for one window named \"" << name
                   << "\" on screen; saw " << seen << "; the window manager lists " << listedTitles();
        spinFor(40);
    }
}

// The screen's pixels in the part, as the X server shows them.
inline QImage screenPart(const Geometry& part) {
    return grabScreen(part.x, part.y, part.width, part.height);
}

inline void pointAt(int x, int y) {
    runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
}

// A press and release of the first button in the middle of the widget's area (or of a part of it),
// through the X server.
inline void xdotoolClick(QWidget* widget, std::optional<QRect> area = std::nullopt) {
    const QPoint point = widget->mapToGlobal(area.value_or(widget->rect()).center());
    QProcess tool;
    tool.start("xdotool",
               {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    tool.waitForFinished(5000);
}

// How many windows of the title the window manager lists.
inline std::size_t listedWindows(const std::string& title) {
    std::size_t count = 0;
    std::istringstream lines(runTool("wmctrl", {"-l"}));
    // "<id> <desktop> <host> <title>"
    const std::regex entry(R"(^\S+\s+\S+\s+\S+\s(.*)$)");
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, match, entry) && match[1] == title) ++count;
    return count;
}

// The windows of a process on screen, menus included.
inline std::size_t shownWindowsOf(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    return QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
}

// Waits until the pointer's events go to one of the dock's windows: its canvas takes them over the
// items, its own window over the rest of the plate.
inline bool pointerReachesDock(const std::string& name) {
    return spinUntil([&] {
        const std::uint32_t under = topLevelUnderPointer();
        for (const std::uint32_t window : {windowTitled(name), windowTitled(name + " — Dock")})
            if (window != 0 && topLevelOf(window) == under) return true;
        return false;
    });
}

// Waits until the pointer's events go to the element under it: the dock's canvas takes them there
// only once the dock is drawn whole (while it fades in, a press is the plate's).
inline bool pointerReachesElement(const std::string& name) {
    return spinUntil([&] {
        const std::uint32_t canvas = windowTitled(name + " — Dock");
        return canvas != 0 && topLevelOf(canvas) == topLevelUnderPointer();
    });
}

// The middle of a window, as xdotool takes a point.
inline QStringList centre(const Geometry& g) {
    return QStringList{QString::number(g.x + g.width / 2), QString::number(g.y + g.height / 2)};
}

// Whether a menu of the program is on screen: its window named after the program that is not a
// label of an item the pointer rests on (a tooltip).
inline bool menuOfProgramShown(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    for (const auto& id : QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (runTool("xdotool", {"getwindowname", id}) == "Wharfside\n" &&
            !contains(runTool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}), "TOOLTIP"))
            return true;
    return false;
}

// Whether any window of the program is on screen.
inline bool windowOfProgramShown(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Drags a dock by a point near its leading end, in steps as a hand would.
inline void dragDock(const Geometry& dock, int dx, int dy) {
    // On the empty plate along its lower edge, near its leading end: without a compositing manager the
    // dock takes the pointer only where it paints, its window is wider than the plate, and icons the
    // pointer magnifies grow up from that edge, never over it.
    const int x = dock.x + 30, y = dock.y + dock.height - 4;
    runTool("xdotool", {"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        runTool("xdotool",
                {"mousemove", QString::number(x + dx * step / 10), QString::number(y + dy * step / 10)});
        spinFor(20);
    }
    runTool("xdotool", {"mouseup", "1"});
    spinFor(50);
}

}  // namespace wharfside::testing
