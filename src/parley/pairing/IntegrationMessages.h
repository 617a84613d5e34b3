#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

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

}  // namespace IntegrationMessages

// The decoded values of a message by name, or nothing unless the URL text (at most 8192 bytes) has
// exactly the scheme and host expected (letter case counts), no user, password, port, path or
// fragment, and exactly the names expected, each once with a value ("name=", an empty value, counts)
// of at most 6144 bytes.
std::optional<std::map<std::string, std::string>> messageFields(std::string_view url, std::string_view scheme,
                                                                std::string_view host,
                                                                const std::set<std::string>& keys);
// The message URL with the items in ascending order of name.
std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::map<std::string, std::string>& items);

// The canonical text of a scope set: the Base64 of its sorted JSON array (compact, "/" as "\/").
// invalidMessage unless it holds 1 to 32 scopes of 1 to 128 bytes and the JSON is at most 4096 bytes.
std::string encodeScopes(const std::set<std::string>& scopes);
// The scopes of a received "scopes" value: strict Base64 of at most 4096 bytes of a JSON array of
// strings without repeats, a set that encodeScopes accepts; nothing otherwise. The value need not be
// in the canonical form.
std::optional<std::set<std::string>> decodeScopes(std::string_view text);

}  // namespace wharfside::parley
