#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "parley/core/BoundedChannel.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyMessage.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingCredential.h"
#include "parley/schema/ContractRequirement.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The consumer's side of one Parley connection to a provider's port on 127.0.0.1, for one pairing.
// It negotiates one contract requirement for its whole life, sends requests (at most 16 waiting) and
// matches their responses, and hands the provider's events to its owner (at most 64 unread). Any
// breach of the protocol, an event overflow or a request whose delivery is uncertain fails the
// client for good: everyone waiting gets the error, and the owner makes a new client to reconnect.
// Safe from any thread; calls block their caller.
class ParleyClient {
  public:
    static constexpr std::size_t kMaximumPending = 16;
    static constexpr std::size_t kMaximumUnreadEvents = 64;
    static constexpr double kConnectSeconds = 10;
    static constexpr double kNegotiationSeconds = 10;

    using EventStream = BoundedChannel<ParleyMessage>;

    // The consumer's connection for the port and the credential; nothing is opened yet. The
    // connection's failures (unavailable for port 0, the credential's) propagate. `timers` run the
    // request limits and must live as long as anything the client started.
    ParleyClient(std::uint16_t port, const PairingCredential& credential,
                 std::shared_ptr<TimerSource> timers = systemTimers(),
                 const platform::Clock& clock = platform::Clock::system());
    // Stops the reader and ends the event stream without an error.
    ~ParleyClient();
    ParleyClient(const ParleyClient&) = delete;
    ParleyClient& operator=(const ParleyClient&) = delete;

    // Connects within 10 s and starts reading; then negotiates the requirement, if one is given.
    // busy while connected; the connection's failures (disconnected once started or closed); a failed
    // negotiation fails the client and its error propagates unchanged.
    void connect(const std::optional<ContractRequirement>& requirement = std::nullopt);
    // Makes sure the requirement is the one negotiated, joining a negotiation in flight. Another
    // requirement than the negotiated or the running one is unsupportedVersion; an incompatible
    // provider contract a ContractDiagnostic with one finding per line.
    void negotiate(const ContractRequirement& requirement);
    // Sends one request and gives the payload of its response. Negotiates first when a requirement is
    // given. disconnected when not connected; busy with 16 waiting; invalidMessage for a limit outside
    // (0, 86400]; the case the response carries. A time-out (timedOut) or a stop requested through
    // `cancellation` fails the whole client.
    JSONValue request(const std::string& action, const JSONValue& payload, double timeout,
                      const std::optional<ContractRequirement>& requirement = std::nullopt,
                      std::stop_token cancellation = {});
    // Fails the client with disconnected and closes its connection.
    void close();
    // Tears the client down: not connected, nothing negotiated, no reader; every waiting request and
    // the event stream end with `error`. The caller closes the connection.
    void fail(std::exception_ptr error);

    // The provider's events in arrival order, for one reader. Ends with the error the client failed
    // with, or normally when the client is destroyed.
    std::shared_ptr<EventStream> events() const;
    bool connected() const;
    std::size_t pending() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::parley
