/*
 * A consumer asks a provider for a port through one URL message and blocks until a second URL
 * message brings it. `resolve` files a one-place channel under a fresh request UUID, opens the
 * connect message and waits on the channel; `handle` finds the channel by that UUID and puts the
 * port in. The map of waiting requests is their shared state, and its mutex is released before a
 * message is opened or a wait begins. The provider's half, `respond` and `makeReply`, is static
 * and touches none of that state.
 */
#include "parley/apps/EndpointResolver.h"

#include <vector>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/IntegrationMessages.h"

namespace wharfside::parley {

namespace {

// Both halves use these hosts: `resolve` writes the first and `makeReply` expects it, `makeReply`
// writes the second and `handle` expects it.
constexpr std::string_view kConnectHost = "connect";
constexpr std::string_view kEndpointHost = "endpoint";

// The value of the first item of the name; nothing when there is none or it has no value.
std::optional<std::string> firstValueNamed(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& items, std::string_view name) {
    // The first match decides even when it has no value; a later item of the same name is not
    // looked at.
    for (const auto& [itemName, value] : items)
        if (itemName == name) return value;
    return std::nullopt;
}

}  // namespace

EndpointResolver::Workspace EndpointResolver::Workspace::of(ParleyApplications& applications) {
    return Workspace{.open =
                         [&applications](const std::string& url, const std::filesystem::path& application,
                                         std::function<void(int)> failed) {
                             applications.openMessage(url, application, std::move(failed));
                         },
                     .runningApplicationURL =
                         [&applications](std::string_view bundleID) {
                             return applications.runningApplicationURL(bundleID);
                         }};
}

EndpointResolver::EndpointResolver(Workspace workspace, std::shared_ptr<TimerSource> timers)
    : workspace_(std::move(workspace)), timers_(std::move(timers)) {}

std::size_t EndpointResolver::pendingCount() const {
    std::lock_guard guard(lock_);
    return pending_.size();
}

std::uint16_t EndpointResolver::resolve(const Uuid& pairingID, const std::filesystem::path& provider,
                                        const std::string& callback, std::stop_token cancellation) {
    const Uuid request = Uuid::generate();
    // One port is kept, the first, so a reply that comes before the wait begins is not lost.
    auto ports = std::make_shared<BoundedChannel<std::uint16_t>>(1);
    {
        std::lock_guard guard(lock_);
        // The count and the insertion share one hold of the lock, so two callers cannot both take
        // the last place. With 3 waiting, the next gets in and the one after it sees 4 and fails.
        if (pending_.size() >= kMaximumPending) fail(ParleyError::busy);
        pending_.emplace(request, ports);
    }
    // Runs on return and on a throw alike. The erase does nothing when `handle` has already taken
    // the entry out.
    struct Ending {
        EndpointResolver& resolver;
        const Uuid& request;
        BoundedChannel<std::uint16_t>& ports;
        ~Ending() {
            {
                std::lock_guard guard(resolver.lock_);
                resolver.pending_.erase(request);
            }
            ports.finish();
        }
    } ending{*this, request, *ports};

    const std::string url = messageURL(kProviderScheme, kConnectHost,
                                       std::vector<std::pair<std::string, std::string>>{
                                           {"request", request.toString()},
                                           {"pairing", pairingID.toString()},
                                           {"callback", callback},
                                       });
    // Whatever the failure, the provider is unavailable, and that is known at once.
    workspace_.open(url, provider, [ports](int) {
        // The lambda owns a share of the channel because a failed open may be reported after
        // `resolve` has returned.
        ports->finish(std::make_exception_ptr(makeError(ParleyError::unavailable)));
    });
    return withTimeout(
        kReplySeconds,
        [&](std::stop_token token) {
            const auto port = ports->next(token);
            // A channel that ended without a port counts as cancelled, and so does a port that
            // arrives together with a stop.
            if (!port || token.stop_requested()) throw CancellationError();
            return *port;
        },
        std::move(cancellation), *timers_);
}

void EndpointResolver::handle(std::string_view url) {
    const auto parts = URLComponents::parse(url);
    if (!parts || parts->scheme != kConsumerScheme || parts->host != kEndpointHost || !parts->query) return;
    const auto items = queryItems(*parts->query);
    // With exactly two items and both names required below, a repeated name such as
    // "port=5&port=6" leaves "request" missing and is ignored.
    if (items.size() != 2) return;
    const auto requestText = firstValueNamed(items, "request");
    const auto portText = firstValueNamed(items, "port");
    const auto request = requestText ? Uuid::parse(*requestText) : std::nullopt;
    const auto port = portText ? readPort(*portText) : std::nullopt;
    if (!request || !port) return;
    std::shared_ptr<BoundedChannel<std::uint16_t>> ports;
    {
        std::lock_guard guard(lock_);
        const auto it = pending_.find(*request);
        if (it == pending_.end()) return;
        // Taking the entry out under the lock lets one reply through per request; a second with
        // the same UUID finds nothing.
        ports = std::move(it->second);
        pending_.erase(it);
    }
    // The port goes in before the end is marked, or the waiter could see an ended channel with no
    // value.
    ports->offer(*port);
    ports->finish();
}

void EndpointResolver::respond(const Workspace& workspace, std::string_view to, const Uuid& pairingID,
                               std::uint16_t port,
                               const std::optional<std::set<std::string>>& allowedCallbacks) {
    const auto reply = makeReply(to, pairingID, port, allowedCallbacks);
    if (!reply) return;
    const auto location = workspace.runningApplicationURL(reply->callback);
    if (!location) return;
    workspace.open(reply->url, *location, [](int code) {
        TransportDiagnostics::recordIfEnabled(
            [code] { return "callback open-failed code=" + std::to_string(code); });
    });
}

std::optional<EndpointResolver::Reply> EndpointResolver::makeReply(
    std::string_view to, const Uuid& pairingID, std::uint16_t port,
    const std::optional<std::set<std::string>>& allowedCallbacks) {
    // `handle` ignores a port of 0, so such a reply would leave its request waiting until the time
    // runs out.
    if (port == 0) return std::nullopt;
    const auto fields =
        parseURLMessage(to, kProviderScheme, kConnectHost, {"pairing", "request", "callback"});
    if (!fields || fields->at("pairing") != pairingID.toString() || !Uuid::parse(fields->at("request")) ||
        !isAcceptableCallback(fields->at("callback"), allowedCallbacks))
        return std::nullopt;
    // The map sorts its names, which puts "port" before "request".
    return Reply{messageURL(kConsumerScheme, kEndpointHost,
                            std::map<std::string, std::string>{{"port", std::to_string(port)},
                                                               {"request", fields->at("request")}}),
                 fields->at("callback")};
}

}  // namespace wharfside::parley
