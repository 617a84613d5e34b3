#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "parley/apps/ParleyApplications.h"
#include "parley/core/BoundedChannel.h"
#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// How a consumer learns the port a provider serves one of its pairings on today: the consumer opens a
// connect message in the provider ("parley-spike-provider://connect?request=…&pairing=…&callback=…")
// and the provider opens an endpoint message in the application the callback names
// ("parley-spike-consumer://endpoint?port=…&request=…"). `resolve` and `handle` are the consumer's
// half, `respond` and `makeReply` the provider's. Any thread.
class EndpointResolver {
  public:
    // How messages reach other applications.
    struct Workspace {
        // Writes a URL into the application at a location, starting it when none runs; a failed open
        // is reported through the callback with an error number, on any thread, and a success not at all.
        std::function<void(const std::string& url, const std::filesystem::path& application,
                           std::function<void(int code)> failed)>
            open;
        // The location of the one running application with the identifier; nothing when none or
        // several run or its location is not known.
        std::function<std::optional<std::filesystem::path>(std::string_view bundleID)> runningApplicationURL;

        // Through `openMessage` and `runningApplicationURL` of the applications, which must outlive it.
        static Workspace of(ParleyApplications& applications);
    };

    struct Reply {
        std::string url;
        // The consumer's bundle identifier, to which the reply goes.
        std::string callback;
    };

    static constexpr std::size_t kMaximumPending = 4;
    static constexpr double kReplySeconds = 15;

    explicit EndpointResolver(Workspace workspace, std::shared_ptr<TimerSource> timers = systemTimers());
    EndpointResolver(const EndpointResolver&) = delete;
    EndpointResolver& operator=(const EndpointResolver&) = delete;

    // Asks the provider at `provider` for the port of the pairing `pairingID`, with `callback` as the
    // consumer's own bundle identifier, and waits for the endpoint message. busy while 4 requests wait
    // (nothing is sent); unavailable at once when the provider cannot be opened; timedOut after 15 s;
    // CancellationError when `cancellation` is stopped. Blocks its caller.
    std::uint16_t resolve(const Uuid& pairingID, const std::filesystem::path& provider,
                          const std::string& callback, std::stop_token cancellation = {});
    // Takes any URL the consumer receives: an endpoint message of two items, "request" a waiting
    // request's UUID and "port" a number of 1 to 65535, ends that request's wait; everything else is
    // ignored and leaves the requests waiting.
    void handle(std::string_view url);
    std::size_t pendingCount() const;

    // The provider's answer to a received message for one pairing it serves on `port`: the endpoint
    // message, opened in the one running application the callback names. Nothing happens for a message
    // of another pairing, one that breaks the rules, a port of 0, or a callback application that does
    // not run exactly once at a known location. A failed open is only recorded in the transport
    // diagnostics ("callback open-failed code=<error number>").
    static void respond(const Workspace& workspace, std::string_view to, const Uuid& pairingID,
                        std::uint16_t port, const std::optional<std::set<std::string>>& allowedCallbacks);
    // The part of `respond` that decides and writes: the endpoint message and the callback, or nothing.
    // The connect message is read strictly (2048 bytes, values of 512); "pairing" must be the pairing's
    // upper-case text, "request" a UUID (echoed as it came), "callback" an acceptable callback.
    static std::optional<Reply> makeReply(std::string_view to, const Uuid& pairingID, std::uint16_t port,
                                          const std::optional<std::set<std::string>>& allowedCallbacks);

  private:
    Workspace workspace_;
    std::shared_ptr<TimerSource> timers_;
    mutable std::mutex lock_;
    std::map<Uuid, std::shared_ptr<BoundedChannel<std::uint16_t>>> pending_;
};

}  // namespace wharfside::parley
