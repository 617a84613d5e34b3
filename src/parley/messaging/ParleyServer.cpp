/*
 * Serves one pairing: it accepts connections, lets each one shake hands in a bounded pending pool,
 * then promotes it to a peer with a reader and a writer thread. The reader passes requests to
 * Core, which answers negotiations at once and sends calls to the shared handler pool; replies and
 * published events go through the peer's bounded queue to its writer. One lock guards all tables,
 * and methods ending in Locked need it held. What must not run under it is collected in a
 * Teardown. Threads and handlers hold Core weakly, so they do not keep a destroyed server alive
 * while they wait.
 */
#include "parley/messaging/ParleyServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include "parley/core/BoundedChannel.h"
#include "parley/core/HandlerCapacity.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/messaging/HandlerPool.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/schema/ContractRequirement.h"
#include "parley/transport/ParleyConnection.h"
#include "parley/transport/ParleyListener.h"
#include "platform/PoolPlaces.h"

namespace wharfside::parley {

namespace {

// What the reader, the writer and the server share of one peer's connection.
struct PeerLink {
    // Owned jointly by the table entry and the threads that serve the connection, so it outlives
    // its removal from the tables until those threads have ended.
    PeerLink(ParleyConnection accepted, std::uint64_t admission)
        : connection(std::move(accepted)), admission(admission) {}
    ParleyConnection connection;
    // Its place in the order of arrival, oldest first.
    const std::uint64_t admission;
    // Handed to the connection when its handshake's progress is asked for, to judge which pending
    // connection may have to leave.
    const std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    // Filled under the server's lock and emptied by the writer thread. Being bounded, it keeps a
    // peer that reads slowly from piling up messages without end.
    BoundedChannel<ParleyMessage> output{ParleyServer::kMaximumQueuedMessages};
    // Separate sources for the two threads: this one interrupts the handshake and every receive,
    // the other one the wait for output and a send in progress.
    std::stop_source reader;
    std::stop_source writer;
};

// What a change of state leaves to do once the server's lock is released: stopping calls runs the
// handlers' own stop callbacks, and closing waits for the I/O thread.
struct Teardown {
    std::vector<std::shared_ptr<PeerLink>> links;
    std::vector<std::stop_source> calls;
    std::vector<ParleyConnection> closing;

    // Copying is ruled out because each copy would carry out the work again when destroyed.
    Teardown() = default;
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
    // The work happens on destruction, so a Teardown must be declared before the lock's guard:
    // locals die in reverse order, the guard first and this one after it. Declared the other way
    // round, handlers' stop callbacks would run with the lock held.
    ~Teardown() {
        for (auto& call : calls) call.request_stop();
        for (auto& link : links) link->connection.close();
        for (auto& connection : closing) connection.close();
    }
};

// The pointer leads into the contract passed in and is valid only as long as that contract. Null
// when the id is not declared.
const ContractSchema::Action* declaredAction(const ContractSchema& contract, std::string_view id) {
    for (const auto& action : contract.actions)
        if (action.id == id) return &action;
    return nullptr;
}

const ContractSchema::Event* declaredEvent(const ContractSchema& contract, std::string_view id) {
    for (const auto& event : contract.events)
        if (event.id == id) return &event;
    return nullptr;
}

}  // namespace

struct ParleyServer::Core : std::enable_shared_from_this<ParleyServer::Core> {
    // State of one connection after its handshake. An entry may be erased by any send that fails,
    // so a reference to it must not be used after sendLocked() or disconnectLocked().
    struct Peer {
        std::shared_ptr<PeerLink> link;
        std::optional<ContractRequirement> negotiated;
        bool subscribed = false;
        // True while the subscription action's handler runs. Events published in that time go to
        // stagedEvents, because the peer does not yet have the response that tells it that it is
        // subscribed.
        bool subscribing = false;
        std::vector<ParleyMessage> stagedEvents;
        int callCount = 0;
        // The calls it may still make at once under the request rate, as of `counted`.
        double allowance = 0;
        double counted = 0;
    };
    // Names its peer by id and not by pointer, because a call may outlast the peer it was made
    // for.
    struct Call {
        Uuid peerID;
        std::stop_source stop;
    };

    Core(PairingRecord record, std::map<std::string, std::string> actions,
         std::optional<ContractSchema> contract, std::optional<std::string> subscriptionAction,
         Handler handler, double idleTimeout, double handlerTimeout, std::shared_ptr<TimerSource> timers,
         const platform::Clock& clock, std::optional<RequestRate> rate)
        : contract(contract ? std::make_shared<const ContractSchema>(std::move(*contract)) : nullptr),
          record(std::move(record)),
          actions(std::move(actions)),
          subscriptionAction(std::move(subscriptionAction)),
          handler(std::move(handler)),
          idleTimeout(idleTimeout),
          handlerTimeout(handlerTimeout),
          timers(std::move(timers)),
          clock(clock),
          rate(rate),
          // While the handshakes' pool has no place, newcomers wait their turn in the system's queue.
          listener(clock, AcceptedConnections::Crowding::holdBack) {}

    // Shared so that a call in the handler pool can still validate its result after Core is gone.
    // Null when the server has no contract, in which case calls are checked against the actions
    // table and the record's scopes only.
    const std::shared_ptr<const ContractSchema> contract;
    const PairingRecord record;
    const std::map<std::string, std::string> actions;
    const std::optional<std::string> subscriptionAction;
    const Handler handler;
    const double idleTimeout;
    const double handlerTimeout;
    const std::shared_ptr<TimerSource> timers;
    const platform::Clock& clock;
    const std::optional<RequestRate> rate;
    ParleyListener listener;

    mutable std::mutex lock;
    // Told when a pending place frees or the server stops serving.
    std::condition_variable_any placesChanged;
    // Ends the accepting thread's work, including a wait for a pending place in accept().
    std::stop_source accepting;
    // Connections whose handshake runs, by the id they keep as peers.
    using PendingMap = std::map<Uuid, std::shared_ptr<PeerLink>>;
    PendingMap pending;
    std::uint64_t admissions = 0;
    std::map<Uuid, Peer> peers;
    // An entry stays until its handler has returned, even when its peer is long gone, so the limit
    // on calls counts handlers that still occupy the pool.
    std::map<Uuid, Call> calls;
    bool active = false;
    // Never reset, so a server starts at most once. The flag for stopping is likewise final: it
    // makes a start that is still opening its listener give up.
    bool started = false;
    bool stopped = false;

    // Runs before started is set, so a refused configuration does not use up the one start.
    void checkConfiguration() const {
        checkTimeLimit(idleTimeout);
        checkTimeLimit(handlerTimeout);
        record.validate();
        if (!contract) return;
        contract->validate();
        // With a contract, the actions table must be the same set of ids and scopes: a missing
        // action, an extra one or a different scope is invalidMessage. The subscription action
        // must be one of them.
        std::map<std::string, std::string> declared;
        for (const auto& action : contract->actions) declared.emplace(action.id, action.scope);
        if (declared != actions) fail(ParleyError::invalidMessage);
        if (subscriptionAction && !actions.contains(*subscriptionAction)) fail(ParleyError::invalidMessage);
    }

    std::uint16_t start() {
        {
            std::lock_guard guard(lock);
            if (started) fail(ParleyError::busy);
            checkConfiguration();
            started = true;
        }
        // The listener is opened without the lock, so stop() can come in between. The flag is
        // therefore read again below, and a listener opened too late is stopped and reported as
        // disconnected.
        const auto listening = listener.start(record.credential);
        {
            std::lock_guard guard(lock);
            if (!stopped) {
                active = true;
                startAccepting(listening.incoming);
                return listening.port;
            }
        }
        listener.stop();
        fail(ParleyError::disconnected);
    }

    void startAccepting(std::shared_ptr<AcceptedConnections> incoming) {
        acceptOnThread(std::move(incoming), accepting.get_token(),
                       [weak = weak_from_this()](ParleyConnection connection) {
                           if (auto core = weak.lock()) core->accept(std::move(connection));
                       });
    }

    void stop() {
        {
            // The inner block makes the order: the guard is released, then the teardown stops
            // calls and closes links, and only then is the listener stopped.
            Teardown teardown;
            std::lock_guard guard(lock);
            active = false;
            stopped = true;
            accepting.request_stop();
            placesChanged.notify_all();
            // Takes in calls whose peer has already left. Those of present peers are collected a
            // second time by disconnectLocked(), which does no harm since a repeated stop request
            // has no effect.
            for (auto& [id, call] : calls) teardown.calls.push_back(call.stop);
            // The ids are copied first because disconnectLocked() erases from the very maps that
            // are walked here.
            std::vector<Uuid> present;
            for (const auto& [id, peer] : peers) present.push_back(id);
            for (const auto& [id, link] : pending) present.push_back(id);
            for (const auto& id : present) disconnectLocked(id, teardown);
        }
        listener.stop();
    }

    // The destruction of the server: everything running is told to end; nothing is closed here.
    void abandon() {
        // The reader and writer threads are detached and own their links, so they could go on
        // without Core. Ending the output and requesting the stops is what makes them leave their
        // waits.
        std::lock_guard guard(lock);
        accepting.request_stop();
        for (auto& [id, peer] : peers) {
            peer.link->output.finish(nullptr, true);
            peer.link->reader.request_stop();
            peer.link->writer.request_stop();
        }
        for (auto& [id, link] : pending) link->reader.request_stop();
        for (auto& [id, call] : calls) call.stop.request_stop();
    }

    void recordRejectLocked(const ParleyConnection& connection) const {
        TransportDiagnostics::recordIfEnabled([&] {
            return "connection=" + std::to_string(connection.diagnosticID()) +
                   " server-reject active=" + (active ? "true" : "false") +
                   " peers=" + std::to_string(peers.size());
        });
    }

    // A full house of peers (who hold the credential) or a server that does not serve takes no one.
    bool admitsLocked() const { return active && peers.size() < kMaximumPeers; }

    // The connection waits for its handshake, its reader doing it.
    void admitPendingLocked(ParleyConnection& connection) {
        // The connection is taken by reference and moved from only here, so a caller that finds no
        // place still has it to try again or to close. The id made now stays the same when the
        // connection becomes a peer.
        const Uuid id = Uuid::generate();
        auto link = std::make_shared<PeerLink>(std::move(connection), admissions++);
        pending.emplace(id, link);
        startReader(id, std::move(link));
    }

    // A full pool of handshakes takes a newcomer in the place of one that does not get on, by the
    // pools' one rule; while every one does, the newcomer waits here and the others behind it in the
    // listener's queue and the system's, in the order they came.
    void accept(ParleyConnection connection) {
        // Kept across the rounds of the loop so that a newcomer's wait is recorded once, however
        // often it asks again.
        bool told = false;
        for (;;) {
            std::vector<std::pair<Uuid, std::shared_ptr<PeerLink>>> crowd;
            {
                std::lock_guard guard(lock);
                if (!admitsLocked()) {
                    recordRejectLocked(connection);
                    break;
                }
                if (pending.size() < kMaximumPendingHandshakes) {
                    admitPendingLocked(connection);
                    return;
                }
                // The ids are copied because the map may change as soon as the lock is released;
                // the link pointers keep the connections usable for the questions below.
                for (const auto& [id, link] : pending) crowd.emplace_back(Uuid(id), link);
            }
            // How far the handshakes have come is asked of the I/O thread, outside the lock.
            std::vector<platform::PlaceFacts> facts;
            // The facts are in the order of the crowd, so the index in the admission's answer can
            // be used on the crowd directly.
            for (const auto& [id, link] : crowd)
                facts.push_back(link->connection.handshakePlace(link->arrived));
            const auto admission =
                platform::admitNewcomer(platform::PoolKind::parleyHandshakes, facts,
                                        kMaximumPendingHandshakes, std::chrono::steady_clock::now());
            // The lock was free while the decision was made, so it rests on old facts. If the
            // server no longer admits or a place has freed, the loop starts over and its top
            // handles both cases; a connection chosen to leave must also still be pending.
            Teardown teardown;
            std::unique_lock guard(lock);
            if (!admitsLocked() || pending.size() < kMaximumPendingHandshakes) continue;
            if (admission.kind == platform::PoolAdmission::Kind::takePlaceOf &&
                pending.contains(crowd[admission.leaving].first)) {
                evictPendingLocked(crowd[admission.leaving].first, teardown);
                admitPendingLocked(connection);
                return;
            }
            // The chosen connection left by itself before it could be evicted, so the pool is
            // looked at afresh.
            if (admission.kind != platform::PoolAdmission::Kind::wait) continue;
            if (!std::exchange(told, true)) recordWaitLocked(connection);
            const auto size = pending.size();
            // Wakes when a place frees, when the server stops admitting, at the time the admission
            // rule named or on a stop request. Only the stop request ends the loop here; after a
            // mere time-out the handshakes are judged again, since one may have stalled by then.
            if (!placesChanged.wait_until(guard, accepting.get_token(), admission.askAgainAt,
                                          [&] { return !admitsLocked() || pending.size() < size; }) &&
                accepting.get_token().stop_requested())
                break;
        }
        // Reached when the newcomer is refused or accepting has ended. The guards of the loop's
        // body are gone, so closing does not hold up the server.
        connection.close();
    }

    void recordWaitLocked(const ParleyConnection& connection) const {
        TransportDiagnostics::recordIfEnabled([&] {
            return "connection=" + std::to_string(connection.diagnosticID()) +
                   " server-wait pending=" + std::to_string(pending.size());
        });
    }

    // The leaving id must still be pending, which the caller checks under the same lock. The
    // record is written first because it reads the entry that the next step erases.
    void evictPendingLocked(const Uuid& leaving, Teardown& teardown) {
        TransportDiagnostics::recordIfEnabled([&] {
            return "connection=" + std::to_string(pending.at(leaving)->connection.diagnosticID()) +
                   " server-evict pending=" + std::to_string(pending.size());
        });
        disconnectLocked(leaving, teardown);
    }

    // After its handshake a pending connection becomes a peer, if there is room; false when it is
    // gone or was closed for want of room.
    bool promote(const Uuid& peerID) {
        // Called by the connection's reader when the handshake is done. The pending place is given
        // back in either case, and the room for peers is tested again because other handshakes may
        // have filled it since this one was admitted.
        Teardown teardown;
        std::lock_guard guard(lock);
        const auto found = pending.find(peerID);
        if (found == pending.end()) return false;
        auto link = found->second;
        pending.erase(found);
        placesChanged.notify_all();
        if (!admitsLocked()) {
            recordRejectLocked(link->connection);
            link->reader.request_stop();
            teardown.links.push_back(std::move(link));
            return false;
        }
        TransportDiagnostics::recordIfEnabled([&] {
            return "connection=" + std::to_string(link->connection.diagnosticID()) +
                   " server-accept peers=" + std::to_string(peers.size());
        });
        // Comes before the link is moved into the peer. Should the writer fail at once, its
        // disconnect still waits for the lock held here and so finds the peer entered.
        startWriter(peerID, link);
        Peer peer{std::move(link), std::nullopt, false, false, {}, 0};
        // A new peer begins with the full burst, so its first calls need not wait for the
        // allowance to grow.
        if (rate) {
            peer.allowance = rate->burst;
            peer.counted = clock.now().secondsSinceReferenceDate;
        }
        peers.emplace(peerID, std::move(peer));
        return true;
    }

    // Whether the rate lets the peer make one more call now; takes it.
    bool takeAllowanceLocked(Peer& peer) const {
        // The allowance grows with time up to the burst and each call takes 1. At 16 a second with
        // a burst of 32, an allowance of 0.5 is 4.5 after a quarter of a second and 3.5 after the
        // call; after ten idle seconds it is 32, not 160.5.
        if (!rate) return true;
        const double now = clock.now().secondsSinceReferenceDate;
        // A clock set back gives nothing back and takes nothing.
        if (now > peer.counted)
            peer.allowance = std::min(rate->burst, peer.allowance + (now - peer.counted) * rate->perSecond);
        // Keeps the latest time seen. If the clock falls from 100 to 90, growth resumes only past
        // 100, so the same ten seconds are not credited twice.
        peer.counted = std::max(peer.counted, now);
        // A refused call takes nothing: the fraction stays and goes on growing.
        if (peer.allowance < 1) return false;
        peer.allowance -= 1;
        return true;
    }

    // Does nothing when the server is already gone. Otherwise the temporary pointer keeps Core
    // alive until the disconnect is finished.
    static void disconnectFrom(const std::weak_ptr<Core>& weak, const Uuid& peerID) {
        if (auto core = weak.lock()) core->disconnect(peerID);
    }

    void startWriter(const Uuid& peerID, std::shared_ptr<PeerLink> link) {
        // Captures the link and the timers as owners but Core weakly, so an idle writer does not
        // delay the server's destruction. Messages leave in the order they were queued, one send
        // at a time.
        std::thread([weak = weak_from_this(), peerID, link = std::move(link), timers = timers] {
            for (;;) {
                std::optional<ParleyMessage> message;
                try {
                    // Waits for the next message; an empty result means that the output has ended.
                    // A failed or overlong send is turned into the same empty result below, so
                    // there is one way out, which disconnects the peer.
                    message = link->output.next(link->writer.get_token());
                    if (message)
                        withTimeout(
                            kSendSeconds,
                            [&](std::stop_token stop) { link->connection.send(*message, stop); },
                            link->writer.get_token(), *timers);
                } catch (...) {
                    message.reset();
                }
                if (!message) {
                    disconnectFrom(weak, peerID);
                    return;
                }
            }
        }).detach();
    }

    void startReader(const Uuid& peerID, std::shared_ptr<PeerLink> link) {
        // The thread's whole life is one connection: handshake, promotion, then one request after
        // another until a limit, a broken rule or a failure ends it.
        std::thread([weak = weak_from_this(), peerID, link = std::move(link), timers = timers,
                     idle = idleTimeout] {
            try {
                // The server's timers bound the handshake, as they bound every other wait of a peer.
                withTimeout(
                    kPendingHandshakeSeconds,
                    [&](std::stop_token stop) { link->connection.start(kMaximumWaitSeconds, stop); },
                    link->reader.get_token(), *timers);
                {
                    // The strong pointer lives only in this block. Held any longer, it would keep
                    // Core alive through every wait for a message. When promotion fails, the
                    // connection has no entry left in the tables, so the thread just returns.
                    const auto core = weak.lock();
                    if (!core || !core->promote(peerID)) return;
                }
                // Ids seen on this connection. A repeated id ends the peer, and the cap on
                // requests also bounds the size of this set.
                std::set<Uuid> seen;
                for (;;) {
                    if (link->reader.stop_requested()) break;
                    // The idle limit starts anew with each message, so it bounds the gap between
                    // messages and not the length of the connection.
                    auto message = withTimeout(
                        idle, [&](std::stop_token stop) { return link->connection.receive(stop); },
                        link->reader.get_token(), *timers);
                    if (message.kind() != ParleyMessage::Kind::request || seen.size() >= kMaximumRequests)
                        break;
                    if (!seen.insert(message.id()).second) break;
                    if (auto core = weak.lock()) core->handle(message, peerID);
                }
            } catch (...) {
                // Any failure of the transport ends the peer, like a rule it broke.
            }
            // Reached by every break and every failure. It also removes a connection whose
            // handshake failed from the pending pool.
            disconnectFrom(weak, peerID);
        }).detach();
    }

    void disconnect(const Uuid& peerID) {
        Teardown teardown;
        std::lock_guard guard(lock);
        disconnectLocked(peerID, teardown);
    }

    // An unknown id is ignored, so the reader, the writer and a watchdog may each report the same
    // peer. The lock must be held, and the teardown must outlive it.
    void disconnectLocked(const Uuid& peerID, Teardown& teardown) {
        if (const auto waiting = pending.find(peerID); waiting != pending.end()) {
            // Its reader, stopped in its handshake, closes it: no caller here waits for the I/O thread,
            // so a flood of connections cannot slow the admission of the next one.
            waiting->second->reader.request_stop();
            pending.erase(waiting);
            placesChanged.notify_all();
            return;
        }
        const auto found = peers.find(peerID);
        if (found == peers.end()) return;
        auto link = found->second.link;
        peers.erase(found);
        // Ending the output and both threads' waits comes first; the connection itself is closed
        // by the teardown after the lock is released.
        link->output.finish(nullptr, true);
        link->reader.request_stop();
        link->writer.request_stop();
        // The calls are told to stop but stay in the table: complete() removes each one when its
        // handler has returned.
        for (auto& [id, call] : calls)
            if (call.peerID == peerID) teardown.calls.push_back(call.stop);
        teardown.links.push_back(std::move(link));
    }

    // Queues without waiting. A message too large for a frame or a queue that takes no more costs
    // the peer its connection, so a slow consumer cannot hold up the server. For a peer that is
    // gone the message is dropped.
    void sendLocked(const ParleyMessage& message, const Uuid& peerID, Teardown& teardown) {
        const auto found = peers.find(peerID);
        if (found == peers.end()) return;
        if (!fitsInFrame(message) ||
            found->second.link->output.offer(message) != BoundedChannel<ParleyMessage>::Offer::queued)
            disconnectLocked(peerID, teardown);
    }

    // Runs on the peer's reader thread with the lock held to the end, so requests are judged one
    // at a time across all peers; the handlers run elsewhere.
    void handle(const ParleyMessage& request, const Uuid& peerID) {
        Teardown teardown;
        std::lock_guard guard(lock);
        const auto found = peers.find(peerID);
        if (!active || found == peers.end()) {
            sendLocked(errorReply(request, ParleyError::permissionDenied), peerID, teardown);
            return;
        }
        if (request.action() == kNegotiateAction)
            negotiate(request, peerID, found->second, teardown);
        else
            call(request, peerID, found->second, teardown);
    }

    void negotiate(const ParleyMessage& request, const Uuid& peerID, Peer& peer, Teardown& teardown) {
        // The reply is made in full before it is sent, because sending may erase the peer that
        // this lambda writes to.
        const auto reply = [&]() -> ParleyMessage {
            if (!contract || peer.negotiated) return errorReply(request, ParleyError::unsupportedVersion);
            try {
                const auto requirement = decodeNegotiationRequest(request.payload());
                // A requirement the contract does not meet still gets the contract as a successful
                // reply, so the consumer can work out what is missing. The peer then stays without
                // a negotiated requirement and may try again; once one is set, a further attempt
                // is refused.
                if (requirement.check(*contract).empty()) peer.negotiated = requirement;
                return successReply(request, JSONValue::encoding(*contract));
            } catch (...) {
                return errorReply(request, errorCodeOf(std::current_exception()));
            }
        }();
        sendLocked(reply, peerID, teardown);
    }

    // Tests run from what the peer agreed to, through the payload's shape and the pairing's scope,
    // to the limits. The first failure is the answer, so a call refused for its scope or payload
    // uses up neither allowance nor handler slot.
    void call(const ParleyMessage& request, const Uuid& peerID, Peer& peer, Teardown& teardown) {
        const std::string& action = request.action();
        const auto refuse = [&](ParleyError error) {
            sendLocked(errorReply(request, error), peerID, teardown);
        };
        if (contract) {
            // Being declared in the contract is not enough: the action must be part of what this
            // very peer negotiated.
            if (!peer.negotiated || !peer.negotiated->actions().contains(action))
                return refuse(ParleyError::unsupportedVersion);
            const auto* declared = declaredAction(*contract, action);
            if (!declared) return refuse(ParleyError::unknownAction);
            try {
                ContractValueValidator::validate(request.payload(), declared->input, *contract);
            } catch (...) {
                return refuse(errorCodeOf(std::current_exception()));
            }
        }
        const auto scope = actions.find(action);
        if (scope == actions.end()) return refuse(ParleyError::unknownAction);
        if (!record.hasScope(scope->second)) return refuse(ParleyError::permissionDenied);
        // The allowance is tested last because the test takes from it: a call refused by either
        // count costs the peer nothing.
        if (calls.size() >= kMaximumCalls || peer.callCount >= kMaximumPeerCalls ||
            !takeAllowanceLocked(peer))
            return refuse(ParleyError::busy);
        // The lock is held from the first test on, so nothing the tests saw can change after the slot
        // is taken.
        try {
            // This capacity is shared beyond this server. Once acquired it must be given back on
            // every path: just below for a refused subscription, otherwise by runCall().
            HandlerCapacity::shared().acquire();
        } catch (...) {
            return refuse(ParleyError::busy);
        }
        // With no subscription action configured this comparison is false for every action. A peer
        // can hold one subscription, running or granted; a second attempt is busy.
        if (subscriptionAction == action) {
            if (peer.subscribed || peer.subscribing) {
                HandlerCapacity::shared().release();
                return refuse(ParleyError::busy);
            }
            // Set before the handler is submitted, so that no event published from now on is lost
            // to this peer.
            peer.subscribing = true;
        }
        ++peer.callCount;
        const Uuid callID = Uuid::generate();
        // Copies of a stop source share one state: the table's copy requests the stop and the
        // handler sees it through its token.
        std::stop_source stop;
        calls.emplace(callID, Call{peerID, stop});
        // Everything the call needs is captured by value or shared pointer, since Core may be
        // destroyed while the call waits or runs.
        HandlerPool::shared().submit([weak = weak_from_this(), timers = timers, timeout = handlerTimeout,
                                      handler = handler, contract = contract, request, peerID, callID,
                                      token = stop.get_token()] {
            runCall(weak, *timers, timeout, handler, contract.get(), request, peerID, callID, token);
        });
    }

    static void runCall(const std::weak_ptr<Core>& weak, TimerSource& timers, double timeout,
                        const Handler& handler, const ContractSchema* contract, const ParleyMessage& request,
                        const Uuid& peerID, const Uuid& callID, std::stop_token stop) {
        // A handler that overruns costs its consumer the connection, which cancels its other calls.
        const auto watchdog = timers.arm(timeout, [weak, peerID] { disconnectFrom(weak, peerID); });
        const auto reply = [&]() -> ParleyMessage {
            try {
                // Asked before the handler, as the call may have been cancelled while it waited in
                // the pool, and again after it, so that a result finished too late is not sent as
                // a success.
                if (stop.stop_requested()) throw CancellationError();
                JSONValue result = handler(request.action(), request.payload(), stop);
                if (stop.stop_requested()) throw CancellationError();
                // The handler's result is held to the contract as well: one that does not match
                // its declared output reaches the consumer as an error.
                if (contract)
                    if (const auto* declared = declaredAction(*contract, request.action()))
                        ContractValueValidator::validate(result, declared->output, *contract);
                return successReply(request, std::move(result));
            } catch (...) {
                return errorReply(request, errorCodeOf(std::current_exception()));
            }
        }();
        // Given back before the reply is queued, so a consumer that answers the reply with its
        // next call does not find this call's slot still taken. It is given back even when the
        // server is gone.
        HandlerCapacity::shared().release();
        if (auto core = weak.lock()) core->complete(reply, peerID, callID);
        timers.disarm(watchdog);
    }

    void complete(const ParleyMessage& reply, const Uuid& peerID, const Uuid& callID) {
        Teardown teardown;
        std::lock_guard guard(lock);
        // Comes before the test for the peer, because a call of a departed peer must free its
        // place in the table too.
        calls.erase(callID);
        const auto found = peers.find(peerID);
        if (!active || found == peers.end()) return;
        Peer& peer = found->second;
        --peer.callCount;
        if (subscriptionAction != reply.action()) {
            sendLocked(reply, peerID, teardown);
            return;
        }
        // The staged events are taken out before the reply is sent, since the peer may not survive
        // the send. With events A and B staged, the queue receives the reply, then A, then B, all
        // under one lock, so no newer event gets in between.
        auto staged = std::exchange(peer.stagedEvents, {});
        peer.subscribing = false;
        // A failed subscription drops the staged events and clears both flags, so the consumer may
        // subscribe again.
        peer.subscribed = !reply.error();
        // A send may disconnect the peer: `peer` is not touched after the first.
        sendLocked(reply, peerID, teardown);
        if (reply.error()) return;
        for (const auto& event : staged) sendLocked(event, peerID, teardown);
    }

    void publish(const std::string& event, const JSONValue& payload) {
        Teardown teardown;
        std::lock_guard guard(lock);
        // An event that cannot be delivered is dropped without an error to the publisher: no
        // subscription action, a pairing without its scope, an undeclared event or a payload that
        // does not match the contract.
        if (!active || !subscriptionAction) return;
        const auto scope = actions.find(*subscriptionAction);
        if (scope == actions.end() || !record.hasScope(scope->second)) return;
        if (contract) {
            const auto* declared = declaredEvent(*contract, event);
            if (!declared) return;
            try {
                ContractValueValidator::validate(payload, declared->payload, *contract);
            } catch (...) {
                return;
            }
        }
        const ParleyMessage message(ParleyMessage::Kind::event, Uuid::generate(), event, payload);
        // Tested once for all peers. Left to sendLocked(), an oversized event would disconnect
        // every subscriber for something the application did.
        if (!fitsInFrame(message)) return;
        // Ids are copied because a full queue or staging area erases peers during the walk.
        std::vector<Uuid> present;
        for (const auto& [id, peer] : peers) present.push_back(id);
        for (const auto& id : present) {
            const auto found = peers.find(id);
            if (found == peers.end()) continue;
            Peer& peer = found->second;
            // With a contract, a peer receives only the events it named in its negotiated
            // requirement, even when it is subscribed.
            if (contract && (!peer.negotiated || !peer.negotiated->events().contains(event))) continue;
            // The staging area is bounded as well: a peer whose subscription takes so long that it
            // fills up is disconnected rather than left with a gap in its events.
            if (peer.subscribing) {
                if (peer.stagedEvents.size() >= kMaximumStagedEvents)
                    disconnectLocked(id, teardown);
                else
                    peer.stagedEvents.push_back(message);
            } else if (peer.subscribed) {
                sendLocked(message, id, teardown);
            }
        }
    }
};

ParleyServer::ParleyServer(PairingRecord record, std::map<std::string, std::string> actions,
                           std::optional<ContractSchema> contract,
                           std::optional<std::string> subscriptionAction, Handler handler, double idleTimeout,
                           double handlerTimeout, std::shared_ptr<TimerSource> timers,
                           const platform::Clock& clock, std::optional<RequestRate> rate)
    : core_(std::make_shared<Core>(std::move(record), std::move(actions), std::move(contract),
                                   std::move(subscriptionAction), std::move(handler), idleTimeout,
                                   handlerTimeout, std::move(timers), clock, rate)) {}

ParleyServer::~ParleyServer() {
    // Core itself may live a little longer, while a thread or handler holds a temporary pointer to
    // it.
    core_->abandon();
}

std::uint16_t ParleyServer::start() {
    return core_->start();
}

void ParleyServer::stop() {
    core_->stop();
}

void ParleyServer::publish(const std::string& event, const JSONValue& payload) {
    core_->publish(event, payload);
}

bool ParleyServer::serving() const {
    std::lock_guard guard(core_->lock);
    return core_->active;
}

// Counts connections past their handshake; those still in it are counted separately.
std::size_t ParleyServer::peers() const {
    std::lock_guard guard(core_->lock);
    return core_->peers.size();
}

std::size_t ParleyServer::pendingHandshakes() const {
    std::lock_guard guard(core_->lock);
    return core_->pending.size();
}

// Includes calls still waiting for a pool thread and those whose peer has left but whose handler
// has not returned.
std::size_t ParleyServer::runningCalls() const {
    std::lock_guard guard(core_->lock);
    return core_->calls.size();
}

}  // namespace wharfside::parley
