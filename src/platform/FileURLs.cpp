/*
 * Converts between paths and file URLs through raw bytes: decoding takes the URL's encoded path
 * and undoes the percent signs itself, and encoding writes its own escapes. The overloads for text
 * and for QUrl hand on to each other, with strict parsing so that Qt does not repair the address.
 */
#include "platform/FileURLs.h"

#include <QByteArray>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

// What a path of an address may hold as it is: letters, digits, "-._~", the separators "!$&'()*+,;=",
// ":", "@" and "/". Everything else (space, "%", "#", "?", controls, every byte above ASCII) is
// encoded.
bool keptAsIs(unsigned char c) {
    static constexpr std::string_view kSeparators = "-._~!$&'()*+,;=:@/";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSeparators.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> localFilePath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // The fully encoded path is ASCII, so toLatin1 loses nothing, and the decoding yields bytes,
    // not text: "caf%E9" ends in the single byte 0xE9.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    std::string path(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (holdsNul(path)) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> localFilePath(std::string_view urlText) {
    const QByteArray encoded(urlText.data(), static_cast<qsizetype>(urlText.size()));
    return localFilePath(QUrl::fromEncoded(encoded, QUrl::StrictMode));
}

std::string fileURLText(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "file://";
    const std::string& bytes = path.native();
    // An escaped byte takes three characters, so the text cannot outgrow this.
    text.reserve(text.size() + bytes.size() * 3);
    for (const char byte : bytes) {
        // Where char is signed, 0xE9 would shift to a negative index; unsigned, it picks kHex[14]
        // and kHex[9], "%E9".
        const auto c = static_cast<unsigned char>(byte);
        if (keptAsIs(c)) {
            text += byte;
            continue;
        }
        text += '%';
        text += kHex[c >> 4];
        text += kHex[c & 0x0F];
    }
    return text;
}

QUrl fileURL(const std::filesystem::path& path) {
    const std::string text = fileURLText(path);
    return QUrl::fromEncoded(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
}

}  // namespace wharfside::platform
