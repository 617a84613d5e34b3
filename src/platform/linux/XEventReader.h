#pragma once

#include <xcb/xcb.h>

#include <deque>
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

    // Asks without waiting: the request of this sequence number (sent on this connection, whose
    // requests are flushed here) is answered once its reply has come, on the main thread, as the
    // socket wakes us. `answered` takes the reply, which the caller frees, or null for an error or
    // a connection that went away.
    using Answered = std::function<void(void* reply)>;
    void whenAnswered(unsigned int sequence, Answered answered);

  private:
    XEventReader(std::unique_ptr<XConnection> connection, Handler handler);
    void drain(bool queuedOnly);
    void handAnswers();

    std::unique_ptr<XConnection> connection_;
    Handler handler_;
    struct Question {
        unsigned int sequence;
        Answered answered;
    };
    // In the order they were asked, which is the order the server answers in.
    std::deque<Question> questions_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace wharfside::platform
