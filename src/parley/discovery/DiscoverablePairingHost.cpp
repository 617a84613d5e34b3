/*
 * Runs the provider's side of discoverable pairing. Starting opens a session of limited length,
 * discover messages are answered with its public key, and the first connect message whose key is
 * accepted ends the session and hands over to a pairing host, whose port is then sent to the
 * consumer. The public class forwards to a shared Core, which detached threads hold only weakly
 * while they wait or start the host. One mutex guards the changing state, and a generation
 * identifier, renewed by each start, cancel and destruction, tells a late thread that its work is
 * over.
 */
#include "parley/discovery/DiscoverablePairingHost.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "parley/core/ParleyError.h"
#include "parley/discovery/DiscoverablePairing.h"
#include "parley/pairing/AppIdentity.h"
#include "parley/pairing/IntegrationMessages.h"
#include "parley/pairing/PairingKeyExchange.h"

namespace wharfside::parley {

namespace {

using Fields = std::map<std::string, std::string>;

// The pairing host never waits less than this, however little of the session is left.
constexpr double kShortestHostLifetime = 0.001;

// Fits PairingHost::start to the StartHost signature; it is what Core uses when the collaborators
// supply no function of their own.
PairingInvitation startPairingHost(PairingHost& host, const PairingCredential& credential,
                                   const std::string& providerBundleID, double lifetime,
                                   PairingHost::Handler handler, std::stop_token cancellation) {
    return host.start(credential, providerBundleID, lifetime, std::move(handler), nullptr,
                      std::move(cancellation));
}

}  // namespace

// Must be owned by a shared_ptr, because weak_from_this() gives the threads their way back to it.
struct DiscoverablePairingHost::Core : std::enable_shared_from_this<DiscoverablePairingHost::Core> {
    struct Session {
        Uuid id;
        std::string provider;
        // Absent when start() was given no list; a list that was given has at least one entry.
        std::optional<std::set<std::string>> callbacks;
        PairingKeyExchange::PrivateKey identity;
        // Kept beside the private key so that the offer and the transcript use the same bytes.
        Bytes publicKey;
        Date expiresAt;
        Approve approve;
    };

    // What a connect message hands over to the pairing host.
    struct HandOff {
        // The same object as Core::host, so a cancel can stop it while the hand-off thread is
        // still starting it.
        std::shared_ptr<PairingHost> host;
        std::string provider;
        PairingKeyExchange::Result result;
        Date expiresAt;
        // Seconds from the connect to the session's end; may be zero or less.
        double remaining;
        Approve approve;
        Request request;
        // The generation at the time of the connect; sendReady() compares it with the current one.
        Uuid generation;
        Uuid requestID;
        Uuid sessionID;
        std::filesystem::path applicationURL;
        StartHost startHost;
    };

    explicit Core(Collaborators c)
        : send(std::move(c.send)),
          callback(std::move(c.callback)),
          timers(std::move(c.timers)),
          clock(c.clock),
          startHost(c.startHost ? std::move(c.startHost) : StartHost(startPairingHost)) {}

    // Both functions are called with the lock held. The mutex is not recursive, so they must not
    // call back into this host on the same thread.
    const Send send;
    const Callback callback;
    const std::shared_ptr<TimerSource> timers;
    const platform::Clock& clock;
    const StartHost startHost;

    // Guards all the members below. The ones above are const or references and are read without
    // it.
    mutable std::mutex lock;
    std::optional<Session> session;
    // Set by a connect and kept until a cancel, the expiry or destruction, even if the hand-off
    // fails; start() reports busy for that long.
    std::shared_ptr<PairingHost> host;
    // The stop source of the hand-off thread; the next one belongs to the thread that waits for
    // the session's end.
    std::optional<std::stop_source> operation;
    std::optional<std::stop_source> expiry;
    Uuid generation = Uuid::generate();
    std::int64_t discoveryReplies = 0;
    std::int64_t keyAttempts = 0;

    Date start(const std::string& provider, std::optional<std::set<std::string>> callbacks, double lifetime,
               Approve approve) {
        std::lock_guard guard(lock);
        // A session past its end still counts as busy until the expiry thread has cleared it,
        // although isActive() is already false.
        if (session || host) fail(ParleyError::busy);
        // Not-a-number fails both comparisons, infinity the second.
        if (!(lifetime > 0 && lifetime <= kMaximumLifetime)) fail(ParleyError::invalidInvitation);
        if (!isValidBundleIdentifier(provider)) fail(ParleyError::invalidInvitation);
        if (callbacks && (callbacks->empty() || callbacks->size() > IntegrationMessages::kMaximumCallbacks ||
                          !std::all_of(callbacks->begin(), callbacks->end(),
                                       [](const std::string& id) { return isValidBundleIdentifier(id); })))
            fail(ParleyError::invalidInvitation);
        // Made before anything changes, so a failing random source leaves the host as it was.
        auto identity = PairingKeyExchange::PrivateKey::generate();
        auto publicKey = identity.publicKey();
        const Date expiresAt = clock.now().addingSeconds(lifetime);
        // Ties the expiry thread started below to this session alone. The two counters restart
        // with it, so the limits on replies and key attempts hold per session.
        generation = Uuid::generate();
        discoveryReplies = 0;
        keyAttempts = 0;
        session.emplace(Session{Uuid::generate(), provider, std::move(callbacks), std::move(identity),
                                std::move(publicKey), expiresAt, std::move(approve)});
        expiry.emplace();
        startExpiry(lifetime, generation, expiry->get_token());
        return expiresAt;
    }

    bool isActive() const {
        std::lock_guard guard(lock);
        // The end itself is outside the session: with a start at 1000 and a lifetime of 300, it is
        // active at 1299.9 and not at 1300. It also turns false once a connect has taken the
        // session, even while the pairing host runs.
        return session && clock.now() < session->expiresAt;
    }

    // The session's end winds up whatever it led to, unless a cancel or a new start came first.
    void startExpiry(double lifetime, Uuid remembered, std::stop_token token) {
        // The weak pointer keeps a waiting thread from prolonging Core's life, and the timers are
        // copied because the wait may outlast Core.
        std::thread([weak = weak_from_this(), timers = timers, lifetime, remembered, token] {
            try {
                // A wait that throws ends the thread without cancelling anything.
                wait(lifetime, token, *timers);
            } catch (...) {
                return;
            }
            if (auto core = weak.lock()) core->cancel(remembered);
        }).detach();
    }

    // Only under `onlyUnder`, when given: the generation the caller's work was started under.
    void cancel(std::optional<Uuid> onlyUnder = std::nullopt) {
        // The work is moved out under the lock and stopped after it is released. request_stop()
        // runs registered stop callbacks on this very thread, and one that needed the lock would
        // otherwise deadlock.
        std::optional<std::stop_source> stoppedOperation;
        std::optional<std::stop_source> stoppedExpiry;
        std::shared_ptr<PairingHost> taken;
        {
            std::lock_guard guard(lock);
            // If the expiry of generation A arrives after a cancel has made it B, A no longer
            // matches and nothing newer is touched.
            if (onlyUnder && generation != *onlyUnder) return;
            // From here on sendReady() refuses the old hand-off, even before its stop has been
            // requested below.
            generation = Uuid::generate();
            session.reset();
            stoppedOperation = std::exchange(operation, std::nullopt);
            stoppedExpiry = std::exchange(expiry, std::nullopt);
            // Leaves host null, so a new start() is possible as soon as the lock is free.
            taken = std::move(host);
        }
        if (stoppedOperation) stoppedOperation->request_stop();
        if (stoppedExpiry) stoppedExpiry->request_stop();
        if (taken) taken->stop();
    }

    // The owner let go: no task acts any more, and the pairing host is only released.
    void abandon() {
        std::optional<std::stop_source> stoppedOperation;
        std::optional<std::stop_source> stoppedExpiry;
        // Declared outside the locked block, so that if this is the last reference, the pairing
        // host is destroyed after the lock is released.
        std::shared_ptr<PairingHost> released;
        {
            std::lock_guard guard(lock);
            generation = Uuid::generate();
            session.reset();
            stoppedOperation = std::exchange(operation, std::nullopt);
            stoppedExpiry = std::exchange(expiry, std::nullopt);
            released = std::move(host);
        }
        if (stoppedOperation) stoppedOperation->request_stop();
        if (stoppedExpiry) stoppedExpiry->request_stop();
    }

    void handle(std::string_view url, const std::optional<AuthenticatedAppMessage>& message) {
        std::lock_guard guard(lock);
        // Without a running session messages are dropped silently. That includes a second connect
        // after one has been accepted.
        if (!session || !(clock.now() < session->expiresAt)) return;
        if (const auto fields = parseURLMessage(url, kProviderScheme, DiscoverablePairing::kDiscoverHost,
                                                DiscoverablePairing::kDiscoverNames)) {
            discovery(*fields, url, message);
            return;
        }
        if (const auto fields = parseURLMessage(url, kProviderScheme, DiscoverablePairing::kConnectHost,
                                                DiscoverablePairing::kConnectNames))
            connect(*fields, url, message);
    }

    // The consumer named by "callback" may use the session, and it is the proved sender: anyone else
    // could put in its own key under that name, or use up the session's replies and attempts.
    bool isConsumer(const std::string& consumer, std::string_view url,
                    const std::optional<AuthenticatedAppMessage>& message) const {
        // The URL must match as well as the sender, so proof given for one message cannot vouch
        // for another. Reads the session unchecked: callers hold the lock and know that it exists.
        return isAcceptableCallback(consumer, session->callbacks) && message && message->url == url &&
               message->sender.identity.bundleID == consumer;
    }

    void discovery(const Fields& fields, std::string_view url,
                   const std::optional<AuthenticatedAppMessage>& message) {
        const auto& request = fields.at("request");
        const auto& consumer = fields.at("callback");
        if (!Uuid::parse(request) || !isConsumer(consumer, url, message)) return;
        const auto applicationURL = callback(consumer);
        // Tested before counting, so a consumer for which no application URL is found uses up no
        // reply.
        if (!applicationURL || discoveryReplies >= kMaximumDiscoveryReplies) return;
        ++discoveryReplies;
        // The request goes back in the consumer's own spelling, not reformatted from the parsed
        // identifier.
        send(messageURL(kConsumerScheme, DiscoverablePairing::kAvailableHost,
                        std::map<std::string, std::string>{
                            {"expires", DiscoverablePairing::expiresText(session->expiresAt.unixSeconds())},
                            {"key", base64Encode(session->publicKey)},
                            {"provider", session->provider},
                            {"request", request},
                            {"session", session->id.toString()}}),
             *applicationURL);
    }

    void connect(const Fields& fields, std::string_view url,
                 const std::optional<AuthenticatedAppMessage>& message) {
        const auto requestID = Uuid::parse(fields.at("request"));
        const auto& consumer = fields.at("callback");
        // The session is compared as text, so the same identifier in another letter case is
        // refused, whereas the request only has to parse.
        if (!requestID || fields.at("session") != session->id.toString() ||
            !isConsumer(consumer, url, message))
            return;
        const auto key = base64Decode(fields.at("key"));
        // A key that is not base64 or has the wrong length, such as 31 bytes, is dropped before it
        // costs an attempt.
        if (!key || key->size() != DiscoverablePairing::kPublicKeyBytes) return;
        const auto applicationURL = callback(consumer);
        if (!applicationURL || keyAttempts >= kMaximumKeyAttempts) return;
        // Counted before the derivation, so that keys which make it throw also run into the limit.
        ++keyAttempts;
        std::optional<PairingKeyExchange::Result> result;
        try {
            // The transcript binds the result to both keys, the session, the request and both
            // bundle identifiers; the consumer must build the same fields to arrive at the same
            // result.
            result = PairingKeyExchange::derive(
                session->identity, *key,
                DiscoverablePairing::transcriptFields(session->publicKey, *key, session->id, *requestID,
                                                      session->provider, consumer),
                *requestID);
        } catch (...) {
            // A key the agreement refuses: the attempt counts, the session stays open.
            return;
        }
        // A session pairs one consumer; its generation stays for the hand-off to check against.
        Session ended = std::move(*session);
        // Moving out of an optional leaves it engaged, so without this reset the emptied session
        // would still pass for an open one.
        session.reset();
        // Set under the same lock that ended the session, so start() stays busy without a gap and
        // a cancel finds a host to stop.
        host = std::make_shared<PairingHost>(timers, clock);
        // Copies the verification code before the result is moved into the hand-off below.
        Request request{consumer, result->verificationCode};
        HandOff handOff{host,
                        ended.provider,
                        std::move(*result),
                        ended.expiresAt,
                        ended.expiresAt.secondsSinceReferenceDate - clock.now().secondsSinceReferenceDate,
                        std::move(ended.approve),
                        std::move(request),
                        generation,
                        *requestID,
                        ended.id,
                        *applicationURL,
                        startHost};
        operation.emplace();
        const auto token = operation->get_token();
        // The thread owns its hand-off data and needs neither the lock nor a living Core to start
        // the host, so this call returns without waiting for it.
        std::thread([weak = weak_from_this(), handOff = std::move(handOff), token] {
            runHandOff(weak, handOff, token);
        }).detach();
    }

    // Starts the pairing host, then sends the ready message through Core if that still exists. On
    // each path where no ready message goes out after a start, the host is stopped, since the
    // consumer was never told its port.
    static void runHandOff(const std::weak_ptr<Core>& weak, const HandOff& handOff, std::stop_token token) {
        PairingHost::Handler approval = [approve = handOff.approve,
                                         request = handOff.request](std::stop_token stop) {
            // A stop requested before the approval begins ends it here, without asking the owner.
            if (stop.stop_requested()) throw CancellationError();
            return approve(request, stop);
        };
        std::optional<PairingInvitation> invitation;
        try {
            // The remaining time can have run out since the connect was checked: with -2 seconds
            // left the host gets 0.001. sendReady() then withholds the message, as the session's
            // end has passed.
            invitation = handOff.startHost(*handOff.host, handOff.result.credential, handOff.provider,
                                           std::max(handOff.remaining, kShortestHostLifetime),
                                           std::move(approval), token);
        } catch (...) {
            // Only the pairing host is stopped; Core keeps its reference until it is wound up.
            handOff.host->stop();
            return;
        }
        // The locked pointer keeps Core alive until sendReady() has returned.
        if (auto core = weak.lock(); core && core->sendReady(handOff, invitation->port, token)) return;
        handOff.host->stop();
    }

    // "pairing-ready", unless the hand-off was cancelled, the session's work was wound up or its time
    // has passed meanwhile. Under the lock, so a cancel comes either before or after the message.
    bool sendReady(const HandOff& handOff, std::uint16_t port, const std::stop_token& token) {
        std::lock_guard guard(lock);
        // The generation first: once the owner let go, not even its clock is touched.
        if (token.stop_requested() || generation != handOff.generation || !(clock.now() < handOff.expiresAt))
            return false;
        send(messageURL(kConsumerScheme, DiscoverablePairing::kReadyHost,
                        std::map<std::string, std::string>{{"port", std::to_string(port)},
                                                           {"request", handOff.requestID.toString()},
                                                           {"session", handOff.sessionID.toString()}}),
             handOff.applicationURL);
        return true;
    }
};

// The applications are captured by reference and must outlive this object.
DiscoverablePairingHost::DiscoverablePairingHost(ParleyApplications& applications)
    : DiscoverablePairingHost(Collaborators{
          .send =
              [&applications](const std::string& url, const std::filesystem::path& applicationURL) {
                  applications.openMessage(url, applicationURL);
              },
          .callback =
              [&applications](const std::string& bundleID) {
                  return applications.runningApplicationURL(bundleID);
              }}) {}

DiscoverablePairingHost::DiscoverablePairingHost(Collaborators collaborators)
    : core_(std::make_shared<Core>(std::move(collaborators))) {}

DiscoverablePairingHost::~DiscoverablePairingHost() {
    // Takes the lock, so it waits for a message being sent, and renews the generation, so no
    // hand-off sends one after the destructor has returned.
    core_->abandon();
}

Date DiscoverablePairingHost::start(const std::string& providerBundleID,
                                    std::optional<std::set<std::string>> callbacks, double lifetime,
                                    Approve approve) {
    return core_->start(providerBundleID, std::move(callbacks), lifetime, std::move(approve));
}

bool DiscoverablePairingHost::isActive() const {
    return core_->isActive();
}

void DiscoverablePairingHost::handle(std::string_view url,
                                     const std::optional<AuthenticatedAppMessage>& message) {
    core_->handle(url, message);
}

void DiscoverablePairingHost::cancel() {
    // Passes no generation, so it winds up whatever is current, and does no harm when nothing is
    // running.
    core_->cancel();
}

}  // namespace wharfside::parley
