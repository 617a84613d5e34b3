#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace wharfside::platform {

class XConnection;
class XEventReader;

// Asks the window manager to put `window` right above `owner` with what every window manager offers, a
// raise or a lower within the layer (some take no sibling): from below the owner it is raised, to the
// front of the layer the owner was raised to; from above it, both go to the back when the owner rests at
// the back, else both to the front.
void placeRightAbove(XConnection& x, xcb_window_t window, xcb_window_t owner, bool ownerAtBack,
                     bool fromBelow = false);

// Keeps windows that belong to another (a dock's canvas over its dock window) right above it and in its
// layer, whatever restacks either: another program or a pager raising the other, the window manager
// answering a press, a change of the other's layer. Follows the window manager's stacking list
// (_NET_CLIENT_LIST_STACKING) and the owners' states on a connection of its own, and asks the window
// manager to restack (_NET_RESTACK_WINDOW) only when the order is wrong. With a window manager that
// keeps no such list nothing is done. Follows the window manager's arrival, departure and
// replacement (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED). Main thread.
class X11StackingWatch {
  public:
    X11StackingWatch();
    ~X11StackingWatch();
    X11StackingWatch(const X11StackingWatch&) = delete;
    X11StackingWatch& operator=(const X11StackingWatch&) = delete;

    // Keeps `window` right above `owner` from now on; the returned token ends that when destroyed.
    std::shared_ptr<void> keepAbove(xcb_window_t window, xcb_window_t owner);
    // A window was sent to the front or the back of its layer by its own program: where an owner rests,
    // so that what is kept above it follows it there.
    void stacked(xcb_window_t window, bool back);
    bool restsAtBack(xcb_window_t owner) const;
    // Looks at the order again on the next turn, as after the window was shown.
    void scheduleCheck();

    // Whether the window manager restacks windows when asked (_NET_RESTACK_WINDOW) and keeps the list
    // this watch follows.
    bool restacks() const { return restacks_; }
    // How many restacks and layer changes were asked for; for tests.
    int corrections() const { return corrections_; }

  private:
    void handle(const xcb_generic_event_t& event);
    // Reads which window manager runs and what it offers.
    void followWindowManager();
    void scheduleManagerCheck();
    void check();
    void followLayer(xcb_window_t window, xcb_window_t owner);
    // A window of another program in the layer of ordinary windows: not one kept here, nor below the
    // others, nor the desktop, nor another dock.
    bool isOrdinary(xcb_window_t window);

    std::unique_ptr<XEventReader> reader_;
    std::uint32_t stackingAtom_ = 0;
    std::uint32_t stateAtom_ = 0;
    std::uint32_t checkAtom_ = 0;
    std::uint32_t supportedAtom_ = 0;
    // The running window manager's own window.
    xcb_window_t manager_ = XCB_NONE;
    bool managerCheckPending_ = false;
    struct Kept {
        xcb_window_t window = 0;
        xcb_window_t owner = 0;
    };
    // By the id of its token.
    std::map<std::uint64_t, Kept> kept_;
    // The owners last sent to the back.
    std::set<xcb_window_t> atBack_;
    // The order in which owners were last sent back: the window manager may keep them where they are.
    std::vector<std::uint32_t> sentBack_;
    std::uint64_t next_ = 0;
    bool checkPending_ = false;
    bool restacks_ = false;
    int corrections_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside::platform
