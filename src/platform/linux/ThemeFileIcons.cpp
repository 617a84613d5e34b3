#include "ThemeFileIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>

#include "platform/DesktopEntries.h"

namespace wharfside::platform {

namespace {

constexpr int kPixels = 256;

QImage themed(const QStringList& names) {
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull()) continue;
        QImage image = icon.pixmap(QSize(kPixels, kPixels)).toImage();
        if (!image.isNull()) return image;
    }
    return {};
}

}  // namespace

ThemeFileIcons::ThemeFileIcons(Scheduler& scheduler) : FileIcons(scheduler) {}

QImage ThemeFileIcons::loadIcon(const std::string& path) {
    preferFullIconTheme();
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (info.isDir()) return themed({"folder", "inode-directory"});
    if (info.suffix() == "desktop") {
        if (const auto entry = readDesktopEntryFile(path); entry && entry->value("Type") == "Application") {
            QImage image = desktopEntryIcon(entry->value("Icon"), kPixels);
            if (image.isNull()) image = themed({"application-x-executable"});
            if (!image.isNull()) return image;
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return themed({type.iconName(), type.genericIconName(), "text-x-generic", "unknown"});
}

}  // namespace wharfside::platform
