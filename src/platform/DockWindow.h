#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

class QWidget;

namespace wharfside::platform {

// Where a dock window sits among the other windows.
enum class WindowLevel {
    belowNormal,  // behind normal windows, as a desktop widget
    normal,
    aboveNormal,  // above normal windows, where docks and panels live
};

// What a dock window is to the other windows; each role has its level.
enum class DockWindowRole {
    desktopWidget,  // rests behind ordinary windows, part of the desktop
    normal,         // at the back among ordinary windows, as a dock waits while a window is full screen
    dock,           // above ordinary windows, where docks and panels live
    notchOverlay,   // a notch dock at the top centre of its screen
};

// Window managers keep a dock window above ordinary windows unless it asks to be below them, so the
// normal role, resting at the back among ordinary windows, is below them here too.
constexpr WindowLevel windowLevel(DockWindowRole role) {
    switch (role) {
        case DockWindowRole::desktopWidget:
        case DockWindowRole::normal:
            return WindowLevel::belowNormal;
        case DockWindowRole::dock:
        case DockWindowRole::notchOverlay:
            return WindowLevel::aboveNormal;
    }
    return WindowLevel::aboveNormal;
}

enum class ScreenEdge { left, right, top, bottom };

// A strip along an edge that other windows should keep clear of (maximised windows stop short of
// it). `area` is global, y up.
struct ReservedSpace {
    ScreenEdge edge = ScreenEdge::bottom;
    Rect area;
    friend bool operator==(const ReservedSpace&, const ReservedSpace&) = default;
};

// A borderless window for one dock: out of the taskbar and pager, of the desktop's dock type.
// Every rectangle is global, y up, except the input region, which is window-local with its origin at
// the window's bottom-left corner.
class DockWindow {
  public:
    virtual ~DockWindow();

    // The top-level widget that holds the dock's content.
    virtual QWidget* widget() = 0;
    // The title the window is listed by (a dock's name), shown as `windowTitle` shows a name.
    virtual void setTitle(const std::string& title) = 0;

    virtual void setFrame(const Rect& frame) = 0;
    virtual Rect frame() const = 0;
    // Called after the window system moved or resized the window itself: on its own accord, or as it
    // answers a request late (a window manager's answer to an earlier request may come after a later
    // one was made, and the last answer after it). One observer, none to stop.
    virtual void setFrameObserver(std::function<void()> observer) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // To the front or the back within its level.
    virtual void raise() = 0;
    virtual void lower() = 0;

    virtual void setLevel(WindowLevel level) = 0;
    virtual WindowLevel level() const = 0;
    // Shown on every workspace (the default), or only on the one it was shown on.
    virtual void setOnAllWorkspaces(bool onAll) = 0;
    virtual bool isOnAllWorkspaces() const = 0;

    virtual void setOpacity(double opacity) = 0;
    virtual double opacity() const = 0;

    // Where the window takes pointer input; elsewhere the pointer reaches the windows beneath.
    // None: everywhere (the default). An empty list: nowhere.
    virtual void setInputRegion(std::optional<std::vector<Rect>> region) = 0;
    virtual std::optional<std::vector<Rect>> inputRegion() const = 0;

    // Whether a compositing manager draws the window, blending its transparent parts with what lies
    // beneath. Without one those parts are drawn black, unless the visible region leaves them out.
    virtual bool isComposited() const = 0;
    // Called after that changed; one observer, none to stop.
    virtual void setCompositingObserver(std::function<void(bool composited)> observer) = 0;
    // Where the window is drawn at all and takes the pointer; elsewhere the windows beneath show
    // through, with a compositing manager or without. None: everywhere (the default). Window-local
    // with the origin at the bottom-left corner, as the input region.
    virtual void setVisibleRegion(std::optional<std::vector<Rect>> region) = 0;
    virtual std::optional<std::vector<Rect>> visibleRegion() const = 0;

    // The window's top-left corner in the desktop's device pixels (top-down), where the pixels of its
    // regions begin; none where nothing is drawn in pixels (the stand-ins).
    virtual std::optional<Point> pixelOrigin() const { return std::nullopt; }

    // The window this one belongs to and is kept above: window managers raise the window a press lands
    // on, and this one goes back above its owner after each press on it. None: no such window.
    virtual void setOwner(DockWindow* owner) = 0;

    // None gives the space back.
    virtual void setReservedSpace(std::optional<ReservedSpace> space) = 0;
    virtual std::optional<ReservedSpace> reservedSpace() const = 0;
};

// A name as a title or a one-line label shows it: escaped as `visibleName` does, so a name from
// outside draws on one line and cannot turn the text around it; and cut, as names of any length are
// stored but the title property of an X window must fit one request (and a label laying out
// megabytes would hold up the program), after `kMaximumTitleLength` characters, ending in "…".
inline constexpr std::size_t kMaximumTitleLength = 256;
std::string windowTitle(const std::string& name);

class DockWindowFactory {
  public:
    virtual ~DockWindowFactory();
    // A hidden window, on all workspaces, above normal windows, taking input everywhere.
    virtual std::unique_ptr<DockWindow> create(const std::string& title) = 0;
};

}  // namespace wharfside::platform
