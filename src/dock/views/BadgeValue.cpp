/*
 * Turns a badge label into a dot, a count or a text, and reads a number back from such a value;
 * both directions rely on the same strict decimal parser.
 */
#include "dock/views/BadgeValue.h"

#include <QString>
#include <charconv>

namespace wharfside {

namespace {

// A whole number in ASCII decimal with an optional sign, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // std::from_chars takes a leading minus but no plus, so the plus is removed by hand.
        // Requiring a digit next keeps "+-5" from being read as -5.
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "12a" is refused although its start parses.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

BadgeValue BadgeValue::parse(std::string_view label) {
    const QString trimmed = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).trimmed();
    if (trimmed == QStringLiteral("\u25CF") || trimmed == QStringLiteral("\u2022") ||
        trimmed == QStringLiteral("\u25C9"))
        return dot();
    std::string text = trimmed.toStdString();
    if (const auto number = decimalInteger(text)) return ofCount(*number);
    return ofText(std::move(text));
}

std::optional<std::int64_t> BadgeValue::numericCount() const {
    switch (kind) {
        case Kind::count:
            return count;
        case Kind::dot:
            return 1;
        case Kind::text:
            break;
    }
    std::string digits;
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        // Other characters are skipped, not treated as an end, so "1,234" gives 1234.
        if (!QChar::isNumber(c)) continue;
        // Digits of other scripts, and other numbers ("½", "Ⅻ"), make no decimal number.
        if (c < U'0' || c > U'9') return std::nullopt;
        digits += static_cast<char>(c);
    }
    if (digits.empty()) return std::nullopt;
    return decimalInteger(digits);
}

}  // namespace wharfside
