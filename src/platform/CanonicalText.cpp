#include "platform/CanonicalText.h"

#include <QString>
#include <QUtf8StringView>
#include <algorithm>

namespace wharfside {

bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf8Text(std::string_view text) {
    return isAsciiText(text) ||
           QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

std::string utf8TextOf(std::string_view bytes) {
    if (isUtf8Text(bytes)) return std::string(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string canonicalText(std::string_view text) {
    // Bytes that are no text (a file name from another system) have no normal form: they are kept,
    // so that two such names stay two.
    if (!isUtf8Text(text)) return std::string(text);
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
    if (isUtf8Text(text)) return QString::fromStdString(text).trimmed().toStdString();
    // A decoder would replace the bytes that are no text: only ASCII white space goes, the rest
    // stays byte for byte.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace wharfside
