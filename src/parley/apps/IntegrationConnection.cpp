/*
 * Runs the consumer's half of a connect handshake and sends or reads the offers that can precede
 * it. `connect` launches and proves the provider, files a one-place channel under a new request
 * UUID, sends its public key and waits; `receive` matches an incoming reply to that entry and
 * wakes it. `finish` then checks the reply, derives the credential, pairs and compares the record
 * with what was asked. The pending map and the connecting flag are shared between threads under
 * one mutex, which is not held during the launch, the sending, the wait or the pairing.
 */
#include "parley/apps/IntegrationConnection.h"

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/messaging/PairingClient.h"
#include "parley/pairing/ConnectionTranscript.h"
#include "parley/pairing/IntegrationMessages.h"

namespace wharfside::parley {

namespace {

namespace Messages = IntegrationConnectionMessages;

// The names expected in each message; the `fields->at` calls below rely on a message that matched
// having every one of them.
const std::set<std::string> kOfferNames = {"provider", "replacing", "request", "scopes"};
const std::set<std::string> kReadyNames = {"expires", "key", "port", "request", "session"};
const std::set<std::string> kErrorNames = {"error", "request"};

// The very process a request went to: the same application at the same location, with the same
// process id, and that process still the one proved then (while it runs, no other has its id).
bool isSameProcess(const VerifiedApplication& sender, const VerifiedApplication& peer) {
    // The peer's handle is tested for null before it is asked whether the process lives, so a peer
    // without a handle matches no sender and its replies are ignored.
    return sender.identity == peer.identity && sender.processIdentifier == peer.processIdentifier &&
           peer.process && peer.process->isAlive() &&
           normalizedLocation(sender.applicationURL) == normalizedLocation(peer.applicationURL);
}

}  // namespace

std::optional<IntegrationConnectionRequest> IntegrationConnectionRequest::fromOffer(
    const AuthenticatedAppMessage& offer) {
    const auto fields = messageFields(offer.url, kConsumerScheme, Messages::kOffer, kOfferNames);
    if (!fields) return std::nullopt;
    const auto id = Uuid::parse(fields->at("request"));
    // The name in the message must be that of the proved sender, so one application cannot make an
    // offer in the name of another.
    if (!id || fields->at("provider") != offer.sender.identity.bundleID) return std::nullopt;
    // Two levels of optional: the outer is empty for malformed text, the inner for an offer that
    // replaces nothing. Only the first refuses the offer.
    const auto replacing = optionalUUID(fields->at("replacing"));
    const auto scopes = decodeScopes(fields->at("scopes"));
    if (!replacing || !scopes) return std::nullopt;
    return IntegrationConnectionRequest{*id, offer.sender, *scopes, *replacing};
}

// Sets only the launcher and the sender; the other constructor fills in the pairing and the key
// source, and the rest keep their defaults.
IntegrationConnection::IntegrationConnection(ParleyApplications& applications)
    : IntegrationConnection(Collaborators{
          .launch =
              [&applications](const std::filesystem::path& application, const AppIdentity& identity,
                              std::stop_token cancellation) {
                  return applications.launchVerifiedApplication(application, identity,
                                                                std::move(cancellation));
              },
          .send = [&applications](
                      const std::string& url,
                      const VerifiedApplication& target) { applications.sendMessage(url, target); }}) {}

IntegrationConnection::IntegrationConnection(Collaborators collaborators) : c_(std::move(collaborators)) {
    // The default takes a share of the timers and the address of the clock itself, not of this
    // object.
    if (!c_.pair)
        c_.pair = [timers = c_.timers, clock = &c_.clock](const PairingInvitation& invitation,
                                                          std::stop_token cancellation) {
            return PairingClient::pair(invitation, std::move(cancellation), timers, *clock);
        };
    if (!c_.ephemeralKeys) c_.ephemeralKeys = [] { return PairingKeyExchange::PrivateKey::generate(); };
}

bool IntegrationConnection::connecting() const {
    std::lock_guard guard(lock_);
    return connecting_;
}

std::size_t IntegrationConnection::pendingCount() const {
    std::lock_guard guard(lock_);
    return pending_.size();
}

PairingRecord IntegrationConnection::connect(const std::filesystem::path& provider,
                                             const AppIdentity& identity, const std::string& consumerBundleID,
                                             const std::set<std::string>& scopes,
                                             const std::optional<Uuid>& replacing,
                                             const std::optional<Uuid>& origin,
                                             std::stop_token cancellation) {
    std::string encodedScopes;
    {
        std::lock_guard guard(lock_);
        if (connecting_) fail(ParleyError::busy);
        if (!isValidBundleIdentifier(consumerBundleID)) fail(ParleyError::invalidMessage);
        encodedScopes = encodeScopes(scopes);
        // Set last, after the checks that can throw: `ending` does not exist yet, so a refused
        // identifier or scope set would otherwise leave the object busy for good.
        connecting_ = true;
    }
    // Every way out, a failure included, ends the connect and its request.
    std::optional<Uuid> request;
    // `request` is empty until the launch has succeeded, so a failed launch only clears the flag.
    // `removePending` takes the same non-recursive mutex and must therefore run before the guard
    // here. The flag falls last, so the next connect starts with this request already gone.
    struct Ending {
        IntegrationConnection& connection;
        std::optional<Uuid>& request;
        ~Ending() {
            if (request) connection.removePending(*request);
            std::lock_guard guard(connection.lock_);
            connection.connecting_ = false;
        }
    } ending{*this, request};

    checkCancellation(cancellation);
    const VerifiedApplication peer = c_.launch(provider, identity, cancellation);
    // The launch can take seconds; a stop that came meanwhile ends the connect before anything is
    // sent.
    checkCancellation(cancellation);

    request = Uuid::generate();
    // The private half stays in this call and goes on to `finish`; only the public half is put in
    // the message.
    const auto key = c_.ephemeralKeys();
    const std::string url = messageURL(kProviderScheme, Messages::kConnect,
                                       std::map<std::string, std::string>{
                                           {"consumer", consumerBundleID},
                                           {"key", base64Encode(key.publicKey())},
                                           {"origin", optionalUUIDText(origin)},
                                           {"replacing", optionalUUIDText(replacing)},
                                           {"request", request->toString()},
                                           {"scopes", encodedScopes},
                                       });
    // One reply is kept, the first.
    auto replies = std::make_shared<BoundedChannel<std::string>>(1);
    {
        // The entry must be in the map before the message goes out, because `receive` may run on
        // another thread before `send` returns and would drop a reply it cannot match. The peer is
        // kept with it for that comparison.
        std::lock_guard guard(lock_);
        pending_[*request] = Pending{peer, replies};
    }
    c_.send(url, peer);
    // An integration-error ends the channel with an exception, which leaves through this wait.
    // `cancellation` is copied, not moved, since `finish` still checks it.
    const std::string reply = withTimeout(
        c_.timeout, [&](std::stop_token token) { return firstValue(*replies, std::move(token)); },
        cancellation, *c_.timers);
    removePending(*request);
    return finish(reply, identity, consumerBundleID, scopes, encodedScopes, replacing, origin, *request, key,
                  cancellation);
}

// Works from its arguments and the collaborators alone and never takes the lock. The checks run
// from cheap to costly: the form of the reply, its end time, the key agreement, the pairing, and
// last the record that came back.
PairingRecord IntegrationConnection::finish(
    const std::string& reply, const AppIdentity& identity, const std::string& consumerBundleID,
    const std::set<std::string>& scopes, const std::string& encodedScopes,
    const std::optional<Uuid>& replacing, const std::optional<Uuid>& origin, const Uuid& request,
    const PairingKeyExchange::PrivateKey& key, std::stop_token cancellation) const {
    const auto fields = messageFields(reply, kConsumerScheme, Messages::kReady, kReadyNames);
    if (!fields) fail(ParleyError::invalidMessage);
    const auto session = Uuid::parse(fields->at("session"));
    const auto providerKey = base64Decode(fields->at("key"));
    const auto port = readPort(fields->at("port"));
    const auto expires = readSeconds(fields->at("expires"));
    // The key's length is checked here, before it enters the transcript and the key agreement.
    if (!session || !providerKey || providerKey->size() != PairingKeyExchange::PrivateKey::kRawBytes ||
        !port || !expires)
        fail(ParleyError::invalidMessage);
    const Date expiresAt = Date::fromUnixSeconds(*expires);
    const Date now = c_.clock.now();
    // An end equal to now is already too late. With now at 1000 s, an end of 1000 is refused, 1001
    // to 1120 are accepted and 1121 is refused.
    if (!(expiresAt > now) || expiresAt > now.addingSeconds(kMaximumSessionSeconds))
        fail(ParleyError::invitationExpired);

    // Only the provider's key and the session come from the reply. Everything else is what this
    // side asked with, so the credential depends on the request as it was sent; `encodedScopes` is
    // the very text that went into the message.
    const ConnectionTranscript transcript{.providerKey = *providerKey,
                                          .consumerKey = key.publicKey(),
                                          .session = *session,
                                          .request = request,
                                          .providerBundleID = identity.bundleID,
                                          .consumerBundleID = consumerBundleID,
                                          .scopes = encodedScopes,
                                          .replacing = replacing,
                                          .origin = origin};
    const PairingCredential credential = transcript.credential(key, *providerKey);
    // Last chance to stop before the provider's port is contacted.
    checkCancellation(cancellation);

    const PairingInvitation invitation(credential, *port, identity.bundleID, expiresAt);
    const PairingRecord record = c_.pair(invitation, cancellation);
    record.validate();
    // The scopes must be equal, not merely contained: a record for one of two requested scopes is
    // refused as well. `replacesID` matches when both are empty or both hold the same UUID. The
    // consumer identity is tested for presence before it is read.
    if (record.providerBundleID != identity.bundleID || !record.consumerIdentity ||
        record.consumerIdentity->bundleID != consumerBundleID || record.scopes != scopes ||
        record.replacesID != replacing)
        fail(ParleyError::permissionDenied);
    // A stop during the pairing wins over a finished record: the caller gets CancellationError and
    // no record.
    checkCancellation(cancellation);
    return record;
}

void IntegrationConnection::receive(const AuthenticatedAppMessage& message) {
    std::optional<std::map<std::string, std::string>> fields;
    bool ready = false;
    // A message is tried as a ready first and as an error second; one that fits neither is dropped
    // before the lock is taken.
    if ((fields = messageFields(message.url, kConsumerScheme, Messages::kReady, kReadyNames)))
        ready = true;
    else if (!(fields = messageFields(message.url, kConsumerScheme, Messages::kError, kErrorNames)))
        return;
    const auto request = Uuid::parse(fields->at("request"));
    if (!request) return;
    std::shared_ptr<BoundedChannel<std::string>> replies;
    {
        std::lock_guard guard(lock_);
        const auto it = pending_.find(*request);
        // Another process, even of the same application, cannot answer: the connect keeps waiting.
        if (it == pending_.end() || !isSameProcess(message.sender, it->second.peer)) return;
        // The entry leaves the map in the same hold of the lock that found it, so a repeated reply
        // finds nothing. The channel is used only after the lock is released, so the thread it
        // wakes can take the lock at once.
        replies = std::move(it->second.replies);
        pending_.erase(it);
    }
    if (ready) {
        // The whole URL is handed over and read again by `finish`. A ready with a bad port or key
        // therefore fails the connect with invalidMessage instead of being ignored here.
        replies->offer(message.url);
        replies->finish();
    } else {
        // The named error becomes the exception that ends the wait in `connect`.
        const auto error = fromRaw<ParleyError>(fields->at("error")).value_or(ParleyError::unavailable);
        replies->finish(std::make_exception_ptr(makeError(error)));
    }
}

// May be called for a request that was answered, removed earlier or never filed; it then does
// nothing. `connect` relies on that, calling it after the reply and again through `ending`.
void IntegrationConnection::removePending(const Uuid& request) {
    std::shared_ptr<BoundedChannel<std::string>> replies;
    {
        std::lock_guard guard(lock_);
        const auto it = pending_.find(request);
        if (it == pending_.end()) return;
        replies = std::move(it->second.replies);
        pending_.erase(it);
    }
    // Ends the channel with neither a value nor an error, outside the lock.
    replies->finish();
}

Uuid IntegrationConnection::open(ParleyApplications& applications, const std::filesystem::path& consumer,
                                 const AppIdentity& identity, const std::string& providerBundleID,
                                 const std::set<std::string>& scopes, const std::optional<Uuid>& replacing,
                                 const Uuid& requestID, std::stop_token cancellation) {
    // Wraps the applications as a launcher and a sender, both used only during this call, and
    // leaves the work to the other overload.
    return open(
        [&applications](const std::filesystem::path& application, const AppIdentity& peer,
                        std::stop_token token) {
            return applications.launchVerifiedApplication(application, peer, std::move(token));
        },
        [&applications](const std::string& url, const VerifiedApplication& target) {
            applications.sendMessage(url, target);
        },
        consumer, identity, providerBundleID, scopes, replacing, requestID, std::move(cancellation));
}

Uuid IntegrationConnection::open(const Launch& launch, const Send& send,
                                 const std::filesystem::path& consumer, const AppIdentity& identity,
                                 const std::string& providerBundleID, const std::set<std::string>& scopes,
                                 const std::optional<Uuid>& replacing, const Uuid& requestID,
                                 std::stop_token cancellation) {
    // The identifier and the scopes are checked before the launch, so bad input starts no
    // application.
    if (!isValidBundleIdentifier(providerBundleID)) fail(ParleyError::invalidMessage);
    const std::string encodedScopes = encodeScopes(scopes);
    const VerifiedApplication peer = launch(consumer, identity, cancellation);
    checkCancellation(cancellation);
    // Nothing is filed here and no answer is awaited; the caller recognises a later connect by
    // `requestID`, which it chose itself.
    send(messageURL(kConsumerScheme, Messages::kOffer,
                    std::map<std::string, std::string>{{"provider", providerBundleID},
                                                       {"replacing", optionalUUIDText(replacing)},
                                                       {"request", requestID.toString()},
                                                       {"scopes", encodedScopes}}),
         peer);
    return requestID;
}

}  // namespace wharfside::parley
