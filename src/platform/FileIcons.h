#pragma once

#include <QImage>
#include <map>
#include <mutex>
#include <string>

namespace wharfside::platform {

class Scheduler;

// The pictures the desktop shows for files: an application's icon for its desktop entry, the file
// type's icon for other files and folders. Loaded icons are kept for five minutes and shared by
// everything that asks. Needs a QGuiApplication; main thread.
class FileIcons {
  public:
    static constexpr double kReuseSeconds = 300.0;

    explicit FileIcons(Scheduler& scheduler);
    virtual ~FileIcons();

    // The largest picture the desktop has for the path; never a null image (a generic picture
    // stands in when nothing better is known).
    QImage highResolutionIcon(const std::string& path);

    // The instance the application installed, or one on this desktop's icon theme.
    static FileIcons& shared();
    static void setShared(FileIcons* icons);

  protected:
    virtual QImage loadIcon(const std::string& path) = 0;

  private:
    struct Entry {
        QImage image;
        double loadedAt;
    };
    Scheduler& scheduler_;
    std::mutex mutex_;
    std::map<std::string, Entry> cache_;
};

// A plain picture for when the desktop has none: a sheet of paper, or a folder.
QImage genericFileIcon(bool folder, int pixels = 256);

// Without a desktop session Qt looks for icons only in "hicolor", which holds few; the common full
// theme fills the gaps where it is installed. Idempotent.
void preferFullIconTheme();

}  // namespace wharfside::platform
