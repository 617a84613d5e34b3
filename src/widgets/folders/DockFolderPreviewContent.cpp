#include "widgets/folders/DockFolderPreviewContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QMimeDatabase>
#include <algorithm>
#include <cerrno>

#include "model/CustomIconManager.h"

namespace wharfside {

namespace {

QString unsupportedKindNote(mode_t mode) {
    const char* kind = S_ISFIFO(mode)                   ? "a named pipe"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISBLK(mode) || S_ISCHR(mode) ? "a device"
                                                        : "a special file";
    return QString("Preview cannot show this kind of file: it is %1.").arg(kind);
}

DockFolderPreviewContent unsupportedContent(mode_t mode) {
    DockFolderPreviewContent content;
    content.kind = DockFolderPreviewContent::Kind::unsupported;
    content.note = unsupportedKindNote(mode);
    return content;
}

// Up to `limit` bytes from the start; empty on a read error.
QByteArray readPrefix(int fd, std::int64_t limit) {
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(limit, 1 << 16)));
    qsizetype filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(
                static_cast<qsizetype>(std::min<std::int64_t>(limit, std::int64_t(bytes.size()) * 2)));
        const ssize_t got =
            ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

DockFolderPreviewContent DockFolderPreviewContent::read(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    if (!S_ISREG(info.st_mode)) return unsupportedContent(info.st_mode);
    // Without waiting: a pipe put in the file's place since answers at once, and is refused.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    DockFolderPreviewContent content;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        content = unsupportedContent(info.st_mode);
    } else {
        const bool whole = info.st_size <= kLargestFile;
        QByteArray bytes = readPrefix(fd, whole ? kLargestFile : kTextBytes);
        const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(
            QString::fromStdString(file.filename().string()), bytes.left(4096));
        if (whole && !bytes.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            content.picture = readIconImage(buffer, kLargestDecodedPicture);
        }
        if (!content.picture.isNull()) {
            content.kind = Kind::picture;
        } else if (whole && type.inherits("application/pdf")) {
            content.kind = Kind::pdf;
            content.document = std::move(bytes);
        } else if (type.inherits("text/plain")) {
            content.kind = Kind::text;
            content.text = QString::fromUtf8(bytes.left(static_cast<qsizetype>(kTextBytes)));
        }
    }
    ::close(fd);
    return content;
}

}  // namespace wharfside
