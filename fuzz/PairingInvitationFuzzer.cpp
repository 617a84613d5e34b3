// Feeds arbitrary text to the reader of an invitation code, as a user would paste it. Reading may only
// end in invalidInvitation or invitationExpired; a code that reads must write a code that reads back
// equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/pairing/PairingInvitation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::parley::ParleyError;
    using wharfside::parley::PairingInvitation;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fixed now, so an input reads the same on every run.
    const wharfside::Date now{700000000};
    std::optional<PairingInvitation> invitation;
    try {
        invitation.emplace(text, now);
    } catch (const wharfside::MCPHostError& error) {
        const auto code = wharfside::parley::parleyErrorOf(error);
        if (code != ParleyError::invalidInvitation && code != ParleyError::invitationExpired) std::abort();
        return 0;
    }
    if (!(PairingInvitation(invitation->encodedText(), now) == *invitation)) std::abort();
    return 0;
}
