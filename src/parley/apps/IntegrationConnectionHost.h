#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "parley/apps/ParleyApplications.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingKeyExchange.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Bytes.h"
#include "platform/Clock.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The provider's side of the connect handshake. A consumer application opens an integration-connect
// in the provider; the host checks it strictly, remembers its request id for 120 s, makes its own
// ephemeral key and a session, derives the same one-time set-up credential as the consumer, opens a
// one-time pairing host on a loopback port with it and answers integration-ready with its key, the
// session, the port and the session's end. When the consumer pairs there, the approve callback
// decides which record it gets. Malformed, misaddressed and replayed messages are dropped without an
// answer or a log line; answerable failures go back as integration-error naming a ParleyError case.
//
// At most 4 sessions at once and 32 accepted requests in any 120 s; a session whose consumer has
// ended gives up its place at once. Messages come with their proved
// sender (`AuthenticatedAppMessage`), and replies go to exactly that process. `handle` never waits;
// each session runs on a thread of its own. Any thread.
class IntegrationConnectionHost {
  public:
    // What the approve callback is asked.
    struct Request {
        // The proved sender of the integration-connect.
        VerifiedApplication consumer;
        // 1 to 32 scopes of 1 to 128 bytes.
        std::set<std::string> scopes;
        // The pairing the new one replaces ("replacing").
        std::optional<Uuid> replacesID;
        // The offer the connect answers ("origin").
        std::optional<Uuid> originRequestID;
    };

    // The application's decision once the consumer has connected to the session's pairing host and
    // asked: the record it is to receive, or a throw to refuse (a ParleyError goes back with its case).
    // It runs on a thread of the pairing host, never the main thread, and may wait there for the
    // user; `cancellation` is stopped when the consumer goes away or the session ends.
    using Approve = std::function<PairingRecord(const Request& request, std::stop_token cancellation)>;
    // Delivers a reply to exactly that process (ParleyApplications::sendMessage).
    using Send = std::function<void(const std::string& url, const VerifiedApplication& target)>;
    // A new ephemeral X25519 key for each session.
    using KeySource = std::function<PairingKeyExchange::PrivateKey()>;

    static constexpr double kLifetime = 120;
    static constexpr std::size_t kMaximumSessions = 4;
    static constexpr std::size_t kMaximumRecentRequests = 32;

    struct Options {
        Send send;
        // None: PrivateKey::generate.
        KeySource ephemeralKeys = {};
        // The pairing hosts' ends and first waits.
        std::shared_ptr<TimerSource> timers = systemTimers();
        // The replay window and the sessions' ends; it must outlive the host.
        const platform::Clock& clock = platform::Clock::system();
        // Both the replay window of a request id and the lifetime of a session.
        double lifetime = kLifetime;
    };

    // A connect request as the host reads it: the request id, the consumer's key, the "scopes" text as
    // it came, and what the approve callback is asked.
    struct ConnectMessage {
        Uuid requestID;
        Bytes consumerKey;
        std::string scopesText;
        Request request;
    };
    // The reading of an integration-connect for a provider: nothing unless the provider identifier is
    // valid, the message has exactly its six items, "request" is a UUID, "consumer" is the sender's
    // bundle identifier letter for letter, "key" is strict Base64 of 32 bytes, "scopes" reads as a set
    // (the text need not be canonical), and "replacing" and "origin" are each empty or a UUID.
    static std::optional<ConnectMessage> readConnect(const AuthenticatedAppMessage& message,
                                                     std::string_view providerBundleID);

    // Replies through sendMessage of the applications, which must outlive the host.
    IntegrationConnectionHost(std::string providerBundleID, Approve approve,
                              ParleyApplications& applications);
    IntegrationConnectionHost(std::string providerBundleID, Approve approve, Options options);
    // Cancels the sessions still under way and waits for their tasks; their pairing hosts end
    // without being stopped.
    ~IntegrationConnectionHost();
    IntegrationConnectionHost(const IntegrationConnectionHost&) = delete;
    IntegrationConnectionHost& operator=(const IntegrationConnectionHost&) = delete;

    // Takes one integration-connect. A replay within the window, a message that breaks the rules, or
    // any message once stopped, is dropped; with 4 sessions under way or 32 requests remembered the
    // sender gets integration-error "busy" and nothing is recorded, so it may retry with the same id.
    void handle(const AuthenticatedAppMessage& message);
    // Drops every later message and ends every session, one after the other, each task cancelled and
    // its pairing host stopped before the next; returns once all have. For good.
    void stop();

    std::size_t activeSessions() const;
    std::size_t recentRequests() const;
    bool stopped() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::parley
