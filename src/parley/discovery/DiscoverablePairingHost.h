#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "parley/apps/ParleyApplications.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/PairingHost.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Clock.h"
#include "platform/Date.h"

namespace wharfside::parley {

// The provider's side of discoverable pairing: for a limited time (at most 300 s) a consumer that
// holds no invitation may find this provider, agree a key with it and pair, its user comparing a
// verification code that both applications compute. A "pairing-discover" message is answered with
// the session's identifier and public key ("pairing-available"); a "pairing-connect" message with the
// consumer's key ends the session, and the agreed credential goes to a one-time PairingHost that runs
// the provider's approval in its exchange; the consumer learns its port ("pairing-ready").
//
// One session at a time; nothing is stored or logged, and every refused message is ignored without a
// trace. Only messages of a proved sender whose identifier is the "callback" they name are taken: the
// replies and the session's attempts are no one else's to use up. Any thread; `send` and `callback`
// are called under the host's lock, so they must not call the host.
class DiscoverablePairingHost {
  public:
    // What the provider's user is asked to approve.
    struct Request {
        std::string consumerBundleID;
        // "XXXX-XXXX-XXXX", upper-case hexadecimal: the code the consumer shows too.
        std::string verificationCode;

        friend bool operator==(const Request&, const Request&) = default;
    };

    // The provider application's approval: gives the record the consumer is handed, or fails. Runs
    // on a thread of the pairing host; `cancellation` is stopped when the consumer goes away or the
    // session ends.
    using Approve = std::function<PairingRecord(const Request& request, std::stop_token cancellation)>;
    // Delivers a message URL to the application at a location, without bringing it to the front.
    using Send = std::function<void(const std::string& url, const std::filesystem::path& applicationURL)>;
    // The location of the one running application with the identifier, or none.
    using Callback = std::function<std::optional<std::filesystem::path>(const std::string& bundleID)>;
    // How the hand-off starts its pairing host, on the hand-off's own thread; PairingHost::start by default.
    using StartHost = std::function<PairingInvitation(
        PairingHost& host, const PairingCredential& credential, const std::string& providerBundleID,
        double lifetime, PairingHost::Handler handler, std::stop_token cancellation)>;

    struct Collaborators {
        Send send;
        Callback callback;
        // The session's end, and what the pairing hosts wait on.
        std::shared_ptr<TimerSource> timers = systemTimers();
        const platform::Clock& clock = platform::Clock::system();
        StartHost startHost = nullptr;
    };

    static constexpr double kMaximumLifetime = 300;
    static constexpr std::int64_t kMaximumDiscoveryReplies = 32;
    static constexpr std::int64_t kMaximumKeyAttempts = 8;

    // Replies go to the inbox of the one running copy of the consumer (`openMessage` to the location
    // `runningApplicationURL` gives). The applications must outlive the host.
    explicit DiscoverablePairingHost(ParleyApplications& applications);
    explicit DiscoverablePairingHost(Collaborators collaborators);
    // Ends the session's tasks; a pairing host handed over is let go without being stopped first.
    ~DiscoverablePairingHost();
    DiscoverablePairingHost(const DiscoverablePairingHost&) = delete;
    DiscoverablePairingHost& operator=(const DiscoverablePairingHost&) = delete;

    // Opens a session for `lifetime` seconds and gives its end. busy while a session or a pairing host
    // is held (also a session whose time has passed); invalidInvitation for a lifetime outside (0, 300],
    // a provider identifier that is not a bundle identifier, or `callbacks` (the consumers that may
    // use the session; none lets any through) that is empty, larger than 64 or holds an invalid one.
    Date start(const std::string& providerBundleID, std::optional<std::set<std::string>> callbacks,
               double lifetime, Approve approve);
    // A session is open and its time has not passed.
    bool isActive() const;
    // A URL this application was asked to open, with its proved sender when it came through the inbox.
    // Never fails; whatever is not a valid message for the open session is ignored.
    void handle(std::string_view url, const std::optional<AuthenticatedAppMessage>& message);
    // Ends the session and everything it started, the pairing host included. Any state, any number of
    // times.
    void cancel();

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::parley
