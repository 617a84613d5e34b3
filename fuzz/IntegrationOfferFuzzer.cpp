// Feeds arbitrary text to the reader of an integration-offer, as a provider's message would reach a
// consumer. Nothing may crash; an offer that reads, written again as a provider writes it, must read
// back to the same request.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parley/apps/IntegrationConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const VerifiedApplication provider{{"com.example.provider", "TEAMA1"}, {}, 1, nullptr};
    const auto offer = IntegrationConnectionRequest::fromOffer({std::string(text), provider});
    if (!offer) return 0;
    std::string written;
    IntegrationConnection::open([&](const auto&, const auto&, std::stop_token) { return provider; },
                                [&](const std::string& url, const VerifiedApplication&) { written = url; },
                                "/c", provider.identity, provider.identity.bundleID, offer->scopes,
                                offer->replacesID, offer->id);
    const auto again = IntegrationConnectionRequest::fromOffer({written, provider});
    if (!again || again->id != offer->id || again->scopes != offer->scopes ||
        again->replacesID != offer->replacesID)
        std::abort();
    return 0;
}
