#pragma once

#include <QDBusConnection>
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopEntries.h"

namespace wharfside {

namespace platform {
class Applications;
}

// New windows of the desktop's file manager, the handler of folders ("inode/directory") as the
// folder-opening preference finds it: asked over its D-Bus interface (org.freedesktop.FileManager1
// ShowFolders), else its entry started with the folder. A folder is never handed to whatever opens
// paths. Main thread.
class FileManagerWindows : public QObject {
    Q_OBJECT

  public:
    static constexpr int kDefaultTimeoutMilliseconds = 5000;
    using FindFileManager = std::function<std::optional<platform::DesktopEntry>()>;

    // Without `findFileManager`: the installed applications of this desktop.
    FileManagerWindows(QDBusConnection bus, platform::Applications* applications,
                       FindFileManager findFileManager = {},
                       int timeoutMilliseconds = kDefaultTimeoutMilliseconds, QObject* parent = nullptr);

    // The program's instance (installed by the program); none without one.
    static FileManagerWindows* shared();
    static void setShared(FileManagerWindows* windows);

    // The file manager's desktop entry; none when no application opens folders.
    std::optional<platform::DesktopEntry> fileManager() const;
    // Opens a window at the folder; `done` runs later with whether anything took it.
    void showFolder(const std::filesystem::path& folder, std::function<void(bool)> done = {});
    // Starts the file manager with the targets (none: as its launcher would); why it did not, or none.
    std::optional<std::string> start(const std::vector<std::string>& targets);

  signals:
    // A window was asked for, by either way (for the tests and the log).
    void folderShown(const QString& folder, bool overBus);

  private:
    bool startAt(const std::filesystem::path& folder);

    QDBusConnection bus_;
    platform::Applications* applications_;
    FindFileManager findFileManager_;
    int timeout_;
};

}  // namespace wharfside
