#pragma once

// What the screen shows of the program's windows, read as a user would look: parts of the screen
// grabbed, told apart from the empty desktop, and the window manager's order of the windows.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../desktop/DesktopTestSupport.h"
#include "../support/Spin.h"
#include "WindowsOnX.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {

inline int colourDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

inline int brightness(QColor c) {
    return c.red() + c.green() + c.blue();
}

// Darker than both colours a pixel may rightly show there (a plate and the desktop behind it, or a
// blend of the two) by a clear margin: the rim a window without a compositing manager shows where
// it is clear but not cut away, however light the plate (a black plate has none).
inline bool darkerThanBoth(QColor c, QColor plate, QColor desktop) {
    constexpr int kMargin = 60;
    return brightness(c) < std::min(brightness(plate), brightness(desktop)) - kMargin;
}

// The part of the screen grabbed once, in screen pixels.
struct Picture {
    QImage image;
    Geometry part;
    QColor at(int x, int y) const { return image.pixelColor(x - part.x, y - part.y); }
    bool holds(int x, int y) const {
        return x >= part.x && y >= part.y && x < part.x + part.width && y < part.y + part.height;
    }
};

inline Picture grab(Geometry part) {
    part.x = std::max(part.x, 0);
    part.y = std::max(part.y, 0);
    part.width = std::min(part.width, 1920 - part.x);
    part.height = std::min(part.height, 1080 - part.y);
    return {screenPart(part), part};
}

// What the screen shows in the part once it stops changing (an animation at rest, a frame drawn
// whole): the same pixels in two looks a tenth of a second apart. Nothing while it still changes
// after `milliseconds`.
inline std::optional<Picture> restingPicture(const Geometry& part, int milliseconds = 5000) {
    QElapsedTimer waited;
    waited.start();
    Picture last = grab(part);
    while (!waited.hasExpired(milliseconds)) {
        spinFor(100);
        Picture now = grab(part);
        if (now.image == last.image) return now;
        last = std::move(now);
    }
    return std::nullopt;
}

// The share of the part's pixels that differ between two pictures of it.
inline double changedShare(const Picture& a, const Picture& b) {
    if (a.image.size() != b.image.size() || a.image.isNull()) return 1;
    int changed = 0;
    for (int y = 0; y < a.image.height(); ++y)
        for (int x = 0; x < a.image.width(); ++x)
            if (colourDistance(a.image.pixelColor(x, y), b.image.pixelColor(x, y)) > 30) ++changed;
    return double(changed) / (a.image.width() * a.image.height());
}

// The share of the part's pixels that show the desktop.
inline double blankShare(const Picture& now, const Picture& desktop) {
    int blank = 0;
    for (int y = now.part.y; y < now.part.y + now.part.height; ++y)
        for (int x = now.part.x; x < now.part.x + now.part.width; ++x)
            if (colourDistance(now.at(x, y), desktop.at(x, y)) <= 30) ++blank;
    return double(blank) / std::max(1, now.part.width * now.part.height);
}

// The share of the part's pixels that are near black.
inline double nearBlackShare(const Picture& now) {
    int black = 0;
    for (int y = 0; y < now.image.height(); ++y)
        for (int x = 0; x < now.image.width(); ++x)
            if (brightness(now.image.pixelColor(x, y)) < 60) ++black;
    return double(black) / std::max(1, now.image.width() * now.image.height());
}

inline Geometry intersected(const Geometry& a, const Geometry& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width),
              bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The top-level windows the X server shows now, by id, with where they are.
struct ShownWindow {
    std::uint32_t id = 0;
    Geometry where;
};
inline std::vector<ShownWindow> shownTopLevels() {
    auto* x = platform::XConnection::qt();
    std::vector<ShownWindow> shown;
    if (!x) return shown;
    auto* tree = xcb_query_tree_reply(x->raw(), xcb_query_tree(x->raw(), x->root()), nullptr);
    if (!tree) return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* attributes = xcb_get_window_attributes_reply(
            x->raw(), xcb_get_window_attributes(x->raw(), children[i]), nullptr);
        auto* geometry = xcb_get_geometry_reply(x->raw(), xcb_get_geometry(x->raw(), children[i]), nullptr);
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back({children[i], {geometry->x, geometry->y, geometry->width, geometry->height}});
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return shown;
}

// The windows shown now that were not among `before`, larger than a tooltip.
inline std::vector<ShownWindow> newTopLevels(const std::vector<ShownWindow>& before) {
    std::vector<ShownWindow> added;
    for (const auto& w : shownTopLevels())
        if (w.where.width > 40 && w.where.height > 40 &&
            std::none_of(before.begin(), before.end(), [&](const ShownWindow& b) { return b.id == w.id; }))
            added.push_back(w);
    return added;
}

// The window manager's stacking list, bottom to top.
inline std::vector<std::uint32_t> stackingOrder() {
    auto* x = platform::XConnection::qt();
    if (!x) return {};
    return x->property32(x->root(), x->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

// Whether the window manager lists `upper` above `lower`.
inline bool listedAbove(std::uint32_t upper, std::uint32_t lower) {
    const auto list = stackingOrder();
    const auto u = std::find(list.begin(), list.end(), upper), l = std::find(list.begin(), list.end(), lower);
    return u != list.end() && l != list.end() && u > l;
}

// The managed window with the exact title, 0 while there is none.
inline std::uint32_t managedWindow(const std::string& title) {
    return windowTitled(title);
}

// Asks the window manager, as another program (a pager) does, to raise the window.
inline void raiseAsAnotherProgram(std::uint32_t window) {
    auto* x = platform::XConnection::qt();
    x->sendToWindowManager(window, x->atom("_NET_RESTACK_WINDOW"), {2, 0, XCB_STACK_MODE_ABOVE, 0, 0});
    x->flush();
}

// What a window and the space around it show unlike the desktop: the bounds of a dock's plate and
// what it holds (soft shadows left out); an empty geometry when nothing is.
inline Geometry drawnBounds(const Picture& now, const Picture& desktop) {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (int y = now.part.y; y < now.part.y + now.part.height; ++y)
        for (int x = now.part.x; x < now.part.x + now.part.width; ++x)
            if (colourDistance(now.at(x, y), desktop.at(x, y)) > 90) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}
inline Geometry drawnBounds(const Geometry& window, const Picture& desktop) {
    return drawnBounds(grab({window.x - 30, window.y - 30, window.width + 60, window.height + 60}), desktop);
}

// Whether a compositing manager draws the screen now.
inline bool compositingManagerRuns() {
    auto* x = platform::XConnection::qt();
    auto* reply = xcb_get_selection_owner_reply(
        x->raw(), xcb_get_selection_owner(x->raw(), x->atom("_NET_WM_CM_S0")), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

// Starts xcompmgr as the screen's compositing manager; skips the test where it is not installed.
inline void startCompositor(QProcess& compositor) {
    if (QStandardPaths::findExecutable("xcompmgr").isEmpty()) GTEST_SKIP() << "xcompmgr is not installed";
    compositor.start("xcompmgr", {});
    ASSERT_TRUE(compositor.waitForStarted(3000));
    ASSERT_TRUE(spinUntil([] { return compositingManagerRuns(); }, 5000));
}

// A desktop of one colour behind every window, as a desktop program draws it: a window of the
// desktop type (the window manager keeps it under every other layer, below a desktop widget dock
// too), typed before it is mapped.
class DesktopBehind {
  public:
    static constexpr std::uint32_t kGreen = 0x00B000;

    DesktopBehind() {
        auto* x = platform::XConnection::qt();
        if (!x) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x->raw())).data;
        window_ = xcb_generate_id(x->raw());
        const std::uint32_t values[] = {kGreen};
        xcb_create_window(x->raw(), XCB_COPY_FROM_PARENT, window_, x->root(), 0, 0, 1920, 1080, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        x->setProperty32(window_, x->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                         {x->atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
        const std::string title = "Desktop behind";
        xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(x->raw(), window_);
        x->flush();
    }
    ~DesktopBehind() {
        auto* x = platform::XConnection::qt();
        if (!x || !window_) return;
        xcb_destroy_window(x->raw(), window_);
        x->flush();
    }
    DesktopBehind(const DesktopBehind&) = delete;
    DesktopBehind& operator=(const DesktopBehind&) = delete;

    std::uint32_t id() const { return window_; }

    // Waits until the window manager shows the desktop and the screen shows its colour, under a
    // compositing manager too (it paints the window later); fails saying what it saw.
    ::testing::AssertionResult shown(int milliseconds = 10000) const {
        if (auto managed = windowManaged(window_, milliseconds); !managed) return managed;
        QColor middle;
        if (spinUntil(
                [&] {
                    return (middle = grab({0, 0, 1920, 1080}).at(960, 540)) == QColor(kGreen);
                },
                milliseconds))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the desktop behind is shown, but the screen's middle is " << middle.name().toStdString()
               << " after " << milliseconds << " ms";
    }

  private:
    std::uint32_t window_ = 0;
};

}  // namespace wharfside::testing
