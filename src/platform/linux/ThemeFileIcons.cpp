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

// Without a desktop session Qt looks only in "hicolor", which holds few file-type icons; the common
// full theme fills the gaps where it is installed.
void preferFullTheme() {
    static const bool done = [] {
        const QString fallback = QIcon::fallbackThemeName();
        if ((fallback.isEmpty() || fallback == "hicolor") && QDir("/usr/share/icons/Adwaita").exists())
            QIcon::setFallbackThemeName("Adwaita");
        return true;
    }();
    (void)done;
}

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
    preferFullTheme();
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (info.isDir()) {
        QImage image = themed({"folder", "inode-directory"});
        return image.isNull() ? genericFileIcon(true) : image;
    }
    if (info.suffix() == "desktop") {
        if (const auto entry = readDesktopEntryFile(path); entry && entry->value("Type") == "Application") {
            const QString icon = QString::fromStdString(entry->value("Icon"));
            if (icon.startsWith('/')) {
                QImage image(icon);
                if (!image.isNull()) return image;
            }
            QImage image = themed({icon, "application-x-executable"});
            if (!image.isNull()) return image;
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return themed({type.iconName(), type.genericIconName(), "text-x-generic", "unknown"});
}

}  // namespace wharfside::platform
