/*
 * Carries out the consumer's two round trips of discoverable pairing over one-way URL messages.
 * Both go through `exchange`, which registers a wait in `pending_` under a fresh UUID, sends the
 * URL and blocks on a channel until `handle`, called on another thread, matches a reply to that
 * UUID. The offer that `discover` returns is the input of `pair`, which derives a credential from
 * it, shows the code, sends the consumer's key and gives the port of the ready message to `pair_`.
 * `lock_` guards `pending_` and `connecting_` and is released before sending, waiting or showing
 * the code.
 */
#include "parley/discovery/PairingDiscovery.h"

#include <map>
#include <utility>

#include "parley/core/ParleyError.h"
#include "parley/discovery/DiscoverablePairing.h"
#include "parley/messaging/PairingClient.h"
#include "parley/pairing/AppIdentity.h"
#include "parley/pairing/IntegrationMessages.h"
#include "parley/pairing/PairingKeyExchange.h"

namespace wharfside::parley {

PairingDiscovery::PairingDiscovery(ParleyApplications& applications)
    : PairingDiscovery(Collaborators{
          .send = [&applications](const std::string& url, const std::filesystem::path& applicationURL) {
              applications.openMessage(url, applicationURL);
          }}) {}

// The default `pair_` is built from the members `timers_` and `clock_`, since
// `collaborators.timers` has been moved from by then. That relies on the order of declaration in
// the class: both members must stay declared before `pair_`.
PairingDiscovery::PairingDiscovery(Collaborators collaborators)
    : send_(std::move(collaborators.send)),
      timers_(std::move(collaborators.timers)),
      clock_(collaborators.clock),
      pair_(collaborators.pair
                ? std::move(collaborators.pair)
                : Pair([timers = timers_, &clock = clock_](const PairingInvitation& invitation,
                                                           std::stop_token cancellation) {
                      return PairingClient::pair(invitation, std::move(cancellation), timers, clock);
                  })) {}

PairingDiscovery::Candidate PairingDiscovery::discover(const std::filesystem::path& applicationURL,
                                                       const std::string& providerBundleID,
                                                       const std::string& callback,
                                                       std::stop_token cancellation) {
    if (!isValidBundleIdentifier(providerBundleID) || !isValidBundleIdentifier(callback))
        fail(ParleyError::invalidInvitation);
    // This UUID is sent in the message and is also the key of the wait, so only a reply that
    // repeats it as "request" reaches this call.
    const Uuid request = Uuid::generate();
    const auto url = messageURL(
        kProviderScheme, DiscoverablePairing::kDiscoverHost,
        std::map<std::string, std::string>{{"callback", callback}, {"request", request.toString()}});
    if (cancellation.stop_requested()) throw CancellationError();
    const auto offer =
        exchange(request, DiscoverablePairing::kAvailableHost, url, applicationURL, cancellation);
    // The clock is read after the reply has come, so an offer that ran out during the wait is
    // refused.
    return readOffer(offer, applicationURL, providerBundleID, clock_.now());
}

PairingRecord PairingDiscovery::pair(const Candidate& candidate, const std::string& callback,
                                     const PresentCode& presentCode, std::stop_token cancellation) {
    {
        // The flag is tested and set under one lock, so of two simultaneous calls one gets busy at
        // once instead of queueing.
        std::lock_guard guard(lock_);
        if (connecting_) fail(ParleyError::busy);
        // An offer whose end is exactly now already counts as expired.
        if (!(clock_.now() < candidate.expiresAt)) fail(ParleyError::invitationExpired);
        if (!isValidBundleIdentifier(callback)) fail(ParleyError::invalidInvitation);
        connecting_ = true;
    }
    // Clears the flag on each way out from here on, exceptions included. It is created only after
    // the checks: a call refused with busy must not clear the flag of the pairing that is running.
    struct Connecting {
        PairingDiscovery& discovery;
        ~Connecting() {
            std::lock_guard guard(discovery.lock_);
            discovery.connecting_ = false;
        }
    } connecting{*this};

    // The credential's identifier doubles as the request identifier of the exchange below, so the
    // ready message is matched by it.
    const Uuid credentialID = Uuid::generate();
    const auto privateKey = PairingKeyExchange::PrivateKey::generate();
    const Bytes publicKey = privateKey.publicKey();
    // The derivation covers both public keys, the session, the credential's identifier and both
    // applications' identifiers. The provider must use the same values in the same roles, or the
    // two sides end with different codes and credentials.
    const auto agreed = PairingKeyExchange::derive(
        privateKey, candidate.publicKey,
        DiscoverablePairing::transcriptFields(candidate.publicKey, publicKey, candidate.id, credentialID,
                                              candidate.providerBundleID, callback),
        credentialID);
    if (presentCode) presentCode(agreed.verificationCode);

    const auto url = messageURL(kProviderScheme, DiscoverablePairing::kConnectHost,
                                std::map<std::string, std::string>{{"callback", callback},
                                                                   {"key", base64Encode(publicKey)},
                                                                   {"request", credentialID.toString()},
                                                                   {"session", candidate.id.toString()}});
    // `presentCode` may take a while; a cancellation during it is caught here, before the key is
    // sent.
    if (cancellation.stop_requested()) throw CancellationError();
    const auto ready =
        exchange(credentialID, DiscoverablePairing::kReadyHost, url, candidate.applicationURL, cancellation);
    const auto port = readReady(ready, candidate);
    if (cancellation.stop_requested()) throw CancellationError();
    // The invitation keeps the offer's own end, so time spent on the code and the ready message is
    // not given back. `connecting_` stays set until this call returns.
    return pair_(PairingInvitation(agreed.credential, port, candidate.providerBundleID, candidate.expiresAt),
                 cancellation);
}

std::string PairingDiscovery::exchange(const Uuid& request, std::string_view host, const std::string& url,
                                       const std::filesystem::path& applicationURL,
                                       const std::stop_token& cancellation) {
    // Room for one reply is enough, because `handle` removes the wait before it offers and so
    // cannot offer twice.
    auto channel = std::make_shared<Channel>(1);
    {
        std::lock_guard guard(lock_);
        // With four waits registered the fifth call is refused here, before anything is sent.
        if (pending_.size() >= kMaximumPending || !applicationURL.is_absolute()) fail(ParleyError::busy);
        // Registered before sending, since the reply may arrive on another thread before `send_`
        // has returned.
        pending_[request] = Pending{std::string(host), channel};
    }
    send_(url, applicationURL);
    std::optional<std::string> reply;
    std::exception_ptr failure;
    try {
        reply = withTimeout(
            kTimeout, [&](std::stop_token stop) { return channel->next(std::move(stop)); }, cancellation,
            *timers_);
    } catch (...) {
        // A timeout or cancellation is held back until the wait is removed; left in the map, it
        // would go on using one of the four places.
        failure = std::current_exception();
    }
    {
        std::lock_guard guard(lock_);
        // The entry is already gone when `handle` took it. Comparing the channel ensures that this
        // call erases no wait but its own.
        if (const auto it = pending_.find(request); it != pending_.end() && it->second.channel == channel)
            pending_.erase(it);
    }
    channel->finish();
    if (failure) std::rethrow_exception(failure);
    // The channel ended without a reply.
    if (!reply) throw CancellationError();
    return *reply;
}

void PairingDiscovery::handle(std::string_view url) {
    // Tries the URL as an offer, then as a ready message; one that reads as neither leaves the
    // loop and is dropped.
    for (const auto& [host, names] :
         {std::pair{DiscoverablePairing::kAvailableHost, &DiscoverablePairing::kAvailableNames},
          std::pair{DiscoverablePairing::kReadyHost, &DiscoverablePairing::kReadyNames}}) {
        const auto fields = parseURLMessage(url, kConsumerScheme, host, *names);
        if (!fields) continue;
        const auto request = Uuid::parse(fields->at("request"));
        if (!request) return;
        std::shared_ptr<Channel> channel;
        {
            std::lock_guard guard(lock_);
            const auto it = pending_.find(*request);
            // A reply of the other kind leaves its wait to run into its deadline.
            if (it == pending_.end() || it->second.host != host) return;
            // Taking the channel and erasing the wait happen under the same lock, so a repeated
            // reply finds no entry and is ignored.
            channel = std::move(it->second.channel);
            pending_.erase(it);
        }
        // The whole URL is passed on, not the parsed fields: the waiting thread parses it again in
        // `readOffer` or `readReady`, where a broken rule can be reported to the caller.
        channel->offer(std::string(url));
        channel->finish();
        return;
    }
}

PairingDiscovery::Candidate PairingDiscovery::readOffer(std::string_view url,
                                                        const std::filesystem::path& applicationURL,
                                                        const std::string& providerBundleID, Date now) {
    const auto fields = parseURLMessage(url, kConsumerScheme, DiscoverablePairing::kAvailableHost,
                                        DiscoverablePairing::kAvailableNames);
    if (!fields || fields->at("provider") != providerBundleID) fail(ParleyError::invalidInvitation);
    const auto session = Uuid::parse(fields->at("session"));
    const auto key = base64Decode(fields->at("key"));
    const auto expires = DiscoverablePairing::readExpires(fields->at("expires"));
    if (!session || !key || key->size() != DiscoverablePairing::kPublicKeyBytes || !expires)
        fail(ParleyError::invalidInvitation);
    const double seconds = now.unixSeconds();
    // With `now` at 1000 and the limit of 300 s, an end of 1001 or 1300 is taken, while 1000 and
    // 1301 are refused.
    if (!(*expires > seconds && *expires <= seconds + DiscoverablePairing::kMaximumLifetime))
        fail(ParleyError::invitationExpired);
    // The location is the caller's, not the reply's, so `pair` sends the key to the same place
    // that was asked for the offer.
    return Candidate{*session, applicationURL, providerBundleID, Date::fromUnixSeconds(*expires), *key};
}

std::uint16_t PairingDiscovery::readReady(std::string_view url, const Candidate& candidate) {
    const auto fields = parseURLMessage(url, kConsumerScheme, DiscoverablePairing::kReadyHost,
                                        DiscoverablePairing::kReadyNames);
    // The session is compared as text, so the same UUID written in lower case is refused.
    if (!fields || fields->at("session") != candidate.id.toString()) fail(ParleyError::invalidInvitation);
    const auto port = DiscoverablePairing::readPort(fields->at("port"));
    if (!port) fail(ParleyError::invalidInvitation);
    return *port;
}

}  // namespace wharfside::parley
