#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace wharfside::platform {

class XConnection;

// A connection of our own to the X server whose events are handed to one handler on the main
// thread as they arrive: the socket wakes the event loop, nothing polls. Qt's connection is left to
// Qt; the server sends each client only what it selected.
class XEventReader {
  public:
    using Handler = std::function<void(const xcb_generic_event_t&)>;

    // None when there is no X server to reach.
    static std::unique_ptr<XEventReader> open(Handler handler);
    ~XEventReader();

    XConnection& connection() const { return *connection_; }
    // Hands on the events the connection has read already, as it does while it waits for a reply:
    // the socket does not wake us for those. Call after each reply.
    void drainQueued();

  private:
    XEventReader(std::unique_ptr<XConnection> connection, Handler handler);
    void drain(bool queuedOnly);

    std::unique_ptr<XConnection> connection_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace wharfside::platform
