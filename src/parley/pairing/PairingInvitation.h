#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "parley/pairing/PairingCredential.h"
#include "platform/Date.h"

namespace wharfside::parley {

// Everything a consumer needs to reach a waiting pairing host once: the credential of that one
// exchange, the host's loopback port, the provider and the end of the offer. Carried from one
// application to the other as the invitation code, which holds the secret: it is never logged, and a
// failure to read one names only its case.
struct PairingInvitation {
    static constexpr std::int64_t kVersion = 1;
    static constexpr std::string_view kPrefix = "parley-pair-v1:";
    static constexpr std::size_t kMaximumTextBytes = 4096;

    // Version 1; checks nothing.
    PairingInvitation(PairingCredential credential, std::uint16_t port, std::string providerBundleID,
                      Date expiresAt);
    // Reads an invitation code, the first failing check deciding: white space at both ends is
    // dropped; then at most 4096 bytes, the exact prefix, strict standard Base64 and the JSON form,
    // version 1, a port other than 0, a provider of 1 to 255 bytes and a 32-byte secret, else
    // invalidInvitation; an expiry not after `now` is invitationExpired.
    PairingInvitation(std::string_view text, Date now);

    // "parley-pair-v1:" followed by the standard Base64 of the compact JSON form.
    std::string encodedText() const;

    std::int64_t version = kVersion;
    PairingCredential credential;
    std::uint16_t port = 0;
    std::string providerBundleID;
    Date expiresAt;

    friend bool operator==(const PairingInvitation&, const PairingInvitation&) = default;
    // The fields, with the credential redacted.
    friend std::ostream& operator<<(std::ostream& out, const PairingInvitation& invitation);
};

}  // namespace wharfside::parley

namespace wharfside {

// {"version", "credential", "port", "providerBundleID", "expiresAt"}, the expiry a number of seconds
// since 2001-01-01. Reading checks the JSON types and that the port fits 16 bits, nothing else.
template <>
struct Coder<parley::PairingInvitation> {
    static parley::PairingInvitation decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::PairingInvitation& invitation);
};

}  // namespace wharfside
