#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parley/core/BoundedChannel.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The URL messages of the connect handshake: "scheme://host?name=value&...", no user, password, port,
// path or fragment, each expected name exactly once. Values are percent-encoded where a query needs
// it; "+" is a plus sign, never a space.
namespace IntegrationMessages {

inline constexpr std::size_t kMaximumURLBytes = 8192;
inline constexpr std::size_t kMaximumValueBytes = 6144;
inline constexpr std::size_t kMaximumScopes = 32;
inline constexpr std::size_t kMaximumScopeBytes = 128;
inline constexpr std::size_t kMaximumScopesJSONBytes = 4096;
// The strict reader of the endpoint and discoverable-pairing messages.
inline constexpr std::size_t kMaximumStrictURLBytes = 2048;
inline constexpr std::size_t kMaximumStrictValueBytes = 512;
inline constexpr std::size_t kMaximumCallbacks = 64;

}  // namespace IntegrationMessages

// A URL taken apart as it is written: "scheme:[//[user[:password]@]host[:port]]path[?query][#fragment]".
// Nothing is decoded or resolved; the query is read by `queryItems`.
struct URLComponents {
    std::string scheme;
    // Present when the URL has an authority ("//").
    std::optional<std::string> host;
    bool hasUser = false;
    bool hasPort = false;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Nothing for a text that is no URL: no scheme, a character a URL cannot hold, a "%" without two
    // hexadecimal digits, or a port that is not decimal.
    static std::optional<URLComponents> parse(std::string_view url);
};

// A query's items in their order, each split at its first "=" and percent-decoded ("+" stays a plus
// sign); an item without "=" has no value. Nothing for an empty query.
std::vector<std::pair<std::string, std::optional<std::string>>> queryItems(std::string_view query);

// The decoded values of a message by name, or nothing unless the URL text (at most 8192 bytes) has
// exactly the scheme and host expected (letter case counts), no user, password, port, path or
// fragment, and exactly the names expected, each once with a value ("name=", an empty value, counts)
// of at most 6144 bytes.
std::optional<std::map<std::string, std::string>> messageFields(std::string_view url, std::string_view scheme,
                                                                std::string_view host,
                                                                const std::set<std::string>& keys);
// The same reading, strict as the endpoint and discoverable-pairing messages are read: a URL text of
// at most 2048 bytes and values of at most 512 bytes once decoded.
std::optional<std::map<std::string, std::string>> parseURLMessage(std::string_view url,
                                                                  std::string_view scheme,
                                                                  std::string_view host,
                                                                  const std::set<std::string>& names);
// Whether replies may go to this bundle identifier: it must be valid, and when a set of allowed
// ones is given, that set must hold 1 to 64 valid identifiers (else nothing is acceptable) and
// this one exactly.
bool isAcceptableCallback(std::string_view bundleID, const std::optional<std::set<std::string>>& allowed);

// The message URL with the items in ascending order of name.
std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::map<std::string, std::string>& items);
// The message URL with the items in the order given.
std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::vector<std::pair<std::string, std::string>>& items);

// The canonical text of a scope set: the Base64 of its sorted JSON array (compact, "/" as "\/").
// invalidMessage unless it holds 1 to 32 scopes of 1 to 128 bytes and the JSON is at most 4096 bytes.
std::string encodeScopes(const std::set<std::string>& scopes);
// The scopes of a received "scopes" value: strict Base64 of at most 4096 bytes of a JSON array of
// strings without repeats, a set that encodeScopes accepts; nothing otherwise. The value need not be
// in the canonical form.
std::optional<std::set<std::string>> decodeScopes(std::string_view text);

// A UUID item that may be empty: nothing inside for the empty value, the UUID for its text (either
// case); nothing at all for anything else.
std::optional<std::optional<Uuid>> optionalUUID(std::string_view text);
// The text of an optional UUID item: upper case, or empty.
std::string optionalUUIDText(const std::optional<Uuid>& id);

// A port as messages carry it: decimal digits after an optional "+", 1 to 65535; nothing otherwise.
std::optional<std::uint16_t> readPort(std::string_view text);
// A number of seconds as messages carry it: a decimal (or "0x" hexadecimal) floating-point text with
// an optional sign and exponent, nothing before or after it, and finite. Read the same in every locale.
std::optional<double> readSeconds(std::string_view text);
// The shortest decimal text that reads back as the same number, in positional notation and always
// with a fractional part ("1700000000.0", "1700000000.25").
std::string secondsText(double seconds);

// The first URL of a reply stream: CancellationError when the stream ends without one or
// `cancellation` is stopped first; the error that ended the stream passes on.
std::string firstValue(BoundedChannel<std::string>& stream, std::stop_token cancellation = {});

}  // namespace wharfside::parley
