#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wharfside::platform {

// A reply of the X server, freed with the C library's free as xcb asks.
template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
XReply<Reply> ownReply(Reply* reply) {
    return XReply<Reply>(reply, &std::free);
}

// A connection to the X server with the few property and message helpers the desktop services
// share. Either our own connection (from $DISPLAY) or Qt's, borrowed, when Qt runs on X.
class XConnection {
  public:
    // Our own connection; nothing when there is no X server to reach.
    static std::unique_ptr<XConnection> open();
    // Why the toolkit would find no X server ("cannot connect to the X display :1", "... (DISPLAY is
    // not set)"); none when one answers or the toolkit is told to use another platform.
    static std::optional<std::string> unreachableDisplay();
    // Qt's connection while the application runs on the xcb platform, else nothing. The object
    // lives as long as the process; it must not outlive the application object in use.
    static XConnection* qt();
    // Lets the socket of this connection hold `bytes` of requests the server has not read yet (as
    // far as the system allows). Without room for a whole picture of a window's frame, sending it
    // waits for the server to read the first part, a sleep and a wake-up of the painting thread for
    // every frame; the kernel's default room is about 100 KB, a dock bar of ten items.
    void holdUnreadRequests(int bytes);
    // Takes the application's top-level windows off the screen at the X server alone: the toolkit
    // still counts them as shown, so nothing of the program follows the change. For the end of a quit.
    void unmapApplicationWindows();
    // The socket of the connection.
    int socket() const;

    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    xcb_atom_t atom(const std::string& name);
    // Interns several names with one round trip.
    void preloadAtoms(const std::vector<std::string>& names);

    // The 32-bit items of a property (CARDINAL, WINDOW, ATOM lists); empty when missing.
    std::vector<std::uint32_t> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    // The bytes of an 8-bit property (STRING, UTF8_STRING).
    std::optional<std::string> propertyBytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    void setProperty32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                       const std::vector<std::uint32_t>& values);
    void deleteProperty(xcb_window_t window, xcb_atom_t property);
    // A client message about `window` to the window manager, through the root window.
    void sendToWindowManager(xcb_window_t window, xcb_atom_t messageType, std::array<std::uint32_t, 5> data);
    // Whether the window manager announces support for the atom in _NET_SUPPORTED.
    bool windowManagerSupports(const std::string& name);
    // The root window's size in device pixels, as the server has it now.
    std::pair<int, int> rootSize();

    void flush();
    // Flushes once the main thread is done with what it handles now: the requests of one frame (the
    // shapes of two windows, their input) reach the server in one write instead of one each. Off the
    // main thread, or without an application, it flushes at once.
    void flushSoon();
    // Waits until the server has handled every request sent so far.
    void sync();

  private:
    XConnection(xcb_connection_t* connection, int screenNumber, bool owned);

    xcb_connection_t* connection_;
    bool owned_;
    int screenNumber_;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    bool flushPending_ = false;
    // Lets a flush still queued when the connection goes do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside::platform
