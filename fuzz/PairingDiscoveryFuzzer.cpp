// Feeds arbitrary text to the consumer's side of discoverable pairing as an offer or a ready message
// from another application would reach it: its `handle`, and the checks its waits then apply. Nothing
// may crash; a refusal is always one of the cases the checks name, and what passes keeps their rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/MCPHostError.h"
#include "parley/discovery/PairingDiscovery.h"

namespace {

using namespace wharfside;

// A refusal must be one of `allowed`.
void checkRefusal(const MCPHostError& error, std::initializer_list<parley::ParleyError> allowed) {
    const auto code = parley::parleyErrorOf(error);
    for (const auto expected : allowed)
        if (code == expected) return;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using parley::PairingDiscovery;
    using parley::ParleyError;
    static PairingDiscovery discovery(
        PairingDiscovery::Collaborators{.send = [](const auto&, const auto&) {}});
    static const Date now = Date::fromUnixSeconds(1714557600);
    static const std::string provider = "com.example.provider";
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    discovery.handle(text);
    try {
        const auto candidate = PairingDiscovery::readOffer(text, "/apps/provider.desktop", provider, now);
        if (candidate.publicKey.size() != 32 || candidate.providerBundleID != provider) std::abort();
        // Within the next 300 s (up to the rounding of the date's conversion).
        const double ahead = candidate.expiresAt.unixSeconds() - now.unixSeconds();
        if (!(ahead >= 0 && ahead <= 300.001)) std::abort();
        const auto port = PairingDiscovery::readReady(text, candidate);
        (void)port;
        std::abort();  // an offer is never a ready message
    } catch (const MCPHostError& error) {
        checkRefusal(error, {ParleyError::invalidInvitation, ParleyError::invitationExpired});
    }
    const PairingDiscovery::Candidate candidate{*Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2"),
                                                "/apps/provider.desktop", provider, now.addingSeconds(60),
                                                Bytes(32, 9)};
    try {
        if (PairingDiscovery::readReady(text, candidate) == 0) std::abort();
    } catch (const MCPHostError& error) {
        checkRefusal(error, {ParleyError::invalidInvitation});
    }
    return 0;
}
