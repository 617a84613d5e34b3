#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace wharfside::platform {

class NotificationCenter;
class Scheduler;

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
    // The key a path is kept under.
    static std::string standardizedPath(const std::string& path);

    // The instance the application installed, or one on this desktop's icon theme.
    static FileIcons& shared();
    static void setShared(FileIcons* icons);

  protected:
    // Null when the desktop has no picture for the path.
    virtual QImage loadIcon(const std::string& path) = 0;

  private:
    struct Entry {
        QImage image;
        double loadedAt;
        bool found;
    };
    Scheduler& scheduler_;
    std::mutex mutex_;
    std::map<std::string, Entry> cache_;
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

// The picture of a desktop entry's Icon key, as the freedesktop lookup finds it: an absolute path as
// it is, else the theme's icon of the name (a name written with its file extension counts without
// it), drawn at the size where it is scalable, else a picture of the name in a pixmaps folder. Null
// when there is none.
QImage desktopEntryIcon(const std::string& icon, int pixels);

}  // namespace wharfside::platform
