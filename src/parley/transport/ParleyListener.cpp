/*
 * Accepts loopback connections on the I/O thread and passes them to their owner through a bounded
 * queue with its own lock. A start opens the listening socket on that thread, then waits on the
 * caller's for a posted ready step to deliver the port. After that, socket events drive the accept
 * loop, and taking from a full queue posts a resume in case accepting was paused. Stops and
 * failures share one shutdown that closes the socket, fails a waiting start and ends the queue.
 */
#include "parley/transport/ParleyListener.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/MCPHostError.h"
#include "parley/core/Deadline.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/LoopbackTLS.h"
#include "parley/transport/Completion.h"
#include "parley/transport/LoopbackSocket.h"
#include "parley/transport/ParleyIOThread.h"
#include "platform/ReleasedAtForcedEnd.h"

namespace wharfside::parley {

std::optional<ParleyConnection> AcceptedConnections::next(std::stop_token cancellation) {
    std::function<void()> room;
    std::optional<ParleyConnection> connection;
    {
        std::unique_lock guard(lock_);
        // The wait gives the condition's value even after a stop, so a connection already waiting
        // is still handed out; CancellationError comes only when the queue is empty and has not
        // ended.
        if (!changed_.wait(guard, cancellation, [this] { return !connections_.empty() || ended_; }))
            throw CancellationError();
        if (connections_.empty()) return std::nullopt;
        // Judged before the pop: taking one of 8 calls room, taking one of 7 does not. The
        // callback is copied here and called after the lock is released, so it may use the queue
        // itself.
        if (connections_.size() >= kCapacity) room = room_;
        connection = std::move(connections_.front());
        connections_.pop_front();
    }
    if (room) room();
    return connection;
}

bool AcceptedConnections::offer(ParleyConnection& connection) {
    std::lock_guard guard(lock_);
    if (ended_ || connections_.size() >= kCapacity) return false;
    connections_.push_back(std::move(connection));
    changed_.notify_all();
    return true;
}

bool AcceptedConnections::holdsBack() const {
    std::lock_guard guard(lock_);
    return crowding_ == Crowding::holdBack && connections_.size() >= kCapacity;
}

void AcceptedConnections::onRoom(std::function<void()> room) {
    std::lock_guard guard(lock_);
    room_ = std::move(room);
}

void AcceptedConnections::end() {
    std::lock_guard guard(lock_);
    ended_ = true;
    changed_.notify_all();
}

bool AcceptedConnections::ended() const {
    std::lock_guard guard(lock_);
    return ended_;
}

std::size_t AcceptedConnections::waiting() const {
    std::lock_guard guard(lock_);
    return connections_.size();
}

namespace {

// The listen queue of the socket; the accepted-connections queue is what bounds the owner's backlog.
constexpr int kBacklog = 16;
// Connections the system keeps until they speak, or until the owner has room for them.
constexpr int kKeptBacklog = 1024;

// One listening socket, from its start to its stop or failure. Touched on the I/O thread only.
struct PlatformListener : std::enable_shared_from_this<PlatformListener> {
    ParleyIOThread& io = ParleyIOThread::shared();
    int socket = -1;
    platform::ReleasedAtForcedEnd held;
    std::uint64_t id = 0;
    std::uint16_t port = 0;
    std::shared_ptr<const LoopbackTLSParameters> parameters;
    std::shared_ptr<AcceptedConnections> incoming;
    std::shared_ptr<Completion<std::uint16_t>> portChannel;

    void record(const std::string& event) const {
        TransportDiagnostics::recordIfEnabled([&] { return "listener=" + std::to_string(id) + " " + event; });
    }

    void ready() {
        // A shutdown may come between start's post and this call; the port channel has failed by
        // then.
        if (socket < 0) return;
        record("ready");
        portChannel->succeed(port);
    }

    // The system keeps the newcomers while the owner has no room; taking them again once it has.
    bool paused = false;

    void accept() {
        for (;;) {
            if (socket < 0 || paused) return;
            // Asked before accept4, because a full queue could only refuse a connection once it is
            // accepted. The socket is unwatched since epoll would otherwise report the waiting
            // newcomers on every round.
            if (incoming->holdsBack()) {
                io.unwatch(socket);
                // If the owner takes a connection between the check and this line, the resume it
                // posts still runs after accept() returns, and so finds paused set.
                paused = true;
                record("hold-back");
                return;
            }
            const int accepted = ::accept4(socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (accepted < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                    return;
                failed(TransportError::posix(errno));
                return;
            }
            setNoDelay(accepted);
            ParleyConnection connection(accepted, parameters);
            record("accept connection=" + std::to_string(connection.diagnosticID()));
            // A refused connection's socket closes when `connection` goes.
            if (!incoming->offer(connection)) record("rejected-full-or-ended");
        }
    }

    void resume() {
        // Does nothing unless paused, so a call posted before a shutdown, or when accepting was
        // never held back, has no effect.
        if (!paused || socket < 0) return;
        paused = false;
        watch();
        accept();
    }

    void watch() {
        // The I/O thread keeps this handler until unwatch; a strong pointer in it would make the
        // listener keep itself alive.
        io.watch(socket, EPOLLIN, [weak = weak_from_this()](std::uint32_t) {
            if (auto alive = weak.lock()) alive->accept();
        });
    }

    void failed(const TransportError& error) {
        record("failure=" + TransportDiagnostics::describe(error));
        shut();
    }

    // The platform listener's end: the socket closes, the queue ends, a waiting start fails.
    void cancel() {
        if (socket < 0) return;
        record("cancelled");
        shut();
    }

    // Also runs after a failed listen, with no socket to close. Once socket is -1, later ready,
    // accept, resume and cancel calls return at once.
    void shut() {
        held.forget();
        if (socket >= 0) {
            // accept() already unwatched the socket when it paused.
            if (!paused) io.unwatch(socket);
            ::close(socket);
        }
        socket = -1;
        portChannel->fail(std::make_exception_ptr(makeError(ParleyError::unavailable)));
        incoming->end();
    }
};

}  // namespace

void acceptOnThread(std::shared_ptr<AcceptedConnections> incoming, std::stop_token stop,
                    std::function<void(ParleyConnection)> take) {
    std::thread([incoming = std::move(incoming), stop = std::move(stop), take = std::move(take)] {
        for (;;) {
            std::optional<ParleyConnection> next;
            try {
                next = incoming->next(stop);
            } catch (const CancellationError&) {
                return;
            }
            if (!next) return;
            take(std::move(*next));
        }
    }).detach();
}

struct ParleyListener::State {
    ParleyIOThread& io = ParleyIOThread::shared();
    const platform::Clock& clock;
    std::shared_ptr<PlatformListener> listener;
    std::shared_ptr<AcceptedConnections> incoming;

    const AcceptedConnections::Crowding crowding;
    const Admission admission;

    State(const platform::Clock& clock, AcceptedConnections::Crowding crowding, Admission admission)
        : clock(clock), crowding(crowding), admission(admission) {}

    // Runs on the I/O thread. Letting go of the listener is what allows another start; the queue
    // lives on with an owner that holds it.
    void stop() {
        if (listener) listener->cancel();
        listener.reset();
        if (incoming) incoming->end();
        incoming.reset();
    }
};

ParleyListener::ParleyListener(const platform::Clock& clock, AcceptedConnections::Crowding crowding,
                               Admission admission)
    : state_(std::make_shared<State>(clock, crowding, admission)) {}

ParleyListener::~ParleyListener() {
    stop();
}

// Has to be called off the I/O thread: ready() is posted there and could not run while this call
// waits for the port.
ParleyListener::Started ParleyListener::start(const PairingCredential& credential,
                                              std::stop_token cancellation) {
    auto state = state_;
    auto created = state->io.run([&] {
        if (state->listener) fail(ParleyError::busy);
        auto parameters = makeLoopbackTLSParameters(credential, TLSRole::server, state->clock);
        auto listener = std::make_shared<PlatformListener>();
        listener->parameters = std::move(parameters);
        listener->id = TransportDiagnostics::nextIdentifier();
        listener->record("start");
        listener->incoming = std::make_shared<AcceptedConnections>(state->crowding);
        listener->portChannel = Completion<std::uint16_t>::make();
        // Stored before the socket is opened, so a failed listen, which fails the port channel,
        // reaches the catch below and is cleared for the next start.
        state->listener = listener;
        state->incoming = listener->incoming;
        int error = 0;
        const bool spoken = state->admission == Admission::onceSpoken;
        // Either choice leaves newcomers in the system's queue, so the backlog is 1024; only
        // refuseNewcomer with asTheyCome gets 16.
        const bool kept = spoken || state->crowding == AcceptedConnections::Crowding::holdBack;
        listener->socket = listenLoopback(kept ? kKeptBacklog : kBacklog, listener->port, error, spoken);
        if (listener->socket < 0) {
            listener->failed(TransportError::posix(error));
            return listener;
        }
        listener->held = platform::ReleasedAtForcedEnd::listener("a companion listener", listener->socket);
        // Set before the watch, so the callback is there before the queue can fill. It runs on the
        // taking thread and therefore posts; its pointer is weak because the listener owns the
        // queue that owns the callback.
        listener->incoming->onRoom([weak = std::weak_ptr(listener), &io = listener->io] {
            io.post([weak] {
                if (auto alive = weak.lock()) alive->resume();
            });
        });
        listener->watch();
        listener->io.post([weak = std::weak_ptr(listener)] {
            if (auto alive = weak.lock()) alive->ready();
        });
        return listener;
    });

    try {
        const std::uint16_t port = withTimeout(
            kReadySeconds, [&](std::stop_token stop) { return created->portChannel->await(stop, nullptr); },
            std::move(cancellation));
        // A stop may have run after the port was delivered but before this caller woke.
        const bool current = state->io.run([&] { return state->listener == created; });
        if (!current) {
            state->io.run([&] { created->cancel(); });
            fail(ParleyError::disconnected);
        }
        return {port, created->incoming};
    } catch (...) {
        state->io.run([&] {
            // Another start may own the state by now; then only this call's listener is cancelled
            // and the newer one keeps running.
            if (state->listener == created)
                state->stop();
            else
                created->cancel();
        });
        throw;
    }
}

void ParleyListener::stop() {
    auto state = state_;
    state->io.run([&] { state->stop(); });
}

}  // namespace wharfside::parley
