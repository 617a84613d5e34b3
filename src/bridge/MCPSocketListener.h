#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bridge/MCPMessages.h"
#include "platform/Uuid.h"

namespace wharfside::bridge {

// Why the listener could not start.
class MCPSocketListenerError : public std::runtime_error {
  public:
    enum class Kind { socketPathTooLong, socketCreationFailed, bindFailed, listenFailed };
    static MCPSocketListenerError socketPathTooLong(const std::string& path);
    static MCPSocketListenerError systemCall(Kind kind, int error);

    Kind kind() const { return kind_; }

  private:
    MCPSocketListenerError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

// The application's end of the bridge socket. It accepts connections of this user only, requires a
// token hello first, reads request lines and hands each to the request handler with a reply
// callback. A response too large for one frame is answered with an error that names the limit, the
// connection kept. The hello line must be whole `helloLineSeconds` after its first byte and come
// within `helloSeconds`. With 32 open, a newcomer takes the place of one that does not get on, by the
// pools' one rule (admitNewcomer): past its moment, one silent, else one stopped inside its hello or
// a line, else a greeted one that asks nothing, the first come first; and whatever it asks, one that
// leaves its answers unread. One whose request is under way, or whose last step was a moment ago,
// keeps its place; while every one does, newcomers wait in the socket's queue in the order they
// came. So neither silent clients, nor ones that stop inside their hello, nor ones that ask and never
// read can keep the assistants out; a client whose idle connection gave way connects again before its
// next call. Requests of connections that ended stay counted until they are answered or dropped;
// while `kMaxOrphanedRequests` are, no newcomer is taken, so clients that ask and leave again and
// again cannot heap work on the program faster than it drops it. One thread of its own owns the socket and
// every connection; nothing there blocks.
class MCPSocketListener {
  public:
    struct Configuration {
        std::string socketPath;
        std::string expectedToken;
        // Returned by a successful hello and named in the version refusal: "v4" or "v5".
        std::string appVersion;
        // How long a connection may take to send its hello; then it is closed without a word.
        double helloSeconds = kHelloSeconds;
        // How long its hello line may take from its first byte to its end.
        double helloLineSeconds = kHelloLineSeconds;
    };

    // Who sent a request: the connection and what its client declared in the hello.
    struct RequestContext {
        Uuid connectionID;
        std::optional<MCPClientInfo> clientInfo;
        // Cleared when the connection ends; work for it that has not begun is not worth doing.
        std::shared_ptr<const std::atomic<bool>> open;

        bool connectionOpen() const { return !open || open->load(); }
    };

    // Called once, from any thread, with the request's response; also for a request dropped because
    // its connection ended. A reply to a connection or a listener that is gone is ignored.
    using Reply = std::function<void(MCPToolResponse)>;
    // Called on the listener's thread for each request; it must return at once.
    using RequestHandler = std::function<void(MCPToolRequest, RequestContext, Reply)>;
    // Called on the listener's thread when a connection that completed its hello ends (the peer
    // left, or broke a limit), with its id; not when the listener stops. It must return at once.
    using ClosedHandler = std::function<void(const Uuid& connectionID)>;

    // Fixed limits.
    static constexpr double kHelloSeconds = 5;
    static constexpr double kHelloLineSeconds = 1;
    static constexpr std::size_t kMaxSocketPathBytes = 103;
    static constexpr int kBacklog = 8;
    static constexpr std::size_t kMaxConnections = 32;
    static constexpr std::size_t kReadChunk = 4096;
    static constexpr std::size_t kMaxUnterminatedBytes = 1'048'576;
    static constexpr int kMaxPendingRequests = 64;
    static constexpr int kMaxOrphanedRequests = kMaxPendingRequests * static_cast<int>(kMaxConnections);
    static constexpr std::size_t kMaxFrameBytes = 1'048'576;
    static constexpr std::size_t kMaxQueuedWriteBytes = 2'097'152;

    MCPSocketListener(Configuration configuration, RequestHandler handler, ClosedHandler closed = {});
    // Stops a listener still running.
    ~MCPSocketListener();
    MCPSocketListener(const MCPSocketListener&) = delete;
    MCPSocketListener& operator=(const MCPSocketListener&) = delete;

    // Creates, binds (0600) and listens on the socket, replacing a stale file, and starts the
    // listener's thread. Throws MCPSocketListenerError.
    void start();
    // Closes every connection and the socket, removes the socket file and returns when the
    // listener's thread has ended. Queued output is discarded.
    void stop();

    // Compares the bytes of two texts in a time that depends only on their lengths.
    static bool constantTimeEquals(std::string_view lhs, std::string_view rhs);

  private:
    struct Loop;
    Configuration configuration_;
    RequestHandler handler_;
    ClosedHandler closed_;
    std::shared_ptr<Loop> loop_;
};

}  // namespace wharfside::bridge
