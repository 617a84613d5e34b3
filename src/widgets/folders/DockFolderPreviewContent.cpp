/*
 * Turns one file into what the preview shows: it opens the file, reads it whole or just its
 * beginning, tells the type from name and bytes, then picks the first kind that fits, in the order
 * picture, PDF, text, icon.
 */
#include "widgets/folders/DockFolderPreviewContent.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QMimeDatabase>
#include <optional>

#include "model/CustomIconManager.h"
#include "platform/FileCallPath.h"
#include "platform/ReadableFile.h"

namespace wharfside {

DockFolderPreviewContent DockFolderPreviewContent::read(const std::filesystem::path& file) {
    std::optional<platform::ReadableFile> opened;
    try {
        opened.emplace(file);
    } catch (const platform::UnreadableFileError& error) {
        struct stat info {};
        // A folder shows as its icon; other kinds say why they are never opened.
        if (error.reason() != platform::UnreadableFileError::Reason::notAFile ||
            ::stat(platform::fileCallPath(file), &info) != 0 || S_ISDIR(info.st_mode))
            return {};
        DockFolderPreviewContent content;
        content.kind = Kind::unsupported;
        content.note = QString("Preview cannot show this kind of file: it is %1.")
                           .arg(platform::fileKindName(info.st_mode));
        return content;
    }
    DockFolderPreviewContent content;
    // Over 64 MiB only the first 256 KiB are read and neither picture nor PDF is tried: a 100 MiB
    // log still shows as text, an equally large PDF as its icon.
    const bool whole = opened->size() <= kLargestFile;
    QByteArray bytes;
    try {
        bytes = QByteArray::fromStdString(opened->read(whole ? kLargestFile : kTextBytes));
    } catch (const platform::UnreadableFileError&) {
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(
        QString::fromStdString(file.filename().string()), bytes.left(4096));
    if (whole && !bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        content.picture = readIconImage(buffer, kLargestDecodedPicture);
    }
    // What decodes as a picture wins over the type, so a file whose type also inherits text/plain
    // can still show as a picture.
    if (!content.picture.isNull()) {
        content.kind = Kind::picture;
    } else if (whole && type.inherits("application/pdf")) {
        content.kind = Kind::pdf;
        content.document = std::move(bytes);
    } else if (type.inherits("text/plain")) {
        content.kind = Kind::text;
        // A file read whole can be far longer than the text cap, so it is cut here.
        content.text = QString::fromUtf8(bytes.left(static_cast<qsizetype>(kTextBytes)));
    }
    return content;
}

}  // namespace wharfside
