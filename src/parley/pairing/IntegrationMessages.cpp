/*
 * Reads and writes the messages that applications send each other as URLs, and the typed values
 * inside them. A received URL goes through readFields, which splits it with URLComponents::parse,
 * decodes the query with queryItems and accepts only the exact set of expected names. The
 * resulting strings are then read one by one with decodeScopes, optionalUUID, readPort or
 * readSeconds, which answer bad input with an empty optional. The writing side builds the values
 * first and messageURL percent-encodes them. The functions keep no state between calls.
 */
#include "parley/pairing/IntegrationMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
        // Both digits must lie inside the text: in "ab%4" the "%" is at 2 and 2 + 2 reaches the
        // size of 4, so it is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, which is "/". A "+" is left as it is, not turned into a
        // space, and the decoded bytes are not checked for UTF-8.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::string percentEncoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Without the unsigned type a byte above 127 could be negative and index outside the
        // digits. Byte 0xC3 becomes "%C3".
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

// The parts are views into the caller's text and must not outlive it. Empty parts are kept, so
// "a&&b" gives "a", "" and "b", and an empty text gives one empty part.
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

bool isSchemeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Checks escapes by the same rule as percentDecoded, without building the decoded text.
bool hasValidEscapes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' &&
            (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0))
            return false;
    return true;
}

// Both readers: "scheme://host?query" with exactly the expected names, each once with a value.
std::optional<std::map<std::string, std::string>> readFields(std::string_view url, std::string_view scheme,
                                                             std::string_view host,
                                                             const std::set<std::string>& keys,
                                                             std::size_t maximumURLBytes,
                                                             std::size_t maximumValueBytes) {
    if (url.size() > maximumURLBytes) return std::nullopt;
    const auto parts = URLComponents::parse(url);
    // Scheme and host are compared byte for byte, so case matters. Even a lone "/" after the host
    // counts as a path and is refused.
    if (!parts || parts->scheme != scheme || parts->host != host || parts->hasUser || parts->hasPort ||
        !parts->path.empty() || parts->fragment || !parts->query || parts->query->empty())
        return std::nullopt;
    std::map<std::string, std::string> fields;
    for (auto& [name, value] : queryItems(*parts->query)) {
        // A name without "=" has no value and is refused, while "name=" passes with an empty one.
        // The limit applies to the decoded bytes.
        if (!value || value->size() > maximumValueBytes) return std::nullopt;
        if (!keys.contains(name) || !fields.emplace(std::move(name), std::move(*value)).second)
            return std::nullopt;
    }
    // Unknown and repeated names have already been refused, so equal counts mean that no expected
    // name is missing.
    if (fields.size() != keys.size()) return std::nullopt;
    return fields;
}

}  // namespace

std::optional<URLComponents> URLComponents::parse(std::string_view url) {
    for (const char c : url)
        if (!isURLCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    if (!hasValidEscapes(url)) return std::nullopt;
    const auto colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    const auto schemeText = url.substr(0, colon);
    const char first = schemeText.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) ||
        !std::all_of(schemeText.begin(), schemeText.end(), isSchemeCharacter))
        return std::nullopt;
    URLComponents parts;
    parts.scheme = std::string(schemeText);
    std::string_view rest = url.substr(colon + 1);

    // The fragment is cut off before the query is looked for, because a "?" after the "#" belongs
    // to the fragment.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (parts.fragment && parts.fragment->find('#') != std::string::npos) return std::nullopt;
    // The first "?" starts the query; later ones are part of it.
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // Without "//" there is no authority: the host stays empty and what is left becomes the path.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            parts.hasUser = true;
            authority.remove_prefix(at + 1);
        }
        // A port follows the last ":" outside the brackets of an IPv6 address.
        const auto bracket = authority.rfind(']');
        // In "[::1]:80" the last ":" is at 5, after the bracket at 4, so a port follows. In
        // "[::1]" it is at 2, inside the brackets, and the whole text is the host.
        const auto portColon = authority.rfind(':');
        if (portColon != std::string_view::npos &&
            (bracket == std::string_view::npos || portColon > bracket)) {
            const auto port = authority.substr(portColon + 1);
            // An empty port, as in "host:", passes this check and still sets hasPort.
            if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            parts.hasPort = true;
            authority = authority.substr(0, portColon);
        }
        parts.host = std::string(authority);
    }
    parts.path = std::string(rest);
    return parts;
}

std::vector<std::pair<std::string, std::optional<std::string>>> queryItems(std::string_view query) {
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    if (query.empty()) return items;
    for (const auto item : split(query, '&')) {
        const auto equals = item.find('=');
        // A name that cannot be decoded becomes an empty name rather than an error. The first "="
        // separates, so "a=b=c" gives the name "a" and the value "b=c".
        auto name = percentDecoded(item.substr(0, equals)).value_or("");
        std::optional<std::string> value;
        // No value stands both for a missing "=" and for a bad escape; callers cannot tell the two
        // apart.
        if (equals != std::string_view::npos) value = percentDecoded(item.substr(equals + 1));
        items.emplace_back(std::move(name), std::move(value));
    }
    return items;
}

std::optional<std::map<std::string, std::string>> messageFields(std::string_view url, std::string_view scheme,
                                                                std::string_view host,
                                                                const std::set<std::string>& keys) {
    return readFields(url, scheme, host, keys, kMaximumURLBytes, kMaximumValueBytes);
}

// Follows the same rules as messageFields; only the two byte limits differ.
std::optional<std::map<std::string, std::string>> parseURLMessage(std::string_view url,
                                                                  std::string_view scheme,
                                                                  std::string_view host,
                                                                  const std::set<std::string>& names) {
    return readFields(url, scheme, host, names, kMaximumStrictURLBytes, kMaximumStrictValueBytes);
}

bool isAcceptableCallback(std::string_view bundleID, const std::optional<std::set<std::string>>& allowed) {
    if (!isValidBundleIdentifier(bundleID)) return false;
    // No list at all admits any valid identifier, whereas an empty list admits none.
    if (!allowed) return true;
    if (allowed->empty() || allowed->size() > kMaximumCallbacks) return false;
    // One malformed entry disqualifies the whole list, even when bundleID itself is in it.
    if (!std::all_of(allowed->begin(), allowed->end(),
                     [](const std::string& entry) { return isValidBundleIdentifier(entry); }))
        return false;
    return allowed->contains(std::string(bundleID));
}

// Items from a map come out in ascending order of name; the vector overload keeps the order it is
// given.
std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::map<std::string, std::string>& items) {
    return messageURL(scheme, host,
                      std::vector<std::pair<std::string, std::string>>(items.begin(), items.end()));
}

std::string messageURL(std::string_view scheme, std::string_view host,
                       const std::vector<std::pair<std::string, std::string>>& items) {
    // Scheme and host are written as they are, so the caller must pass text that needs no
    // encoding.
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
    // The limit is on the JSON text before Base64, which decodeScopes applies at the same stage.
    if (json.size() > kMaximumScopesJSONBytes) fail(ParleyError::invalidMessage);
    return base64Encode(bytesFromString(json));
}

std::optional<std::set<std::string>> decodeScopes(std::string_view text) {
    const auto json = base64Decode(text);
    if (!json || json->size() > kMaximumScopesJSONBytes) return std::nullopt;
    try {
        const auto list = decodeJsonText<std::vector<std::string>>(stringFromBytes(*json));
        // The set drops repeats, so a smaller size than the list's means that a scope was given
        // twice. The order of the list is not checked.
        const std::set<std::string> scopes(list.begin(), list.end());
        if (scopes.size() != list.size()) return std::nullopt;
        // Called only for its checks on count and length; the result is dropped, and a failure
        // ends in the catch below as an empty result.
        encodeScopes(scopes);
        return scopes;
    } catch (...) {
        return std::nullopt;
    }
}

// The outer optional tells whether the text could be read, the inner one whether an id was given:
// empty text gives a present outer value holding no id, and malformed text gives no outer value.
std::optional<std::optional<Uuid>> optionalUUID(std::string_view text) {
    if (text.empty()) return std::optional<Uuid>();
    const auto id = Uuid::parse(text);
    if (!id) return std::nullopt;
    return std::optional<Uuid>(*id);
}

std::string optionalUUIDText(const std::optional<Uuid>& id) {
    return id ? id->toString() : std::string();
}

std::optional<std::uint16_t> readPort(std::string_view text) {
    // One leading "+" is allowed, and so are leading zeros: "+80" and "0080" both read as 80.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t port = 0;
    for (const char digit : text) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checking after each digit keeps the 32-bit value from overflowing on long input, since
        // it is at most 65535 before the next multiplication. "65536" stops here at 6553 * 10 + 6.
        if (port > 65535) return std::nullopt;
    }
    if (port == 0) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::optional<double> readSeconds(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars reads without a sign and, for hexadecimal, without the "0x".
    auto format = std::chars_format::general;
    // A bare "0x" stays in the general format, where reading stops at the "x" and the text is
    // refused. "0x1p4" is read as "1p4" in hexadecimal, giving 16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    // from_chars would itself accept a "-", so a second sign, as in "+-5" or "0x-1", has to be
    // refused here.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // The whole text must be consumed, which rules out trailing spaces or units. from_chars also
    // reads "inf" and "nan", hence the check for a finite value.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string secondsText(double seconds) {
    // Large enough for any finite double in fixed notation, which takes fewer than 330 characters
    // even at the extremes of the range.
    char digits[400];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed);
    std::string text(digits, error == std::errc() ? end : digits);
    // Whole numbers get a fraction, so 30 is written "30.0" while 0.5 stays "0.5".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string firstValue(BoundedChannel<std::string>& stream, std::stop_token cancellation) {
    auto value = stream.next(cancellation);
    // A stop request wins over a value that has already arrived: the value is dropped and the
    // caller sees a cancellation, as it does when the stream gives nothing.
    if (!value || cancellation.stop_requested()) throw CancellationError();
    return std::move(*value);
}

}  // namespace wharfside::parley
