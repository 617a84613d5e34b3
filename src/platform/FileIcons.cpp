#include "FileIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "FileReaders.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Scheduler.h"
#include "linux/ThemeFileIcons.h"

namespace wharfside::platform {

namespace {
FileIcons* installedIcons = nullptr;
}

FileIcons::FileIcons(Scheduler& scheduler, NotificationCenter* notifications)
    : scheduler_(scheduler), notifications_(notifications ? notifications : &NotificationCenter::shared()) {
    fileOperations_ = notifications_->addObserver(kFileOperationNotification, [this](const Notification&) {
        std::lock_guard lock(mutex_);
        cache_.clear();
    });
}

FileIcons::~FileIcons() {
    notifications_->removeObserver(fileOperations_);
    if (installedIcons == this) installedIcons = nullptr;
}

std::string FileIcons::standardizedPath(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::optional<QImage> FileIcons::cachedIcon(const std::string& key) const {
    const double now = scheduler_.uptime();
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key);
        it != cache_.end() &&
        now - it->second.loadedAt < (it->second.found ? kReuseSeconds : kMissReuseSeconds))
        return it->second.image;
    return std::nullopt;
}

void FileIcons::keepIcon(const std::string& key, const QImage& image, bool found) {
    std::lock_guard lock(mutex_);
    if (cache_.size() >= kCountLimit && !cache_.contains(key)) {
        // The icon loaded longest ago makes room.
        const auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
            return a.second.loadedAt < b.second.loadedAt;
        });
        cache_.erase(oldest);
    }
    cache_[key] = Entry{image, scheduler_.uptime(), found};
}

QImage FileIcons::highResolutionIcon(const std::string& path) {
    const std::string key = standardizedPath(path);
    if (auto cached = cachedIcon(key)) return *cached;
    QImage image = loadIcon(key);
    // A stand-in is not the answer for good: the theme may be set up, or the file appear, later.
    const bool found = !image.isNull();
    if (!found) image = genericFileIcon(std::filesystem::is_directory(key));
    keepIcon(key, image, found);
    // QImage shares its pixels until one side writes: a caller that paints on its copy detaches it
    // and leaves the kept icon as it was.
    return image;
}

QImage FileIcons::iconFromSource(const std::string& path, const FileIconSource& source) {
    (void)source;
    return loadIcon(path);
}

void FileIcons::requestIcon(const std::string& path, QObject* context, std::function<void(QImage)> done) {
    request(standardizedPath(path), context, std::move(done), true);
}

std::optional<QImage> FileIcons::iconIfKept(const std::string& path, QObject* context,
                                            std::function<void(QImage)> arrived) {
    // A kept picture answers inside the call; anything later goes to `arrived`.
    auto answeredNow = std::make_shared<std::optional<QImage>>();
    auto asking = std::make_shared<bool>(true);
    QObject* waiter = arrived ? context : nullptr;
    request(
        standardizedPath(path), waiter,
        [answeredNow, asking, arrived = std::move(arrived)](QImage image) {
            if (*asking)
                *answeredNow = std::move(image);
            else
                arrived(std::move(image));
        },
        false);
    *asking = false;
    return std::move(*answeredNow);
}

QImage FileIcons::iconWithoutWaiting(const std::string& path, QObject* context,
                                     std::function<void(QImage)> arrived, bool folder) {
    return iconIfKept(path, context, std::move(arrived)).value_or(genericFileIcon(folder));
}

void FileIcons::request(const std::string& key, QObject* context, std::function<void(QImage)> done,
                        bool standInAtDeadline) {
    if (auto cached = cachedIcon(key)) return done(*cached);
    const IconRead read = iconRead();
    if (!read) return done(highResolutionIcon(key));

    const auto [found, isNew] = readings_.try_emplace(key, Reading{++readingSerial_, false, {}});
    Reading& reading = found->second;
    if (context) reading.waiters.push_back({context, done, standInAtDeadline});
    if (!isNew) {
        if (reading.overdue && context && standInAtDeadline) done(genericFileIcon(false));
        return;
    }
    // A reading still under way at the deadline (a hung disk, a long queue) gives its waiters a
    // stand-in; the picture follows whenever it comes.
    const std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(kReadDeadlineMilliseconds, QCoreApplication::instance(),
                       [this, key, serial = reading.serial, alive] {
                           if (alive.expired()) return;
                           const auto late = readings_.find(key);
                           if (late == readings_.end() || late->second.serial != serial) return;
                           late->second.overdue = true;
                           // A waiter may ask again from its answer: the list is copied first.
                           const std::vector<Waiter> waiters = late->second.waiters;
                           for (const Waiter& waiter : waiters)
                               if (waiter.receiver && waiter.standInAtDeadline)
                                   waiter.done(genericFileIcon(false));
                       });
    fileReaders(key).start([this, read, key, alive] {
        FileIconSource source = read(key);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, key, source = std::move(source), alive] {
                if (!alive.expired()) readingEnded(key, source);
            },
            Qt::QueuedConnection);
    });
}

void FileIcons::readingEnded(const std::string& key, const FileIconSource& source) {
    auto ended = readings_.extract(key);
    QImage image = iconFromSource(key, source);
    const bool found = !image.isNull();
    if (!found) image = genericFileIcon(source.folder);
    keepIcon(key, image, found);
    if (ended.empty()) return;
    for (const Waiter& waiter : ended.mapped().waiters)
        if (waiter.receiver) waiter.done(image);
}

FileIcons& FileIcons::shared() {
    if (installedIcons) return *installedIcons;
    static ThemeFileIcons icons(Scheduler::main());
    return icons;
}

void FileIcons::setShared(FileIcons* icons) {
    installedIcons = icons;
}

namespace {

QImage drawGenericFileIcon(bool folder, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = pixels;
    if (folder) {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(s * 0.1, s * 0.2, s * 0.35, s * 0.15), s * 0.03, s * 0.03);
        painter.fillPath(tab, QColor(70, 140, 220));
        QPainterPath body;
        body.addRoundedRect(QRectF(s * 0.1, s * 0.28, s * 0.8, s * 0.55), s * 0.05, s * 0.05);
        painter.fillPath(body, QColor(100, 170, 240));
    } else {
        QPainterPath sheet;
        sheet.moveTo(s * 0.22, s * 0.1);
        sheet.lineTo(s * 0.62, s * 0.1);
        sheet.lineTo(s * 0.78, s * 0.26);
        sheet.lineTo(s * 0.78, s * 0.9);
        sheet.lineTo(s * 0.22, s * 0.9);
        sheet.closeSubpath();
        painter.fillPath(sheet, QColor(245, 245, 245));
        painter.setPen(QPen(QColor(150, 150, 150), s * 0.015));
        painter.drawPath(sheet);
    }
    return image;
}

}  // namespace

QImage genericFileIcon(bool folder, int pixels) {
    // Drawn once per kind and size and shared: every item still waiting for its own picture shows
    // the same one, where a picture each came to a quarter of a megabyte per item.
    static std::mutex guard;
    static std::map<std::pair<bool, int>, QImage> drawn;
    const std::lock_guard lock(guard);
    QImage& image = drawn[{folder, pixels}];
    if (image.isNull()) image = drawGenericFileIcon(folder, pixels);
    return image;
}

namespace {

void useDesktopIconFolders() {
    const auto add = [](QStringList& list, const QString& folder) {
        if (!folder.isEmpty() && !list.contains(folder)) list.append(folder);
    };
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.startsWith('/')) dataHome = home + "/.local/share";
    QStringList dataDirs;
    for (const QString& folder :
         qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':', Qt::SkipEmptyParts))
        if (folder.startsWith('/')) dataDirs.append(folder);
    if (dataDirs.isEmpty()) dataDirs = {"/usr/local/share", "/usr/share"};

    // The freedesktop lookup's order: the user's folders, then the data folders; Qt's own after them.
    QStringList themes;
    add(themes, dataHome + "/icons");
    add(themes, home + "/.icons");
    for (const QString& folder : dataDirs) add(themes, folder + "/icons");
    for (const QString& folder : QIcon::themeSearchPaths()) add(themes, folder);
    QIcon::setThemeSearchPaths(themes);
    QStringList pixmaps;
    for (const QString& folder : dataDirs) add(pixmaps, folder + "/pixmaps");
    for (const QString& folder : QIcon::fallbackSearchPaths()) add(pixmaps, folder);
    QIcon::setFallbackSearchPaths(pixmaps);
    // Every theme inherits from hicolor, where applications install their icons.
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName("hicolor");
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == "hicolor")
        for (const QString& folder : themes)
            if (QDir(folder + "/Adwaita").exists()) {
                QIcon::setFallbackThemeName("Adwaita");
                break;
            }
}

}  // namespace

void preferFullIconTheme() {
    static const bool done = [] {
        useDesktopIconFolders();
        return true;
    }();
    (void)done;
}

QImage drawnIconOnce(QIcon icon, int pixels) {
    if (icon.isNull()) return {};
    // Qt keeps every theme icon it found, with the source pictures its engine read: a 256-pixel
    // icon is often drawn from a 512-pixel file, a megabyte kept beside the picture we keep. A copy
    // of the engine reads them for itself and takes them along when it goes; what the reading left in
    // Qt's pixmap cache goes by that cache's own bound and age.
    icon.detach();
    return icon.pixmap(QSize(pixels, pixels)).toImage();
}

namespace {

const Log iconsLog("FileIcons");

// The theme icons drawn so far, the most recently asked for last.
struct DrawnThemeIcon {
    QString theme, fallback, name;
    int pixels;
    QImage image;
};
std::vector<DrawnThemeIcon>& drawnThemeIcons() {
    static std::vector<DrawnThemeIcon> drawn;
    return drawn;
}

}  // namespace

QImage themeIcon(const QString& name, int pixels) {
    preferFullIconTheme();
    auto& drawn = drawnThemeIcons();
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnThemeIcon& icon) {
        return icon.pixels == pixels && icon.name == name && icon.theme == theme && icon.fallback == fallback;
    });
    if (found != drawn.end()) {
        std::rotate(found, found + 1, drawn.end());
        return drawn.back().image;
    }
    QImage image = drawnIconOnce(QIcon::fromTheme(name), pixels);
    if (image.isNull()) return image;
    iconsLog.debug("Drew the theme's icon " + name.toStdString() + " at " + std::to_string(pixels) +
                   " pixels");
    // The icon asked for longest ago makes room.
    if (drawn.size() >= kThemeIconLimit) drawn.erase(drawn.begin());
    drawn.push_back({theme, fallback, name, pixels, image});
    return image;
}

QImage desktopEntryIcon(const std::string& icon, int pixels) {
    preferFullIconTheme();
    const QString key = QString::fromStdString(icon).trimmed();
    if (key.isEmpty()) return {};
    const auto drawn = [pixels](const QIcon& found) { return drawnIconOnce(found, pixels); };
    if (key.startsWith('/')) {
        if (!QFileInfo(key).isFile()) return {};
        // Through an icon, so that a scalable picture is drawn at the size rather than its own.
        QImage image = drawn(QIcon(key));
        return image.isNull() ? QImage(key) : image;
    }
    QImage image = themeIcon(key, pixels);
    if (!image.isNull()) return image;
    for (const char* extension : {".png", ".svg", ".xpm"})
        if (key.endsWith(extension, Qt::CaseInsensitive)) return themeIcon(key.chopped(4), pixels);
    return {};
}

}  // namespace wharfside::platform
