#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "parley/apps/ParleyApplications.h"
#include "parley/core/BoundedChannel.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingInvitation.h"
#include "parley/pairing/PairingKeyExchange.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Clock.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The URL messages of the connect handshake between two verified applications, by host.
namespace IntegrationConnectionMessages {
inline constexpr std::string_view kOffer = "integration-offer";
inline constexpr std::string_view kConnect = "integration-connect";
inline constexpr std::string_view kReady = "integration-ready";
inline constexpr std::string_view kError = "integration-error";
}  // namespace IntegrationConnectionMessages

// An offer a provider sent: it proposes these scopes, and a pairing it would replace. The consumer
// answers it with a connect whose origin is the offer's id.
struct IntegrationConnectionRequest {
    Uuid id;
    VerifiedApplication provider;
    std::set<std::string> scopes;
    std::optional<Uuid> replacesID;

    // The offer a message carries: an integration-offer of the consumer scheme from the provider it
    // names, with a request UUID, an empty or UUID "replacing" and scopes that read as a set. Nothing
    // for anything else.
    static std::optional<IntegrationConnectionRequest> fromOffer(const AuthenticatedAppMessage& offer);
};

// The consumer's side of the connect handshake: it asks a provider application for access in an
// integration-connect message carrying a fresh X25519 key, waits for the provider's integration-ready
// (or integration-error) from exactly the process it asked, derives the one-time set-up credential
// from the key agreement and the transcript of the request, and pairs over the provider's loopback
// TLS port with it as if it had redeemed an invitation code. The result is the pairing record the
// provider issued, which the caller keeps.
//
// `connect` blocks its caller (the launch may take 15 s, the reply 15 s more, the pairing up to
// 120 s) and, with the default launcher, must run off the main thread while the main loop runs;
// replies reach it through `receive`, which the application calls for every message of the consumer
// scheme. One connect at a time per object. Any thread.
class IntegrationConnection {
  public:
    // Finds or starts the provider and proves it.
    using Launch = std::function<VerifiedApplication(
        const std::filesystem::path& application, const AppIdentity& identity, std::stop_token cancellation)>;
    // Delivers a URL message to exactly that process.
    using Send = std::function<void(const std::string& url, const VerifiedApplication& target)>;
    // Pairs once through an invitation's port and credential (PairingClient::pair).
    using Pair =
        std::function<PairingRecord(const PairingInvitation& invitation, std::stop_token cancellation)>;
    // A new ephemeral X25519 key for each connect.
    using KeySource = std::function<PairingKeyExchange::PrivateKey()>;

    static constexpr double kReplySeconds = 15;
    // How far ahead a provider's session may end.
    static constexpr double kMaximumSessionSeconds = 120;

    struct Collaborators {
        Launch launch;
        Send send;
        // None: PairingClient::pair on these timers and this clock.
        Pair pair = {};
        // None: PrivateKey::generate.
        KeySource ephemeralKeys = {};
        // The reply's wait.
        std::shared_ptr<TimerSource> timers = systemTimers();
        // The session's end is judged by it; it must outlive the object.
        const platform::Clock& clock = platform::Clock::system();
        double timeout = kReplySeconds;
    };

    // Launches with `launchVerifiedApplication` and sends with `sendMessage` of the applications,
    // which must outlive the object.
    explicit IntegrationConnection(ParleyApplications& applications);
    explicit IntegrationConnection(Collaborators collaborators);
    IntegrationConnection(const IntegrationConnection&) = delete;
    IntegrationConnection& operator=(const IntegrationConnection&) = delete;

    // Asks the provider at `provider` (proved to be `identity`) for `scopes`, replacing the pairing
    // `replacing` and answering the offer `origin` when given, and returns the record it issued.
    // busy at once while another connect runs; invalidMessage for a consumer identifier or scopes
    // outside their rules; the launcher's and the sender's errors; timedOut after 15 s without a
    // reply from the process asked; the case an integration-error names (unavailable for a name that
    // is no case); invalidMessage for a malformed integration-ready; invitationExpired for a session
    // that ended already or ends more than 120 s ahead; the key agreement's and the pairing's errors;
    // the record's own check; permissionDenied for a record of another provider, consumer, scope set
    // or replacement; CancellationError when `cancellation` is stopped. Stores nothing.
    PairingRecord connect(const std::filesystem::path& provider, const AppIdentity& identity,
                          const std::string& consumerBundleID, const std::set<std::string>& scopes,
                          const std::optional<Uuid>& replacing = std::nullopt,
                          const std::optional<Uuid>& origin = std::nullopt,
                          std::stop_token cancellation = {});

    // Hands an integration-ready or integration-error to the connect waiting for it, when it comes
    // from the very process that connect asked; everything else is ignored without a word.
    void receive(const AuthenticatedAppMessage& message);
    // Forgets a request, ending its wait as if nothing came.
    void removePending(const Uuid& request);

    bool connecting() const;
    std::size_t pendingCount() const;

    // The provider's side of an offer: finds or starts the consumer at `consumer`, proves it to be
    // `identity`, and delivers an integration-offer of the scopes, the pairing to replace and
    // `requestID` to exactly that process; returns `requestID` once it is delivered. invalidMessage
    // for a provider identifier or scopes outside their rules; the launcher's and the sender's errors;
    // CancellationError.
    static Uuid open(ParleyApplications& applications, const std::filesystem::path& consumer,
                     const AppIdentity& identity, const std::string& providerBundleID,
                     const std::set<std::string>& scopes, const std::optional<Uuid>& replacing,
                     const Uuid& requestID, std::stop_token cancellation = {});
    static Uuid open(const Launch& launch, const Send& send, const std::filesystem::path& consumer,
                     const AppIdentity& identity, const std::string& providerBundleID,
                     const std::set<std::string>& scopes, const std::optional<Uuid>& replacing,
                     const Uuid& requestID, std::stop_token cancellation = {});

  private:
    struct Pending {
        VerifiedApplication peer;
        std::shared_ptr<BoundedChannel<std::string>> replies;
    };

    PairingRecord finish(const std::string& reply, const AppIdentity& identity,
                         const std::string& consumerBundleID, const std::set<std::string>& scopes,
                         const std::string& encodedScopes, const std::optional<Uuid>& replacing,
                         const std::optional<Uuid>& origin, const Uuid& request,
                         const PairingKeyExchange::PrivateKey& key, std::stop_token cancellation) const;

    Collaborators c_;
    mutable std::mutex lock_;
    std::map<Uuid, Pending> pending_;
    bool connecting_ = false;
};

}  // namespace wharfside::parley
