#include "platform/CanonicalText.h"

#include <QString>
#include <algorithm>

namespace wharfside {

bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string canonicalText(std::string_view text) {
    if (isAsciiText(text)) return std::string(text);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

bool canonicallyEqual(std::string_view lhs, std::string_view rhs) {
    if (lhs == rhs) return true;
    if (isAsciiText(lhs) && isAsciiText(rhs)) return false;
    return canonicalText(lhs) == canonicalText(rhs);
}

std::string trimmedText(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace wharfside
