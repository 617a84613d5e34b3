/*
 * Replaces control characters and line-breaking separators in a name with visible backslash
 * escapes, so that it shows on one line. The QString overload tests the UTF-16 units first and
 * converts to UTF-8 for the byte scan just when something needs escaping. The two must agree on
 * which characters count, or the early return would let one through.
 */
#include "controls/VisibleName.h"

#include <algorithm>

namespace wharfside {

namespace {

constexpr char kVisibleNameDigits[] = "0123456789abcdef";

void appendHexEscape(std::string& shown, const char* prefix, unsigned value, int digits) {
    shown += prefix;
    // Highest digit first: 0x85 in four digits shifts by 12, 8, 4 and 0 and gives 0085.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        shown += kVisibleNameDigits[(value >> shift) & 0xf];
}

// The C1 controls and the line and paragraph separators, which a label also breaks lines at.
bool breaksOrControls(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string visibleName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // Past the end this gives 0, which matches no range below, so a sequence cut short is
        // copied as it stands.
        const auto next = [&](std::size_t k) {
            return i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0u;
        };
        // In UTF-8 the second byte of these controls equals the code point.
        if (byte == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) {
            appendHexEscape(shown, "\\u", next(1), 4);
            ++i;
            continue;
        }
        if (byte == 0xe2 && next(1) == 0x80 && (next(2) == 0xa8 || next(2) == 0xa9)) {
            appendHexEscape(shown, "\\u", 0x2000 | (next(2) - 0x80), 4);
            i += 2;
            continue;
        }
        if (byte >= 0x20 && byte != 0x7f) {
            shown += name[i];
            continue;
        }
        switch (byte) {
            case '\n':
                shown += "\\n";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\r':
                shown += "\\r";
                break;
            default:
                appendHexEscape(shown, "\\x", byte, 2);
        }
    }
    return shown;
}

QString visibleName(const QString& name) {
    // Most names hold nothing to escape and are given back as they are.
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return breaksOrControls(c.unicode()); }))
        return name;
    return QString::fromStdString(visibleName(name.toStdString()));
}

}  // namespace wharfside
