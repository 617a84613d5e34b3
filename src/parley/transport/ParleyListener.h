#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "parley/pairing/PairingCredential.h"
#include "parley/transport/ParleyConnection.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The connections a listener accepted that its owner has not taken yet: at most 8, in arrival order.
// A newcomer beyond that is refused and the waiting ones stay, unless the queue holds newcomers back:
// then the listener takes no connection from the system while 8 wait, and the system keeps them in
// the listening socket's queue, in the order they came, until the owner takes one. So a flood of
// connections makes a consumer wait its turn but never refuses it. Safe from any thread.
class AcceptedConnections {
  public:
    static constexpr std::size_t kCapacity = 8;

    enum class Crowding { refuseNewcomer, holdBack };
    explicit AcceptedConnections(Crowding crowding = Crowding::refuseNewcomer) : crowding_(crowding) {}

    // The oldest waiting connection, waiting for one; nothing once the queue has ended and is empty.
    // A stop requested through `cancellation` fails the wait with CancellationError.
    std::optional<ParleyConnection> next(std::stop_token cancellation = {});
    // Queues the connection; false (the connection untouched) when 8 wait or the queue has ended.
    bool offer(ParleyConnection& connection);
    // No connection is queued after this; those waiting are still handed out.
    void end();
    bool ended() const;
    std::size_t waiting() const;

    // Whether the listener must leave newcomers in the system's queue now.
    bool holdsBack() const;
    // Called on the taking thread whenever a connection is taken from a full queue.
    void onRoom(std::function<void()> room);

  private:
    const Crowding crowding_;
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    std::deque<ParleyConnection> connections_;
    std::function<void()> room_;
    bool ended_ = false;
};

// Hands each connection of `incoming` to `take`, in arrival order, on a detached thread of its own,
// until the queue ends or `stop` is requested.
void acceptOnThread(std::shared_ptr<AcceptedConnections> incoming, std::stop_token stop,
                    std::function<void(ParleyConnection)> take);

// The provider's door for one pairing: a TLS listener on 127.0.0.1 at a port the system chooses,
// presenting the pairing's server identity and admitting only its client identity. It hands each
// accepted connection, not started, to its owner through the queue that start returns. Its state
// lives on the Parley I/O thread; start and stop block their caller until it has acted.
class ParleyListener {
  public:
    static constexpr double kReadySeconds = 10;

    struct Started {
        std::uint16_t port = 0;
        std::shared_ptr<AcceptedConnections> incoming;
    };

    // How the system hands over connections: as they come, or only once they have spoken (or stayed
    // silent for a second), so that silent ones take no place among the accepted while the system
    // keeps many of them.
    enum class Admission { asTheyCome, onceSpoken };

    // `clock` dates the certificates of its handshakes and must outlive the listener; `crowding` is how
    // its queue of accepted connections treats a newcomer when full (holding it back, the system keeps
    // a thousand).
    explicit ParleyListener(
        const platform::Clock& clock = platform::Clock::system(),
        AcceptedConnections::Crowding crowding = AcceptedConnections::Crowding::refuseNewcomer,
        Admission admission = Admission::asTheyCome);
    // Stops.
    ~ParleyListener();
    ParleyListener(const ParleyListener&) = delete;
    ParleyListener& operator=(const ParleyListener&) = delete;

    // Listens and returns once ready (within 10 s, else timedOut). busy while a listener runs (it is
    // untouched); the failures of the loopback TLS parameters; unavailable when the socket cannot
    // listen or a stop came first; disconnected when a stop or another start replaced it meanwhile.
    Started start(const PairingCredential& credential, std::stop_token cancellation = {});
    // Stops listening and ends the queue (its waiting connections are still handed out). Safe at any
    // time.
    void stop();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace wharfside::parley
