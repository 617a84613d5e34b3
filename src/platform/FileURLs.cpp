#include "platform/FileURLs.h"

#include <QByteArray>
#include <string>

namespace wharfside::platform {

std::filesystem::path localFilePath(const QUrl& url) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace wharfside::platform
