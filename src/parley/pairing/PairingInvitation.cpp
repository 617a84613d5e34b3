/*
 * Turns a pairing invitation into a text code and back. Writing takes the fields through the JSON
 * coder and Base64 and puts the prefix in front. Reading runs the same path backwards inside the
 * constructor that takes a text, and then checks the values. The coder refuses only what it cannot
 * turn into the fields, so the version, the provider's length, the secret and the expiry are
 * judged by that constructor after decoding.
 */
#include "parley/pairing/PairingInvitation.h"

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

#include "parley/core/ParleyError.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

namespace {

constexpr std::size_t kMaximumProviderBytes = 255;

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point that `text` encodes as exactly one well-formed UTF-8 sequence; nothing otherwise.
std::optional<char32_t> codePoint(std::string_view text) {
    // `text` must not be empty. The lead byte tells the length of the sequence; a continuation
    // byte such as 0x80 gives 0, which the size of a non-empty text never equals.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length != text.size()) return std::nullopt;
    if (length == 1) return lead;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // E2 80 89 starts as 0x2, becomes 0x80 and then 0x2009, which isWhiteSpace accepts.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // An overlong form is no character.
    if (value < (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u)) return std::nullopt;
    return value;
}

// The length of the white space character that `text` begins (or, `fromEnd`, ends) with; 0 when it
// begins with anything else.
std::size_t whiteSpaceAt(std::string_view text, bool fromEnd) {
    // Three bytes are enough, as the highest white space character, U+3000, takes three. A short
    // cut from the end may start inside a character; codePoint refuses it and the next length is
    // tried. C2 A0 fails as A0 alone and matches at length 2.
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const auto candidate = fromEnd ? text.substr(text.size() - length) : text.substr(0, length);
        if (const auto c = codePoint(candidate)) return isWhiteSpace(*c) ? length : 0;
    }
    return 0;
}

// Without the white space and line breaks at both ends; none inside is touched.
std::string_view trimmed(std::string_view text) {
    while (const auto length = whiteSpaceAt(text, false)) text.remove_prefix(length);
    while (const auto length = whiteSpaceAt(text, true)) text.remove_suffix(length);
    return text;
}

}  // namespace

PairingInvitation::PairingInvitation(PairingCredential credential, std::uint16_t port,
                                     std::string providerBundleID, Date expiresAt)
    : credential(std::move(credential)),
      port(port),
      providerBundleID(std::move(providerBundleID)),
      expiresAt(expiresAt) {}

PairingInvitation::PairingInvitation(std::string_view text, Date now)
    : PairingInvitation([&] {
          const auto code = trimmed(text);
          // The limit counts the trimmed text and comes before any decoding, so it bounds the work
          // of the Base64 and JSON steps.
          if (code.size() > kMaximumTextBytes || !code.starts_with(kPrefix))
              fail(ParleyError::invalidInvitation);
          const auto json = base64Decode(code.substr(kPrefix.size()));
          if (!json) fail(ParleyError::invalidInvitation);
          // The decoder's own error would say nothing a user can act on.
          try {
              return decodeJsonText<PairingInvitation>(stringFromBytes(*json));
          } catch (const DecodeError&) {
              fail(ParleyError::invalidInvitation);
          }
      }()) {
    // The coder lets any version and a port of 0 through, so both are refused here.
    if (version != kVersion || port == 0) fail(ParleyError::invalidInvitation);
    if (providerBundleID.empty() || providerBundleID.size() > kMaximumProviderBytes)
        fail(ParleyError::invalidInvitation);
    // Comes before the expiry check, so an invitation that is both malformed and expired is
    // reported as malformed.
    credential.validate();
    // An expiry equal to `now` counts as expired.
    if (!(expiresAt > now)) fail(ParleyError::invitationExpired);
}

std::string PairingInvitation::encodedText() const {
    // Checks nothing: an invitation built with port 0 still gives a code, which the reading
    // constructor then refuses.
    return std::string(kPrefix) + base64Encode(bytesFromString(writeJson(encodeJson(*this))));
}

std::ostream& operator<<(std::ostream& out, const PairingInvitation& invitation) {
    return out << "PairingInvitation(version: " << invitation.version
               << ", credential: " << invitation.credential << ", port: " << invitation.port
               << ", providerBundleID: " << invitation.providerBundleID
               << ", expiresAt: " << invitation.expiresAt.secondsSinceReferenceDate << ")";
}

}  // namespace wharfside::parley

namespace wharfside {

parley::PairingInvitation Coder<parley::PairingInvitation>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    const auto version = reader.required<std::int64_t>("version");
    // Read as 64 bits so that the range check sees the number as written; a direct cast would turn
    // 65537 into port 1.
    const auto port = reader.required<std::int64_t>("port");
    if (port < 0 || port > std::numeric_limits<std::uint16_t>::max())
        throw DecodeError::dataCorrupted(
            reader.pathFor("port"),
            "Parsed JSON number <" + std::to_string(port) + "> does not fit in UInt16.");
    const auto expiresAt = reader.required<double>("expiresAt");
    // An infinite expiry would lie after every `now`, so the invitation would never expire.
    if (!std::isfinite(expiresAt))
        throw DecodeError::dataCorrupted(reader.pathFor("expiresAt"), "The date is not a finite number.");
    parley::PairingInvitation invitation(reader.required<parley::PairingCredential>("credential"),
                                         static_cast<std::uint16_t>(port),
                                         reader.required<std::string>("providerBundleID"), Date{expiresAt});
    // The constructor above leaves version at 1. Without this line a code of another version would
    // pass the version check of the constructor that reads the text.
    invitation.version = version;
    return invitation;
}

Json Coder<parley::PairingInvitation>::encode(const parley::PairingInvitation& invitation) {
    return JsonObject()
        .set("version", invitation.version)
        .set("credential", invitation.credential)
        .set("port", static_cast<std::int64_t>(invitation.port))
        .set("providerBundleID", invitation.providerBundleID)
        .set("expiresAt", invitation.expiresAt.secondsSinceReferenceDate);
}

}  // namespace wharfside
