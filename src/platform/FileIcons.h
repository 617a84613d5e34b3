#pragma once

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QIcon;
class QObject;
class QString;

namespace wharfside::platform {

class NotificationCenter;
class Scheduler;

// What a path's picture is made of, as read from the disk.
struct FileIconSource {
    bool folder = false;
    // A pipe, socket or device: known by its kind alone, never opened.
    bool special = false;
    // The Icon key of an application's desktop entry.
    std::string desktopIcon;
    // The picture file that key names by its path, as read (empty when it could not be).
    std::string desktopIconFile;
    // The icon names of its type, found by its name and content, best first.
    std::vector<std::string> typeIconNames;
};

// The pictures the desktop shows for files: an application's icon for its desktop entry, the file
// type's icon for other files and folders. Loaded icons are kept for five minutes and shared by
// everything that asks, at most 512 paths at a time; our own file operations, which announce
// themselves with `kFileOperationNotification`, forget them all. Needs a QGuiApplication; main
// thread.
class FileIcons {
  public:
    static constexpr double kReuseSeconds = 300.0;
    // A path the desktop had no picture for is asked again after this long.
    static constexpr double kMissReuseSeconds = 5.0;
    static constexpr std::size_t kCountLimit = 512;
    // Posted after the program moved, copied or removed files: icons of the paths may have changed.
    static constexpr const char* kFileOperationNotification = "wharfSide.didPerformFileOperation";

    // Listens for file operations on the center (the shared one when none is given).
    explicit FileIcons(Scheduler& scheduler, NotificationCenter* notifications = nullptr);
    virtual ~FileIcons();

    // The largest picture the desktop has for the path; never a null image (a generic picture, a
    // folder's for a folder, stands in when nothing better is known, and is kept only briefly). Paths that
    // differ only by "." components, ".." components or doubled separators share one entry. The caller's copy
    // is its own to change.
    QImage highResolutionIcon(const std::string& path);
    // The same without touching the file on the main thread: `done` gets the picture at once from
    // the cache, else on the main thread once a worker has read what it is made of; when that takes
    // past the deadline (a hung disk, a slow network folder), a generic picture first. A path is read
    // once however many ask for it meanwhile, so a hung one holds a single reader; who asks after
    // its deadline gets the generic picture at once. Nothing is called once `context` is gone (none:
    // the picture is only read into the cache). Main thread.
    static constexpr int kReadDeadlineMilliseconds = 2000;
    void requestIcon(const std::string& path, QObject* context, std::function<void(QImage)> done);
    // The kept picture of the path, at once; when none is kept, none, and a worker reads the path:
    // `arrived` gets its picture then (only then: not the generic one at the deadline). Nothing is
    // called once `context` is gone (none: the picture is only read into the cache). Main thread.
    std::optional<QImage> iconIfKept(const std::string& path, QObject* context = nullptr,
                                     std::function<void(QImage)> arrived = {});
    // The same with a generic stand-in (a folder's for `folder`) for a picture not kept.
    QImage iconWithoutWaiting(const std::string& path, QObject* context, std::function<void(QImage)> arrived,
                              bool folder = false);
    // The key a path is kept under.
    static std::string standardizedPath(const std::string& path);

    // The instance the application installed, or one on this desktop's icon theme.
    static FileIcons& shared();
    static void setShared(FileIcons* icons);

  protected:
    // Null when the desktop has no picture for the path.
    virtual QImage loadIcon(const std::string& path) = 0;
    // The reading of what a picture is made of, run on a worker (any thread, blocking on the disk);
    // none where pictures need no file, and then `loadIcon` answers at once.
    using IconRead = FileIconSource (*)(const std::string& path);
    virtual IconRead iconRead() const { return nullptr; }
    // The picture of what was read, from the icon theme alone; main thread.
    virtual QImage iconFromSource(const std::string& path, const FileIconSource& source);

  private:
    std::optional<QImage> cachedIcon(const std::string& key) const;
    // `standInAtDeadline`: the waiter also takes the generic picture when the reading is overdue.
    void request(const std::string& key, QObject* context, std::function<void(QImage)> done,
                 bool standInAtDeadline);
    void readingEnded(const std::string& key, const FileIconSource& source);
    // `found`: the desktop had the picture; a stand-in is kept only briefly.
    void keepIcon(const std::string& key, const QImage& image, bool found);

    struct Entry {
        QImage image;
        double loadedAt;
        bool found;
    };
    Scheduler& scheduler_;
    mutable std::mutex mutex_;
    // Cleared when the icons go, so that a late worker's answer finds nothing to fill.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::string, Entry> cache_;
    // The paths a worker reads now, with who waits for each; main thread only.
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void(QImage)> done;
        bool standInAtDeadline;
    };
    struct Reading {
        std::uint64_t serial;
        bool overdue = false;
        std::vector<Waiter> waiters;
    };
    std::map<std::string, Reading> readings_;
    std::uint64_t readingSerial_ = 0;
    NotificationCenter* notifications_;
    std::uint64_t fileOperations_ = 0;
};

// A plain picture for when the desktop has none: a sheet of paper, or a folder.
QImage genericFileIcon(bool folder, int pixels = 256);

// Without a desktop session Qt looks for icons only in "hicolor", which holds few; the common full
// theme fills the gaps where it is installed. It also gives Qt the icon folders of the freedesktop
// lookup, whatever the session's platform theme: "icons" under the XDG data folders and ~/.icons
// for the themes, "pixmaps" under the data folders for the last fallback. Once per process.
void preferFullIconTheme();

// An icon drawn once at `pixels` a side for a cache of the caller's own: Qt's icon keeps nothing of
// what it read to draw it (the source files' pictures). Null for a null icon.
QImage drawnIconOnce(QIcon icon, int pixels);

// The icon theme's icon of the name at `pixels` a side, read from its file once for each theme, name
// and size and kept (at most `kThemeIconLimit` of them, the one asked for longest ago making room), so
// that the many files of one type share one picture. Null when the theme has none. Main thread.
inline constexpr std::size_t kThemeIconLimit = 64;
QImage themeIcon(const QString& name, int pixels);

// The picture of a desktop entry's Icon key, as the freedesktop lookup finds it: an absolute path as
// it is, else the theme's icon of the name (a name written with its file extension counts without
// it), drawn at the size where it is scalable, else a picture of the name in a pixmaps folder. Null
// when there is none.
QImage desktopEntryIcon(const std::string& icon, int pixels);

}  // namespace wharfside::platform
