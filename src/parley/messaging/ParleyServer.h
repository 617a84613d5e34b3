#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "parley/core/Deadline.h"
#include "parley/core/JSONValue.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingRecord.h"
#include "parley/schema/ContractSchema.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The provider's side of one pairing: a listener on 127.0.0.1 for the pairing's credential whose
// accepted connections become peers (at most 8) once their TLS handshake completes. Until then a
// connection waits in a pool of its own (at most 16, 3 s each): anyone on the machine can connect,
// so one that has not completed its handshake holds no peer's place, and when the pool is full a
// newcomer takes the place of one that does not get on, by the pools' one rule (admitNewcomer): a
// handshake has a moment to read its hello, and as long again for each flight after; one that sent
// nothing, or stopped inside a flight, gives way, the first come first. While none does, newcomers
// wait their turn in the system's queue. Each peer has a reader, which admits its requests one at a
// time, and a writer, which sends what the server queued for it (at most 64 messages). The server
// answers "parley.negotiate" itself, runs contract calls on the handler pool under a watchdog, at the
// rate it is given, and pushes published events to subscribed peers. A peer that breaks a rule or a
// limit is disconnected without a word; everything else gets an error reply. Safe from any thread.
class ParleyServer {
  public:
    // The application's handler: the action id and the payload; returns the result payload. A thrown
    // ParleyError reaches the consumer as its case, anything else as invalidMessage. It runs on the
    // handler pool, several at once; `cancellation` is stopped when the consumer is gone or the
    // server stops.
    using Handler = std::function<JSONValue(const std::string& action, const JSONValue& payload,
                                            std::stop_token cancellation)>;

    // How many contract calls a peer may make: `burst` at once, then `perSecond`; beyond, busy.
    struct RequestRate {
        double perSecond = 0;
        double burst = 0;
    };

    static constexpr std::size_t kMaximumPeers = 8;
    static constexpr std::size_t kMaximumPendingHandshakes = 16;
    static constexpr double kPendingHandshakeSeconds = 3;
    static constexpr std::size_t kMaximumCalls = 128;
    static constexpr int kMaximumPeerCalls = 16;
    static constexpr std::size_t kMaximumStagedEvents = 64;
    static constexpr std::size_t kMaximumQueuedMessages = 64;
    static constexpr std::size_t kMaximumRequests = 4096;
    static constexpr double kSendSeconds = 10;
    static constexpr const char* kNegotiateAction = "parley.negotiate";

    // Stores the values and an idle listener; checks nothing. `actions` maps each action id to the
    // scope it needs. `timers` run the idle, send and handler limits; `clock` dates the listener's
    // certificates and measures the request rate (none: calls are limited by number only); both
    // must outlive the server.
    ParleyServer(PairingRecord record, std::map<std::string, std::string> actions,
                 std::optional<ContractSchema> contract, std::optional<std::string> subscriptionAction,
                 Handler handler, double idleTimeout, double handlerTimeout,
                 std::shared_ptr<TimerSource> timers = systemTimers(),
                 const platform::Clock& clock = platform::Clock::system(),
                 std::optional<RequestRate> rate = std::nullopt);
    // Ends the accept loop, every peer's reader and writer and every call, without closing the
    // connections one by one.
    ~ParleyServer();
    ParleyServer(const ParleyServer&) = delete;
    ParleyServer& operator=(const ParleyServer&) = delete;

    // Checks the limits, the record and the contract, listens, and returns the port. busy when started
    // before; invalidMessage for a limit outside (0, 86400] or an action table that is not the
    // contract's; the record's and the contract's own failures; the listener's failures; disconnected
    // when stopped meanwhile. Once per server.
    std::uint16_t start();
    // Stops serving for good: disconnects every peer, cancels every call, stops the listener. Never
    // fails; any time, any number of times.
    void stop();
    // Pushes an event to every subscribed peer that negotiated it; staged for a peer whose
    // subscription call runs. An event the server may not send is dropped without a word.
    void publish(const std::string& event, const JSONValue& payload);

    bool serving() const;
    std::size_t peers() const;
    // Connections whose handshake is under way.
    std::size_t pendingHandshakes() const;
    std::size_t runningCalls() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::parley
