#include "ThemeFileIcons.h"

#include <sys/stat.h>

#include <filesystem>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

#include "platform/DesktopEntries.h"
#include "platform/FileCallPath.h"
#include "platform/ReadableFile.h"

namespace wharfside::platform {

namespace {

constexpr int kPixels = 256;
constexpr off_t kLargestDesktopEntry = 1 << 20;
constexpr std::int64_t kLargestIconFile = 8 << 20;
// What the MIME database looks at of a file's content.
constexpr std::int64_t kMimeBytes = 16 * 1024;

// A picture file's bytes, a scalable one drawn at the size.
QImage pictureOf(const std::string& bytes) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") reader.setScaledSize(QSize(kPixels, kPixels));
    // A picture of few colours reads as a palette image, which scaling for a small view dithers.
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage themed(const QStringList& names) {
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        QImage image = themeIcon(name, kPixels);
        if (!image.isNull()) return image;
    }
    return {};
}

}  // namespace

ThemeFileIcons::ThemeFileIcons(Scheduler& scheduler) : FileIcons(scheduler) {}

FileIconSource ThemeFileIcons::readIconSource(const std::string& path) {
    FileIconSource source;
    struct stat info {};
    if (::stat(platform::fileCallPath(path), &info) != 0) return source;
    if (S_ISDIR(info.st_mode)) {
        source.folder = true;
        return source;
    }
    if (!S_ISREG(info.st_mode)) {
        // Its type is its kind: opening a pipe would wait for a writer.
        source.special = true;
        const char* kind = S_ISFIFO(info.st_mode)   ? "inode-fifo"
                           : S_ISSOCK(info.st_mode) ? "inode-socket"
                           : S_ISBLK(info.st_mode)  ? "inode-blockdevice"
                                                    : "inode-chardevice";
        source.typeIconNames = {kind, "text-x-generic", "unknown"};
        return source;
    }
    if (std::filesystem::path(path).extension() == ".desktop" && info.st_size <= kLargestDesktopEntry) {
        if (const auto entry = readDesktopEntryFile(path); entry && entry->value("Type") == "Application") {
            source.desktopIcon = QString::fromStdString(entry->value("Icon")).trimmed().toStdString();
            if (source.desktopIcon.empty()) source.desktopIcon = "application-x-executable";
            // A picture named by its path is read here, on the worker: it may lie on a disk that hangs.
            if (source.desktopIcon.starts_with('/')) {
                try {
                    source.desktopIconFile = ReadableFile(source.desktopIcon).readAll(kLargestIconFile);
                } catch (const UnreadableFileError&) {
                }
            }
            return source;
        }
    }
    // Its content through a descriptor of our own: a pipe put in its place since is refused, never
    // waited on.
    QByteArray head;
    try {
        head = QByteArray::fromStdString(ReadableFile(path).read(kMimeBytes));
    } catch (const UnreadableFileError&) {
    }
    const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, head);
    for (const QString& name : {type.iconName(), type.genericIconName()})
        if (!name.isEmpty()) source.typeIconNames.push_back(name.toStdString());
    source.typeIconNames.insert(source.typeIconNames.end(), {"text-x-generic", "unknown"});
    return source;
}

QImage ThemeFileIcons::iconFromSource(const std::string&, const FileIconSource& source) {
    preferFullIconTheme();
    if (source.folder) return themed({"folder", "inode-directory"});
    if (!source.desktopIcon.empty()) {
        QImage image = source.desktopIcon.starts_with('/') ? pictureOf(source.desktopIconFile)
                                                           : desktopEntryIcon(source.desktopIcon, kPixels);
        if (image.isNull()) image = themed({"application-x-executable"});
        if (!image.isNull()) return image;
    }
    QStringList names;
    for (const auto& name : source.typeIconNames) names.push_back(QString::fromStdString(name));
    return themed(names);
}

QImage ThemeFileIcons::loadIcon(const std::string& path) {
    return iconFromSource(path, readIconSource(path));
}

}  // namespace wharfside::platform
