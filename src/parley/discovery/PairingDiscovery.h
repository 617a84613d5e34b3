#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "parley/apps/ParleyApplications.h"
#include "parley/core/BoundedChannel.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingInvitation.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Bytes.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The consumer's side of discoverable pairing (DiscoverablePairingHost is the provider's): asks a
// provider for an offer, agrees a key with the offer's public key, shows its user the verification
// code and sends its own key; the provider's user compares the code and approves, and the consumer
// pairs with the one-time pairing host whose port the provider names. Replies reach it through
// `handle`, which the application calls for every URL it receives.
//
// `discover` and `pair` block their caller while they wait for a reply (10 s each) and the pairing
// exchange: call them off the thread that delivers the replies. Any thread.
class PairingDiscovery {
  public:
    // The offer a discovery yields.
    struct Candidate {
        // The provider's discovery session.
        Uuid id;
        // The provider's bundle (its desktop entry) and identifier, as asked for.
        std::filesystem::path applicationURL;
        std::string providerBundleID;
        Date expiresAt;
        // The provider's ephemeral X25519 public key, 32 raw bytes.
        Bytes publicKey;

        friend bool operator==(const Candidate&, const Candidate&) = default;
    };

    using Send = std::function<void(const std::string& url, const std::filesystem::path& applicationURL)>;
    // Shows the user the code; called once per pairing, before the consumer's key is sent.
    using PresentCode = std::function<void(const std::string& verificationCode)>;
    // Pairs with the host the invitation names; PairingClient::pair by default.
    using Pair =
        std::function<PairingRecord(const PairingInvitation& invitation, std::stop_token cancellation)>;

    struct Collaborators {
        Send send;
        std::shared_ptr<TimerSource> timers = systemTimers();
        const platform::Clock& clock = platform::Clock::system();
        Pair pair = nullptr;
    };

    static constexpr std::size_t kMaximumPending = 4;
    static constexpr double kTimeout = 10;

    // Messages go to the inbox of the one running copy of the provider (`openMessage`). The
    // applications must outlive this object.
    explicit PairingDiscovery(ParleyApplications& applications);
    explicit PairingDiscovery(Collaborators collaborators);
    PairingDiscovery(const PairingDiscovery&) = delete;
    PairingDiscovery& operator=(const PairingDiscovery&) = delete;

    // Asks the provider at `applicationURL` for an offer. invalidInvitation for an identifier that is
    // not a bundle identifier, or an offer that breaks a rule of `readOffer`; invitationExpired for an
    // offer that has ended or ends more than 300 s ahead; busy while four replies are awaited or for a
    // location that is not absolute; timedOut without an offer within 10 s; CancellationError.
    Candidate discover(const std::filesystem::path& applicationURL, const std::string& providerBundleID,
                       const std::string& callback, std::stop_token cancellation = {});
    // Agrees the credential with the candidate, shows the code through `presentCode`, sends the key
    // and pairs with the host the provider names. busy while another pairing runs, and as `discover`;
    // invitationExpired for an ended offer; invalidInvitation for an invalid `callback` or a ready
    // message that breaks a rule of `readReady`; the key agreement's error; timedOut without a ready
    // message within 10 s; CancellationError; the pairing's own failures.
    PairingRecord pair(const Candidate& candidate, const std::string& callback,
                       const PresentCode& presentCode, std::stop_token cancellation = {});
    // Hands an offer or a ready message to the wait for its request, when the request awaits a reply
    // of that kind; ignores everything else.
    void handle(std::string_view url);

    // The checks of an offer, for a discovery of `providerBundleID` at `now`: the strict reader with
    // exactly the offer's five items, the provider exactly as asked, a UUID session, a key of strict
    // Base64 of 32 bytes, an "expires" that `readExpires` takes (else invalidInvitation), then an end
    // after `now` and at most 300 s after it (else invitationExpired).
    static Candidate readOffer(std::string_view url, const std::filesystem::path& applicationURL,
                               const std::string& providerBundleID, Date now);
    // The port of a ready message for the candidate: the strict reader with exactly "port", "request"
    // and "session", the session as the candidate's identifier in upper-case text, and a port from 1
    // to 65535. invalidInvitation otherwise.
    static std::uint16_t readReady(std::string_view url, const Candidate& candidate);

  private:
    using Channel = BoundedChannel<std::string>;
    struct Pending {
        std::string host;
        std::shared_ptr<Channel> channel;
    };

    // Sends `url` and waits for the reply of `host` to the request.
    std::string exchange(const Uuid& request, std::string_view host, const std::string& url,
                         const std::filesystem::path& applicationURL, const std::stop_token& cancellation);

    const Send send_;
    const std::shared_ptr<TimerSource> timers_;
    const platform::Clock& clock_;
    const Pair pair_;

    std::mutex lock_;
    std::map<Uuid, Pending> pending_;
    bool connecting_ = false;
};

}  // namespace wharfside::parley
