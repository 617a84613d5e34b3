#include "parley/pairing/IntegrationMessages.h"

#include <algorithm>
#include <vector>

#include "parley/pairing/AppIdentity.h"

#include "parley/core/ParleyError.h"
#include "platform/Bytes.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

namespace {

using namespace IntegrationMessages;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// What a URL may hold unencoded: the unreserved and reserved characters and "%".
bool isURLCharacter(unsigned char c) {
    return isUnreserved(c) ||
           std::string_view(":/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Percent-decoded; nothing for a "%" without two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::string percentEncoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

namespace {

// Both readers: "scheme://host?query" with exactly the expected names, each once with a value.
std::optional<std::map<std::string, std::string>> readFields(std::string_view url, std::string_view scheme,
                                                             std::string_view host,
                                                             const std::set<std::string>& keys,
                                                             std::size_t maximumURLBytes,
                                                             std::size_t maximumValueBytes) {
    if (url.size() > maximumURLBytes) return std::nullopt;
    for (const char c : url)
        if (!isURLCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    // scheme "://" host "?" query, and nothing else: no user, password or port in the authority, no
    // path, no fragment.
    const std::string prefix = std::string(scheme) + "://" + std::string(host) + "?";
    if (!url.starts_with(prefix)) return std::nullopt;
    const std::string_view query = url.substr(prefix.size());
    if (query.find('#') != std::string_view::npos || query.empty()) return std::nullopt;

    std::map<std::string, std::string> fields;
    for (const auto item : split(query, '&')) {
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const auto name = percentDecoded(item.substr(0, equals));
        const auto value = percentDecoded(item.substr(equals + 1));
        if (!name || !value || value->size() > maximumValueBytes) return std::nullopt;
        if (!keys.contains(*name) || !fields.emplace(*name, *value).second) return std::nullopt;
    }
    if (fields.size() != keys.size()) return std::nullopt;
    return fields;
}

}  // namespace

std::optional<std::map<std::string, std::string>> messageFields(std::string_view url, std::string_view scheme,
                                                                std::string_view host,
                                                                const std::set<std::string>& keys) {
    return readFields(url, scheme, host, keys, kMaximumURLBytes, kMaximumValueBytes);
}

std::optional<std::map<std::string, std::string>> parseURLMessage(std::string_view url,
                                                                  std::string_view scheme,
                                                                  std::string_view host,
                                                                  const std::set<std::string>& names) {
    return readFields(url, scheme, host, names, kMaximumStrictURLBytes, kMaximumStrictValueBytes);
}

bool isAcceptableCallback(std::string_view bundleID, const std::optional<std::set<std::string>>& allowed) {
    if (!isValidBundleIdentifier(bundleID)) return false;
    if (!allowed) return true;
    if (allowed->empty() || allowed->size() > kMaximumCallbacks) return false;
    if (!std::all_of(allowed->begin(), allowed->end(),
                     [](const std::string& entry) { return isValidBundleIdentifier(entry); }))
        return false;
    return allowed->contains(std::string(bundleID));
}

std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::map<std::string, std::string>& items) {
    std::string url = std::string(scheme) + "://" + std::string(host);
    char separator = '?';
    for (const auto& [name, value] : items) {
        url += separator + percentEncoded(name) + "=" + percentEncoded(value);
        separator = '&';
    }
    return url;
}

std::string encodeScopes(const std::set<std::string>& scopes) {
    if (scopes.empty() || scopes.size() > kMaximumScopes) fail(ParleyError::invalidMessage);
    for (const auto& scope : scopes)
        if (scope.empty() || scope.size() > kMaximumScopeBytes) fail(ParleyError::invalidMessage);
    std::string json;
    try {
        // A std::set is in ascending byte order, which is the order of the code points.
        json = writeJson(encodeJson(std::vector<std::string>(scopes.begin(), scopes.end())),
                         {.pretty = false, .escapeSlashes = true});
    } catch (...) {
        fail(ParleyError::invalidMessage);
    }
    if (json.size() > kMaximumScopesJSONBytes) fail(ParleyError::invalidMessage);
    return base64Encode(bytesFromString(json));
}

std::optional<std::set<std::string>> decodeScopes(std::string_view text) {
    const auto json = base64Decode(text);
    if (!json || json->size() > kMaximumScopesJSONBytes) return std::nullopt;
    try {
        const auto list = decodeJsonText<std::vector<std::string>>(stringFromBytes(*json));
        const std::set<std::string> scopes(list.begin(), list.end());
        if (scopes.size() != list.size()) return std::nullopt;
        encodeScopes(scopes);
        return scopes;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace wharfside::parley
