#include "platform/FileURLs.h"

#include <QByteArray>
#include <string>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

std::optional<std::filesystem::path> localFilePath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    std::string path(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (holdsNul(path)) return std::nullopt;
    return path;
}

}  // namespace wharfside::platform
