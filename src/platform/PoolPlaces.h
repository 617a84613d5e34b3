#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace wharfside::platform {

// Every bounded pool of connections that a process this one does not trust can fill. Each pool names
// itself when it asks for a place, so that the pools' tests find and drive every one.
enum class PoolKind {
    // The paired server's connections whose TLS handshake runs.
    parleyHandshakes,
    // The pairing door's connections whose TLS handshake runs.
    pairingHandshakes,
    // The app-message inbox's senders.
    messageInbox,
    // The assistant bridge's clients.
    assistantBridge,
};
std::span<const PoolKind> allPoolKinds();
std::string_view toRaw(PoolKind kind);

// How far the occupant of a place stands, least far first.
enum class PlaceStanding {
    // Its grace is over and it has sent nothing the protocol could take.
    silent,
    // Its grace is over and it stopped inside a step of the protocol (a hello, a frame, a line), or
    // answers wait for it unread past their deadline.
    stalled,
    // Its grace is over; done with all it sent and asking nothing now.
    idle,
    // It came, or its protocol last went on, within the grace; or it waits for an answer being made.
    underWay,
};

using PoolInstant = std::chrono::steady_clock::time_point;

// What a pool knows of one occupant. Only what the protocol itself reached counts, never bytes
// waiting unread, whose look says nothing of what they are.
struct PlaceFacts {
    // When the pool took it.
    PoolInstant arrived{};
    // When its protocol last reached a whole step: a hello the handshake could answer, a whole frame,
    // a request parsed, an answer taken.
    std::optional<PoolInstant> progressed = std::nullopt;
    // Part of its next step was taken in and the rest has not come.
    bool partway = false;
    // It asked for something the program is still working on.
    bool owed = false;
    // Since when answers wait for it that it has not read.
    std::optional<PoolInstant> unreadSince = std::nullopt;
};

// The one rule of every such pool. A newcomer has `kGraceSeconds` to show progress, and each step its
// protocol takes gives it as long again; an answer on its way to it keeps its place until it has left
// it unread for `kUnreadSeconds`, which makes the place stalled, whatever it asks meanwhile.
struct PoolRule {
    static constexpr double kGraceSeconds = 0.3;
    static constexpr double kUnreadSeconds = 1;

    static PlaceStanding standingOf(const PlaceFacts& place, PoolInstant now);
};

// What a pool does with a newcomer.
struct PoolAdmission {
    enum class Kind {
        // A place is free.
        take,
        // The occupant at `leaving` gives way: it is closed and the newcomer takes its place.
        takePlaceOf,
        // Every place is under way: the newcomer waits where it is (the system's queue of the
        // listening socket, first come first served) until a place frees or `askAgainAt`, when one may
        // give way. Nobody is refused for a flood of others.
        wait,
    };
    Kind kind = Kind::take;
    std::size_t leaving = 0;
    PoolInstant askAgainAt{};
};

// With `occupants` in a pool of `capacity`: room, else the place of the one that stands least far and,
// of those, came first; one under way never gives way. Counts, for `kind`, the places that gave way
// and the newcomers told to wait.
PoolAdmission admitNewcomer(PoolKind kind, std::span<const PlaceFacts> occupants, std::size_t capacity,
                            PoolInstant now);

// What the pools decided so far in this process, for the tests and the diagnostics.
struct PoolCounts {
    std::uint64_t gaveWay = 0;
    std::uint64_t waited = 0;
};
PoolCounts poolCounts(PoolKind kind);

// The duration of a number of seconds on the pools' clock.
std::chrono::steady_clock::duration poolSeconds(double seconds);

}  // namespace wharfside::platform
