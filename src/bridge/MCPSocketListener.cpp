/*
 * Serves the bridge's Unix socket from one background thread, whose epoll loop alone touches the
 * connections while it runs. start() binds the socket and launches the thread; bytes read are
 * split into lines, the first of which must be a valid hello and the later ones tool requests for
 * the handler. Replies may come from other threads: they are queued under a mutex, and an eventfd
 * wakes the loop to write them. Bounds on places, requests, frames and unsent bytes limit what
 * peers can hold. stop() raises a flag, joins the thread and only then releases descriptors and
 * path.
 */
#include "bridge/MCPSocketListener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/NDJSON.h"
#include "platform/FileCallPath.h"
#include "platform/Log.h"
#include "platform/PoolPlaces.h"
#include "platform/ReleasedAtForcedEnd.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::bridge {

namespace {

// Connection serials start at 1 and count up, so they share the epoll tag field with these two
// values without meeting them.
constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = UINT64_MAX;

void consoleLine(const std::string& line) {
    platform::writeConsoleLine(line);
}

// EINTR counts too: epoll is used level-triggered here, so data left unread is reported again at
// the next wait.
bool retryLater(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

MCPSocketListenerError MCPSocketListenerError::socketPathTooLong(const std::string& path) {
    return {Kind::socketPathTooLong, "Socket path exceeds the Unix socket path limit: " + path};
}

// kind chooses the call named in the text, with anything but creation and bind read as listen:
// listenFailed with errno 98 gives "listen() failed with errno 98".
MCPSocketListenerError MCPSocketListenerError::systemCall(Kind kind, int error) {
    const char* call = kind == Kind::socketCreationFailed ? "socket()"
                       : kind == Kind::bindFailed         ? "bind()"
                                                          : "listen()";
    return {kind, std::string(call) + " failed with errno " + std::to_string(error)};
}

// The state the thread works on. While it runs, other threads touch only the mutex, what it
// guards, the wake descriptor and the open flags; the rest belongs to the loop thread and needs no
// lock. It has to live in a shared_ptr, as replies hold weak pointers to it.
struct MCPSocketListener::Loop : std::enable_shared_from_this<Loop> {
    using Instant = std::chrono::steady_clock::time_point;

    struct Connection {
        // Not reused, unlike fd, so an event or reply meant for an ended connection cannot reach a
        // newer one.
        std::uint64_t serial = 0;
        Uuid id = Uuid::generate();
        int fd = -1;
        Instant accepted;
        // Its hello must have come by then; once its first byte came, sooner.
        Instant helloBy;
        std::optional<Instant> firstByte;
        // When its protocol last went on: the hello taken, a request line whole, an answer made.
        std::optional<Instant> progressed;
        // Since when answers wait for it unsent because it does not read them.
        std::optional<Instant> unreadSince;
        // Keeps the bytes of a line that has begun but not ended from one read to the next.
        NDJSONLineDecoder decoder;
        bool didCompleteHandshake = false;
        std::optional<MCPClientInfo> clientInfo;
        // Handed over and not answered yet; added to orphanedRequests if the connection closes
        // first.
        int pendingRequests = 0;
        // Shared with the requests handed over, which see it cleared once the connection ends.
        std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);
        // Frames in the order they were queued, the first perhaps already partly sent.
        std::string pendingWrite;
        // True while epoll watches this socket for EPOLLOUT instead of EPOLLIN, which also means
        // nothing is read from the peer.
        bool writeArmed = false;
    };

    Configuration configuration;
    RequestHandler handler;
    ClosedHandler closed;
    int listenFD = -1;
    platform::ReleasedAtForcedEnd heldListener;
    int epollFD = -1;
    int wakeFD = -1;
    std::thread thread;
    // Connections by the serial number they were registered under: their identity.
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::uint64_t nextSerial = 1;
    // Requests handed over for connections that ended since, whose replies have not come back.
    int orphanedRequests = 0;

    // What other threads hand over: replies, and the request to stop.
    std::mutex mutex;
    std::deque<std::pair<std::uint64_t, MCPToolResponse>> replies;
    // Once set, post() drops replies and the loop leaves at its next wake.
    bool stopping = false;

    // Eventfd writes add up, so several wakes before the loop reads the counter cost it a single
    // turn.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFD, &one, sizeof one);
    }

    void post(std::uint64_t serial, MCPToolResponse response) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            replies.emplace_back(serial, std::move(response));
        }
        wake();
    }

    void run() {
        epoll_event events[16];
        for (;;) {
            // Each turn sleeps until the nearer of two times, a hello falling due or the end of a
            // hold-back. With a hello due in 800 ms and a hold-back ending in 2500 ms it waits
            // 800; a hold-back already over gives 0.
            int wait = closeLateHellos();
            if (heldBackUntil) {
                const auto until = std::chrono::ceil<std::chrono::milliseconds>(
                                       *heldBackUntil - std::chrono::steady_clock::now())
                                       .count();
                // Without a pending hello wait is -1, so the hold-back alone sets the sleep, at
                // most a minute. The real time is compared again after waking, so a sleep cut
                // short changes nothing.
                wait = static_cast<int>(std::clamp<long long>(until, 0, wait < 0 ? 60'000 : wait));
            }
            const int count = ::epoll_wait(epollFD, events, 16, wait);
            // After EINTR count is -1: the loop over the events runs zero times and the deadlines
            // are looked at again.
            if (count < 0 && errno != EINTR) return;
            // While held back the listener is out of epoll, so the clock, not an event, brings the
            // newcomers in.
            if (heldBackUntil && std::chrono::steady_clock::now() >= *heldBackUntil) {
                resumeAccepting();
                acceptPendingConnections();
            }
            for (int i = 0; i < count; ++i) {
                // Looked up by tag for each event, since an earlier one of the same batch may have
                // closed the connection a later one names.
                const std::uint64_t tag = events[i].data.u64;
                if (tag == kWakeTag) {
                    if (!drainHandOvers()) return;
                } else if (tag == kListenTag) {
                    acceptPendingConnections();
                } else if (Connection* connection = find(tag)) {
                    if (events[i].events & EPOLLOUT) flushPendingWrite(*connection);
                    // The flush may have closed the connection, so it is looked up again; reading
                    // waits until everything queued has been sent.
                    if ((connection = find(tag)) && !connection->writeArmed &&
                        (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                        readAvailableData(*connection);
                }
            }
        }
    }

    // False once the listener is stopping.
    bool drainHandOvers() {
        // The counter is cleared before the queue is taken: a reply posted after the swap raises
        // it again and so gets a turn of its own.
        std::uint64_t counter = 0;
        [[maybe_unused]] auto read = ::read(wakeFD, &counter, sizeof counter);
        std::deque<std::pair<std::uint64_t, MCPToolResponse>> ready;
        {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            // Swapping keeps the lock short. Sending happens after its release, so post() does not
            // wait for socket writes.
            ready.swap(replies);
        }
        for (auto& [serial, response] : ready) {
            Connection* connection = find(serial);
            // The connection ended first; closing it counted its requests as orphaned, and this
            // one comes off again here. The counts balance only if each reply is called exactly
            // once.
            if (!connection) {
                // Newcomers held back for the work of ended connections come in once it is done.
                if (--orphanedRequests < kMaxOrphanedRequests && heldBackUntil)
                    heldBackUntil = std::chrono::steady_clock::now();
                continue;
            }
            --connection->pendingRequests;
            connection->progressed = std::chrono::steady_clock::now();
            sendResponse(*connection, response);
        }
        return true;
    }

    // Whether newcomers wait in the socket's queue, and until when at the latest.
    std::optional<Instant> heldBackUntil;

    // Newcomers wait while every place is under way; asked again at a place's freeing or its time.
    void holdBack(Instant until) {
        // Level-triggered epoll would report the waiting newcomer on every turn and keep the loop
        // spinning, so the listener is taken out. Later calls find it already out and only move
        // the time.
        if (!heldBackUntil) ::epoll_ctl(epollFD, EPOLL_CTL_DEL, listenFD, nullptr);
        heldBackUntil = until;
    }

    void resumeAccepting() {
        if (!heldBackUntil) return;
        heldBackUntil.reset();
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenTag;
        ::epoll_ctl(epollFD, EPOLL_CTL_ADD, listenFD, &event);
    }

    // Closes the connections whose hello is late; the milliseconds until the next one is due (-1 for
    // none), for the wait.
    int closeLateHellos() {
        const Instant now = std::chrono::steady_clock::now();
        std::optional<Instant> next;
        for (auto it = connections.begin(); it != connections.end();) {
            // The iterator moves on first, since closeConnection erases the element it would
            // otherwise stand on.
            Connection& connection = *(it++)->second;
            if (connection.didCompleteHandshake) continue;
            if (connection.helloBy <= now)
                closeConnection(connection);
            else if (!next || connection.helloBy < *next)
                next = connection.helloBy;
        }
        if (!next) return -1;
        // Rounded up so that the loop does not wake just before the deadline: 0.4 ms left waits 1
        // ms, where rounding down would give 0 and turn idly.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
        return static_cast<int>(std::min<long long>(wait, 60'000));
    }

    // What the pools' one rule weighs of each connection: its hello and each request line whole, each
    // answer made are its steps; a line begun and left is a step unfinished; a request handed over
    // and not answered is under way; answers it does not read count against it.
    platform::PlaceFacts placeOf(const Connection& connection) const {
        platform::PlaceFacts facts;
        facts.arrived = connection.accepted;
        facts.progressed = connection.progressed;
        // Before the handshake a first byte is enough; after it, only the bytes of an unended line
        // count.
        facts.partway = connection.decoder.pendingByteCount() > 0 ||
                        (!connection.didCompleteHandshake && connection.firstByte.has_value());
        facts.owed = connection.pendingRequests > 0;
        facts.unreadSince = connection.unreadSince;
        return facts;
    }

    // Reads what the connections have sent and not been read yet, so that the choice of who gives way
    // is made on what they did, not on what was read before: a hello waiting whole is answered and
    // its connection keeps its place, a request waiting is handed over, a refused one leaves.
    void catchUp() {
        // Serials are gathered first, because reading can close connections and so erase from the
        // map being walked.
        std::vector<std::uint64_t> waiting;
        for (const auto& [serial, connection] : connections) {
            int bytes = 0;
            if (!connection->writeArmed && ::ioctl(connection->fd, FIONREAD, &bytes) == 0 && bytes > 0)
                waiting.push_back(serial);
        }
        for (const auto serial : waiting)
            if (Connection* connection = find(serial)) readAvailableData(*connection);
    }

    static std::chrono::steady_clock::duration seconds(double count) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(count));
    }

    Connection* find(std::uint64_t serial) {
        auto found = connections.find(serial);
        return found == connections.end() ? nullptr : found->second.get();
    }

    void acceptPendingConnections() {
        // The limits are asked again for each newcomer, since registering one uses up a place.
        for (;;) {
            // Asked again when the replies come back that bring the count under the bound.
            if (orphanedRequests >= kMaxOrphanedRequests) {
                holdBack(std::chrono::steady_clock::now() + std::chrono::seconds(60));
                return;
            }
            // A place gives way only to a newcomer that waits in the socket's queue.
            pollfd waiting{listenFD, POLLIN, 0};
            if (connections.size() >= kMaxConnections && ::poll(&waiting, 1, 0) != 1) return;
            if (connections.size() >= kMaxConnections) catchUp();
            if (connections.size() >= kMaxConnections) {
                // The two lists run in step, so the index in admission.leaving names the
                // connection to close. They are built after catchUp(), which may have destroyed
                // some connections.
                std::vector<Connection*> held;
                std::vector<platform::PlaceFacts> facts;
                for (auto& [serial, connection] : connections) {
                    held.push_back(connection.get());
                    facts.push_back(placeOf(*connection));
                }
                const auto admission =
                    platform::admitNewcomer(platform::PoolKind::assistantBridge, facts, kMaxConnections,
                                            std::chrono::steady_clock::now());
                if (admission.kind != platform::PoolAdmission::Kind::takePlaceOf) {
                    // The newcomer stays in the kernel's queue and is considered again at
                    // askAgainAt, or sooner when a connection closes.
                    holdBack(admission.askAgainAt);
                    return;
                }
                closeConnection(*held[admission.leaving]);
            }
            const int fd = ::accept4(listenFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            // SO_PEERCRED gives the user the peer had when it connected; a failed query is treated
            // like a foreign user.
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
                consoleLine("[MCPBridge] Rejected connection from foreign uid");
                ::close(fd);
                continue;
            }
            registerConnection(fd);
        }
    }

    void registerConnection(int fd) {
        auto connection = std::make_unique<Connection>();
        connection->serial = nextSerial++;
        connection->fd = fd;
        connection->accepted = std::chrono::steady_clock::now();
        connection->helloBy = connection->accepted + seconds(configuration.helloSeconds);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = connection->serial;
        // A connection that epoll does not watch would get no read events, so it is given up
        // before it enters the map.
        if (::epoll_ctl(epollFD, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            return;
        }
        connections.emplace(connection->serial, std::move(connection));
    }

    // Makes one read per call; what remains in the socket is reported again by epoll. The
    // connection may be gone on return.
    void readAvailableData(Connection& connection) {
        char buffer[kReadChunk];
        const ssize_t count = ::read(connection.fd, buffer, sizeof buffer);
        if (count < 0) {
            if (!retryLater(errno)) closeConnection(connection);
            return;
        }
        // Zero is the peer's end of stream. The sum is tested before feeding, so the decoder is
        // not given more than the bound allows.
        if (count == 0 ||
            connection.decoder.pendingByteCount() + static_cast<std::size_t>(count) > kMaxUnterminatedBytes) {
            closeConnection(connection);
            return;
        }
        // The first byte can only bring the deadline forward. With 10 s for a hello and 2 s for
        // its line, a byte at 3 s moves the deadline to 5 s, while one at 9 s leaves it at 10 s.
        if (!connection.firstByte) {
            connection.firstByte = std::chrono::steady_clock::now();
            connection.helloBy =
                std::min(connection.helloBy, *connection.firstByte + seconds(configuration.helloLineSeconds));
        }
        // Copied out because handling a line may destroy the connection, and the next line must be
        // able to notice that.
        const std::uint64_t serial = connection.serial;
        for (const auto& line :
             connection.decoder.feed(std::string_view(buffer, static_cast<std::size_t>(count)))) {
            Connection* current = find(serial);
            if (!current) return;  // closed by an earlier line
            // Tested for each line, as a hello and the first request can arrive in one read.
            if (current->didCompleteHandshake)
                handleRequestLine(*current, line);
            else
                handleHandshakeLine(*current, line);
        }
    }

    void refuseHandshake(Connection& connection, MCPErrorCode code, std::string message) {
        send(connection,
             MCPHandshakeResponse{MCPErrorPayload{code, std::move(message), std::nullopt}}.toJson(),
             "MCPHandshakeResponse");
        closeConnection(connection);
    }

    // Checks go from shape to version to token, so a peer of another version hears about that
    // before its token is judged. Any refusal ends the connection, and only passing all three lets
    // later lines count as requests.
    void handleHandshakeLine(Connection& connection, const std::string& line) {
        MCPHandshakeRequest request;
        try {
            request = NDJSONCodec::decodeFrame<MCPHandshakeRequest>(line);
        } catch (const std::exception&) {
            refuseHandshake(connection, MCPErrorCode::malformedRequest,
                            "The first frame must be a hello handshake envelope.");
            return;
        }
        const auto& hello = request.hello;
        if (hello.protocolVersion != MCPProtocolVersion) {
            refuseHandshake(
                connection, MCPErrorCode::versionMismatch,
                "Wharfside " + configuration.appVersion + " speaks bridge protocol " +
                    std::to_string(MCPProtocolVersion) + ", but the AI extension sent protocol " +
                    std::to_string(hello.protocolVersion) +
                    ". Update Wharfside to the latest version, or reinstall the AI extension so both "
                    "sides match.");
            return;
        }
        if (!constantTimeEquals(hello.token, configuration.expectedToken)) {
            refuseHandshake(
                connection, MCPErrorCode::unauthorized,
                "The connection token is not valid for this Wharfside session. Restart the AI extension "
                "so it re-reads the current token.");
            return;
        }
        // Set before the answer goes out: if sending closes the connection, closeConnection still
        // announces its end.
        connection.didCompleteHandshake = true;
        connection.progressed = std::chrono::steady_clock::now();
        connection.clientInfo = hello.clientInfo;
        send(connection,
             MCPHandshakeResponse{MCPHandshakeOK{MCPProtocolVersion, configuration.appVersion}}.toJson(),
             "MCPHandshakeResponse");
    }

    void handleRequestLine(Connection& connection, const std::string& line) {
        // Even a line that turns out malformed counts as progress.
        connection.progressed = std::chrono::steady_clock::now();
        MCPToolRequest request;
        try {
            request = NDJSONCodec::decodeFrame<MCPToolRequest>(line);
        } catch (const std::exception&) {
            // No id could be read, so the answer carries an empty one. Unlike a bad hello, a bad
            // request is not in itself a reason to close.
            send(connection,
                 MCPToolResponse::failure(
                     "", {MCPErrorCode::malformedRequest,
                          "The request frame is not a valid {id, tool, args} envelope.", std::nullopt})
                     .toJson(),
                 "MCPToolResponse");
            return;
        }
        // The client has as many calls under way as it may. Those already handed over are not
        // recalled; closing counts them as orphaned.
        if (connection.pendingRequests >= kMaxPendingRequests) {
            closeConnection(connection);
            return;
        }
        // Counted before the handler runs, because it may reply at once. Such a reply is only
        // queued here and sent when the loop drains the queue.
        ++connection.pendingRequests;
        // The weak pointer lets a reply outlive the listener: once the loop is gone, calling it
        // does nothing.
        Reply reply = [weak = weak_from_this(), serial = connection.serial](MCPToolResponse response) {
            if (auto loop = weak.lock()) loop->post(serial, std::move(response));
        };
        handler(std::move(request), RequestContext{connection.id, connection.clientInfo, connection.open},
                std::move(reply));
    }

    // A result too large for one frame would cost the connection and leave the client unsure
    // whether the call ran: it is answered with an error naming the limit instead.
    void sendResponse(Connection& connection, const MCPToolResponse& response) {
        std::string frame;
        try {
            frame = NDJSONCodec::encodeFrame(response.toJson());
        } catch (const std::exception&) {
            consoleLine("[MCPBridge] Dropping unencodable response frame (MCPToolResponse)");
            return;
        }
        // Tested ahead of queueFrame, which would close the connection over the same size. The
        // count includes the framing, since the encoded frame is what is measured.
        if (frame.size() > kMaxFrameBytes) {
            const double size = static_cast<double>(frame.size());
            send(connection,
                 MCPToolResponse::failure(
                     response.id,
                     {MCPErrorCode::internalError,
                      "The answer is " + std::to_string(frame.size()) +
                          " bytes, more than the bridge's limit of " + std::to_string(kMaxFrameBytes) +
                          " bytes (1 MiB) per answer, so it was not sent. The call itself ran; ask for "
                          "less at a time.",
                      JSONValue::object(
                          {{"limitBytes", JSONValue::number(static_cast<double>(kMaxFrameBytes))},
                           {"answerBytes", JSONValue::number(size)}})})
                     .toJson(),
                 "MCPToolResponse");
            return;
        }
        queueFrame(connection, std::move(frame));
    }

    void send(Connection& connection, const Json& message, const char* typeName) {
        std::string frame;
        try {
            frame = NDJSONCodec::encodeFrame(message);
        } catch (const std::exception&) {
            consoleLine(std::string("[MCPBridge] Dropping unencodable response frame (") + typeName + ")");
            return;
        }
        queueFrame(connection, std::move(frame));
    }

    void queueFrame(Connection& connection, std::string frame) {
        // Closes instead of queueing without limit; the second test adds the new frame to what
        // still waits unsent.
        if (frame.size() > kMaxFrameBytes ||
            connection.pendingWrite.size() + frame.size() > kMaxQueuedWriteBytes) {
            closeConnection(connection);
            return;
        }
        // Appended behind what is unsent, so no frame is written into the middle of another.
        connection.pendingWrite += frame;
        flushPendingWrite(connection);
    }

    // Ends in one of three ways: everything sent and reading resumed, a rest kept with EPOLLOUT
    // watched, or the connection closed.
    void flushPendingWrite(Connection& connection) {
        while (!connection.pendingWrite.empty()) {
            const ssize_t written = ::send(connection.fd, connection.pendingWrite.data(),
                                           connection.pendingWrite.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) {
                // A short write is normal: if 600 of 1000 bytes are taken, the last 400 stay and
                // are tried at once.
                connection.pendingWrite.erase(0, static_cast<std::size_t>(written));
                continue;
            }
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Kept from the first blocked write, so partial progress does not restart the
                // time; only an emptied queue clears it.
                if (!connection.unreadSince) connection.unreadSince = std::chrono::steady_clock::now();
                watchWritable(connection, true);
                return;
            }
            closeConnection(connection);
            return;
        }
        connection.unreadSince.reset();
        watchWritable(connection, false);
    }

    // While answers wait for a client that does not read them, nothing more is read from it: what it
    // asks meanwhile waits in its own socket, and costs the program nothing.
    void watchWritable(Connection& connection, bool watch) {
        // Every complete flush comes through here, so the usual case of no change is spared a
        // system call.
        if (connection.writeArmed == watch) return;
        epoll_event event{};
        event.events = watch ? EPOLLOUT : EPOLLIN;
        event.data.u64 = connection.serial;
        ::epoll_ctl(epollFD, EPOLL_CTL_MOD, connection.fd, &event);
        connection.writeArmed = watch;
    }

    void closeConnection(Connection& connection) {
        auto found = connections.find(connection.serial);
        if (found == connections.end()) return;
        ::epoll_ctl(epollFD, EPOLL_CTL_DEL, connection.fd, nullptr);
        ::close(connection.fd);
        // Requests still running can see the end before the closed handler is told of it.
        connection.open->store(false);
        // With 3 requests unanswered the count rises by 3, and each of their late replies takes 1
        // off in drainHandOvers().
        orphanedRequests += connection.pendingRequests;
        // Worked out while the connection still exists. A peer that did not finish its hello is
        // not announced, since no request of its own was handed over.
        const bool announce = connection.didCompleteHandshake && closed;
        const Uuid id = connection.id;
        connections.erase(found);  // the reference dies here
        // A newcomer held back takes the place at the next turn of the loop.
        if (heldBackUntil) heldBackUntil = std::chrono::steady_clock::now();
        // Runs on the loop thread and comes last, when the map and the counts are already settled.
        if (announce) closed(id);
    }

    // After the thread ended: nothing runs on this state any more.
    void tearDown() {
        // Withdrawn before the descriptor closes, since its number may then be given to another
        // file.
        heldListener.forget();
        for (auto& [serial, connection] : connections) {
            ::close(connection->fd);
            connection->open->store(false);
        }
        connections.clear();
        // start() also comes here when its set-up failed half way, so a descriptor may still be
        // -1.
        if (listenFD >= 0) ::close(listenFD);
        listenFD = -1;
        if (epollFD >= 0) ::close(epollFD);
        epollFD = -1;
        if (wakeFD >= 0) ::close(wakeFD);
        wakeFD = -1;
        ::unlink(platform::fileCallPath(configuration.socketPath));
    }
};

MCPSocketListener::MCPSocketListener(Configuration configuration, RequestHandler handler,
                                     ClosedHandler closed)
    : configuration_(std::move(configuration)), handler_(std::move(handler)), closed_(std::move(closed)) {}

MCPSocketListener::~MCPSocketListener() {
    stop();
}

// Call it only while no loop runs. It throws MCPSocketListenerError when a step of the set-up
// fails, and loop_ is assigned only at the end, so after such a failure stop() has nothing to do.
void MCPSocketListener::start() {
    const std::string& path = configuration_.socketPath;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw MCPSocketListenerError::systemCall(MCPSocketListenerError::Kind::socketCreationFailed, errno);
    ::unlink(platform::fileCallPath(path));  // a stale socket of an earlier run
    // A path longer than an address holds is bound through its folder's descriptor; only a name
    // that does not fit even so is refused.
    if (platform::bindUnixSocket(fd, path) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == ENAMETOOLONG) throw MCPSocketListenerError::socketPathTooLong(path);
        throw MCPSocketListenerError::systemCall(MCPSocketListenerError::Kind::bindFailed, error);
    }
    ::chmod(platform::fileCallPath(path), 0600);
    // The file mode is set ahead of this call, since no peer can connect before listen().
    if (::listen(fd, kBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(platform::fileCallPath(path));
        throw MCPSocketListenerError::systemCall(MCPSocketListenerError::Kind::listenFailed, error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    auto loop = std::make_shared<Loop>();
    loop->configuration = configuration_;
    loop->handler = handler_;
    loop->closed = closed_;
    // From here the loop holds fd, so the failure below goes through tearDown() instead of closing
    // it by hand.
    loop->listenFD = fd;
    loop->heldListener = platform::ReleasedAtForcedEnd::listener("the assistants' bridge socket", fd, path);
    loop->epollFD = ::epoll_create1(EPOLL_CLOEXEC);
    loop->wakeFD = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listenEvent{};
    listenEvent.events = EPOLLIN;
    listenEvent.data.u64 = kListenTag;
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = kWakeTag;
    // Both descriptors are checked together; the error is reported under the listen kind, with
    // errno saved before the clean-up can change it.
    if (loop->epollFD < 0 || loop->wakeFD < 0 ||
        ::epoll_ctl(loop->epollFD, EPOLL_CTL_ADD, fd, &listenEvent) != 0 ||
        ::epoll_ctl(loop->epollFD, EPOLL_CTL_ADD, loop->wakeFD, &wakeEvent) != 0) {
        const int error = errno;
        loop->tearDown();
        throw MCPSocketListenerError::systemCall(MCPSocketListenerError::Kind::listenFailed, error);
    }
    // The fields above are filled before the thread exists, so it reads them without a lock. The
    // raw pointer holds because stop() joins the thread before it releases loop_.
    loop->thread = std::thread([raw = loop.get()] { raw->run(); });
    loop_ = std::move(loop);
}

// Must not be called from the handlers: they run on the loop thread, which cannot join itself.
// Without a running loop it does nothing. Connections still open are closed without a call to the
// closed handler.
void MCPSocketListener::stop() {
    if (!loop_) return;
    {
        std::lock_guard lock(loop_->mutex);
        loop_->stopping = true;
    }
    // With no deadline pending the thread sleeps without a timeout, so the flag alone would not be
    // noticed and join() could wait forever.
    loop_->wake();
    loop_->thread.join();
    loop_->tearDown();
    loop_.reset();
}

// Goes through every byte and gathers the differences, so the loop does not stop at the first one;
// only unequal lengths return early. For "abc" and "abd", 'c' ^ 'd' leaves 7 in difference, and
// the result is false.
bool MCPSocketListener::constantTimeEquals(std::string_view lhs, std::string_view rhs) {
    if (lhs.size() != rhs.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < lhs.size(); ++i)
        difference |= static_cast<unsigned char>(lhs[i]) ^ static_cast<unsigned char>(rhs[i]);
    return difference == 0;
}

}  // namespace wharfside::bridge
