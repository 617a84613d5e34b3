// Feeds arbitrary text to both halves of the endpoint answers: as the reply a consumer receives for
// its one waiting request ("REQUEST" in the input stands for that request's id), and as the connect
// message a provider receives for its pairing. Nothing may crash, and a reply the provider writes is
// one the consumer takes.

#include <errno.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/MCPHostError.h"
#include "parley/apps/EndpointResolver.h"

namespace {

using namespace wharfside;
using parley::EndpointResolver;

const Uuid kPairing = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");

// The port a resolver takes from `reply` for its one request, or 0.
std::uint16_t resolved(std::string reply) {
    EndpointResolver* resolving = nullptr;
    EndpointResolver resolver(
        {.open =
             [&](const std::string& url, const std::filesystem::path&, std::function<void(int)> failed) {
                 const auto request = url.substr(url.find("request=") + 8, 36);
                 for (auto at = reply.find("REQUEST"); at != std::string::npos; at = reply.find("REQUEST"))
                     reply.replace(at, 7, request);
                 resolving->handle(reply);
                 // A reply it did not take leaves the request waiting: end it at once rather than wait.
                 if (resolving->pendingCount() != 0) failed(ENOENT);
             },
         .runningApplicationURL = {}});
    resolving = &resolver;
    try {
        return resolver.resolve(kPairing, "/p", "com.example.c");
    } catch (const wharfside::MCPHostError&) {
        return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    resolved(text);
    const auto reply = EndpointResolver::makeReply(text, kPairing, 4242, std::nullopt);
    if (!reply) return 0;
    if (reply->callback.empty() || reply->callback.size() > 255) std::abort();
    // The request it echoes is the one a consumer asked with.
    const auto request = reply->url.substr(reply->url.find("request=") + 8);
    std::string echoed = reply->url;
    echoed.replace(echoed.find("request=") + 8, request.size(), "REQUEST");
    if (resolved(echoed) != 4242) std::abort();
    return 0;
}
