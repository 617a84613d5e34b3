/*
 * Turns text into a form in which hidden or line-breaking characters show as escapes. Both
 * byte-string walks take one character at a time through the same UTF-8 decoder and the same test
 * of what is hidden, but differ on backslashes and malformed bytes: names escape both, JSON text
 * keeps both as they are. The QString forms go through the byte form when there is something to
 * escape.
 */
#include "platform/VisibleName.h"

#include <algorithm>
#include <optional>

namespace wharfside {

namespace {

constexpr char kVisibleNameDigits[] = "0123456789abcdef";

// Writes the lowest `digits` hexadecimal digits, highest first and zero-padded: 0x202e with 4
// digits takes shifts 12, 8, 4, 0 and gives "202e".
void appendHexEscape(std::string& shown, const char* prefix, unsigned value, int digits) {
    shown += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        shown += kVisibleNameDigits[(value >> shift) & 0xf];
}

// The code point of the well-formed UTF-8 sequence at `at` and its length; none for a byte that
// begins no such sequence (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
struct DecodedCharacter {
    char32_t value;
    std::size_t length;
};
// Requires `at` to be inside the text, since the lead byte is read unchecked. The bytes e2 80 ae
// start with value 2, then become 0x80 and 0x202e, with length 3.
std::optional<DecodedCharacter> decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return DecodedCharacter{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2, value = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, value = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Keeps the loop below from reading past the end when the text stops in mid-sequence.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(k) & 0x3f);
    }
    // `least` rejects overlong forms: c0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return std::nullopt;
    return DecodedCharacter{value, length};
}

bool isBidirectionalControl(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool isHiddenOrBreaking(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || isBidirectionalControl(c);
}

std::string visibleName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto decoded = decodeAt(name, i);
        if (!decoded) {
            appendHexEscape(shown, "\\x", static_cast<unsigned char>(name[i]), 2);
            // Only one byte is consumed, so the next one gets its own chance to begin a character:
            // e2 80 followed by "a" becomes "\xe2\x80a".
            ++i;
            continue;
        }
        const char32_t c = decoded->value;
        if (c == '\\') {
            shown += "\\\\";
        } else if (!isHiddenOrBreaking(c)) {
            shown.append(name.substr(i, decoded->length));
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c < 0x80) {
            appendHexEscape(shown, "\\x", c, 2);
        } else {
            // Four digits are enough, as the highest character the test calls hidden is 0x2069.
            appendHexEscape(shown, "\\u", c, 4);
        }
        i += decoded->length;
    }
    return shown;
}

QString visibleName(const QString& name) {
    // Most names hold nothing to escape and are given back as they are.
    if (std::none_of(name.begin(), name.end(),
                     [](QChar c) { return c == u'\\' || isHiddenOrBreaking(c.unicode()); }))
        return name;
    return QString::fromStdString(visibleName(name.toStdString()));
}

std::string quotedName(std::string_view name) {
    return "\"" + visibleName(name) + "\"";
}

QString quotedName(const QString& name) {
    return u'"' + visibleName(name) + u'"';
}

std::string visibleJsonText(std::string_view json) {
    std::string shown;
    shown.reserve(json.size());
    for (std::size_t i = 0; i < json.size();) {
        const auto decoded = decodeAt(json, i);
        // A malformed byte counts as length 1 and is copied unchanged, so the loop still advances.
        const std::size_t length = decoded ? decoded->length : 1;
        if (decoded && isHiddenOrBreaking(decoded->value))
            appendHexEscape(shown, "\\u", decoded->value, 4);
        else
            shown.append(json.substr(i, length));
        i += length;
    }
    return shown;
}

}  // namespace wharfside
