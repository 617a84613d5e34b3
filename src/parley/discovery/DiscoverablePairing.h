#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// What both sides of discoverable pairing must write and read alike: the four URL messages, the
// fields of the key agreement's transcript and the texts of the offer's end and the host's port.
namespace DiscoverablePairing {

// Consumer to provider ("parley-spike-provider").
inline constexpr std::string_view kDiscoverHost = "pairing-discover";
inline constexpr std::string_view kConnectHost = "pairing-connect";
// Provider to consumer ("parley-spike-consumer").
inline constexpr std::string_view kAvailableHost = "pairing-available";
inline constexpr std::string_view kReadyHost = "pairing-ready";

inline const std::set<std::string> kDiscoverNames = {"callback", "request"};
inline const std::set<std::string> kConnectNames = {"callback", "key", "request", "session"};
inline const std::set<std::string> kAvailableNames = {"expires", "key", "provider", "request", "session"};
inline const std::set<std::string> kReadyNames = {"port", "request", "session"};

// The longest a session lasts, and the length of each public key on the wire.
inline constexpr double kMaximumLifetime = 300;
inline constexpr std::size_t kPublicKeyBytes = 32;

// The seven fields of the transcript: the label, the provider's public key first whichever side
// builds them, the consumer's, the session and the request (credential) identifiers in upper-case
// text, and the two bundle identifiers.
std::vector<Bytes> transcriptFields(const Bytes& providerKey, const Bytes& consumerKey, const Uuid& session,
                                    const Uuid& request, std::string_view providerBundleID,
                                    std::string_view consumerBundleID);

// The offer's end in seconds since 1970: the shortest decimal text that reads back to the same double,
// never in exponent notation, always with a point and a digit after it ("1714557600.0").
std::string expiresText(double unixSeconds);
// The offer's end as the C library reads a number in the C locale (decimal or hexadecimal, an optional
// exponent); nothing for leading white space, anything left over, or a value that is not finite.
std::optional<double> readExpires(std::string_view text);
// A port of the ready message: ASCII digits, optionally after "+", from 1 to 65535.
std::optional<std::uint16_t> readPort(std::string_view text);

}  // namespace DiscoverablePairing

}  // namespace wharfside::parley
