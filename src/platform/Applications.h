#pragma once

#include <QObject>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DesktopEntries.h"

namespace wharfside::platform {

// An application installed through a desktop entry.
struct InstalledApplication {
    std::string id;  // the desktop file ID: "org.example.Files.desktop"
    std::string name;
    std::string icon;  // a theme icon name or an absolute path
    std::string exec;  // the Exec line, general escapes undone
    std::string startupWMClass;
    std::vector<std::string> mimeTypes;
    std::filesystem::path file;
    bool noDisplay = false;  // installed, but kept out of application lists
    bool terminal = false;

    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

// A process that shows (or showed) windows on the desktop.
struct RunningApplication {
    int pid = 0;
    std::optional<std::string> desktopId;  // the installed application it was matched to
    std::string name;
    std::string icon;
    std::filesystem::path executable;
    std::string wmClass;
    // Every process of the application this one belongs to, this one among them, in the order they
    // started: the processes matched to one desktop entry (a terminal runs one per window). Empty:
    // this process alone.
    std::vector<int> processes = {};

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The application's processes; the process alone where it names none.
std::vector<int> applicationProcesses(const RunningApplication& application);
// The first of its processes, which the application is known by while it runs.
int leadProcess(const RunningApplication& application);
// Sets each entry's processes: entries matched to one desktop entry are one application, in the
// order of the list; an entry matched to none is an application of its own.
void groupApplicationProcesses(std::vector<RunningApplication>& applications);

class LaunchError : public std::runtime_error {
  public:
    enum class Code {
        unknownApplication,  // no installed application has the ID
        invalidCommand,      // its Exec line cannot be read
        startFailed,         // the program did not start
    };
    LaunchError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
    Code code() const { return code_; }

  private:
    Code code_;
};

// The installed and running applications; starting and opening things with them.
class Applications : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~Applications() override;

    // Ordered by ID.
    virtual std::vector<InstalledApplication> installedApplications() const = 0;
    // By desktop file ID, with or without ".desktop".
    virtual std::optional<InstalledApplication> installedApplication(const std::string& id) const = 0;
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // Whether every change of `runningApplications()` is announced as it happens (a start, an end,
    // or `runningApplicationsChanged`), so that nothing needs to poll the list.
    virtual bool announcesChanges() const { return false; }

    // Starts the application with the files (absolute paths) or URLs for its Exec line; the ids of
    // the started processes (several when it takes one file per process). Throws LaunchError.
    virtual std::vector<int> launch(const std::string& id, const std::vector<std::string>& targets = {}) = 0;
    // Opens each file, folder or URL with its default application. Throws LaunchError when the
    // opener cannot start.
    virtual void open(const std::vector<std::string>& targets) = 0;
    // Shows the file or folder selected in the file manager.
    virtual void reveal(const std::filesystem::path& path) = 0;
    // Brings the application's most recent window to the front; false when it has none.
    virtual bool activate(int pid) = 0;
    // Asks the application to close its windows, as their close buttons would; false when it has none.
    virtual bool requestQuit(int pid) = 0;

    // Starts the application of a desktop entry file, which need not be installed, with the files
    // or URLs for its Exec line; the ids of the started processes. Throws LaunchError
    // (invalidCommand when the file is no application entry).
    virtual std::vector<int> launchFile(const std::filesystem::path& entryFile,
                                        const std::vector<std::string>& targets = {}) = 0;
    // The same with an entry already read (away from the main thread, where its file may hang);
    // by default its file is started as `launchFile` starts one.
    virtual std::vector<int> launchEntry(const DesktopEntry& entry,
                                         const std::vector<std::string>& targets = {}) {
        return launchFile(entry.file, targets);
    }
    // Minimises the application's windows; false when it has none.
    virtual bool hide(int pid) = 0;
    // Signals the process to end: SIGTERM, or SIGKILL when forced. False when it is not running.
    virtual bool terminate(int pid, bool force) = 0;

    // Hidden applications and the frontmost one.
    // Whether `hide` minimised windows of the application that are still minimised.
    virtual bool isHidden(int pid) const = 0;
    // Restores the windows `hide` minimised, without activating; false when none was hidden.
    virtual bool unhide(int pid) = 0;
    // The process of the active window; none when no application's window is active.
    virtual std::optional<int> frontmostApplicationPid() const = 0;

  signals:
    void applicationLaunched(const wharfside::platform::RunningApplication& application);
    void applicationTerminated(const wharfside::platform::RunningApplication& application);
    void applicationActivated(const wharfside::platform::RunningApplication& application);
    // Records of running applications changed in place (their entries were installed or removed).
    void runningApplicationsChanged();
};

}  // namespace wharfside::platform
