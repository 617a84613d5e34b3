#pragma once

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/Applications.h"
#include "platform/linux/ApplicationCatalog.h"
#include "platform/linux/ApplicationLauncher.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

// Installed applications from the desktop entries; running ones from the window manager's client
// list (_NET_CLIENT_LIST with _NET_WM_PID and WM_CLASS) and /proc. An application counts as launched
// when its first window appears and as terminated when its process ends, which a pidfd reports
// without polling (without pidfds: when its last window goes). Windows without _NET_WM_PID belong
// to no application. The processes matched to one desktop entry are one application: hiding,
// activating and closing it reach the windows of them all.
class X11Applications final : public Applications {
    Q_OBJECT

  public:
    struct Options {
        // Made in memory from entries already read; the desktop's come from the shared catalogue,
        // which reads them away from the main thread and says when they changed.
        std::function<ApplicationCatalog()> loadCatalog;
        // Watched for new and removed entries (the shared catalogue watches the desktop's own).
        std::vector<std::filesystem::path> applicationFolders;
        ApplicationLauncher::Options launcher;
    };

    explicit X11Applications(Options options, QObject* parent = nullptr);
    // The XDG folders, xdg-open and the session bus; the X server of $DISPLAY.
    static Options defaultOptions();
    ~X11Applications() override;

    std::vector<InstalledApplication> installedApplications() const override;
    std::optional<InstalledApplication> installedApplication(const std::string& id) const override;
    std::vector<RunningApplication> runningApplications() const override;
    // Starts and ends are heard from the window list and the processes themselves.
    bool announcesChanges() const override { return true; }
    std::vector<int> launch(const std::string& id, const std::vector<std::string>& targets = {}) override;
    void open(const std::vector<std::string>& targets) override;
    void reveal(const std::filesystem::path& path) override;
    bool activate(int pid) override;
    bool requestQuit(int pid) override;
    std::vector<int> launchFile(const std::filesystem::path& entryFile,
                                const std::vector<std::string>& targets = {}) override;
    std::vector<int> launchEntry(const DesktopEntry& entry,
                                 const std::vector<std::string>& targets = {}) override;
    bool hide(int pid) override;
    bool terminate(int pid, bool force) override;
    bool isHidden(int pid) const override;
    bool unhide(int pid) override;
    std::optional<int> frontmostApplicationPid() const override;

  private:
    struct WindowFacts {
        int pid = 0;
        std::string instance;
        std::string wmClass;
    };
    struct Tracked {
        RunningApplication application;
        std::uint64_t sequence = 0;
        std::vector<xcb_window_t> windows;
        int pidfd = -1;
        std::unique_ptr<QSocketNotifier> exitNotifier;
    };

    const ApplicationCatalog& catalog() const;
    // The entries changed: applications tracked before their entry was known are matched again.
    void catalogChanged();
    void readEvents();
    void refreshClients();
    void refreshActive();
    void track(int pid, const WindowFacts& window, std::vector<xcb_window_t> windows);
    void ended(int pid);
    // The windows of every process of the pid's application.
    std::vector<xcb_window_t> windowsOf(int pid) const;
    // The running record of the process with its application's processes; empty when untracked.
    RunningApplication recordOf(int pid) const;
    std::vector<int> processesOf(int pid) const;

    Options options_;
    mutable std::optional<ApplicationCatalog> catalog_;
    QFileSystemWatcher folderWatcher_;
    ApplicationLauncher launcher_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<QSocketNotifier> eventNotifier_;
    std::map<xcb_window_t, WindowFacts> windows_;
    std::map<int, Tracked> tracked_;
    std::uint64_t nextSequence_ = 0;
    int activePid_ = 0;
    // The windows `hide` minimised, by process, until `unhide` or the process ends.
    std::map<int, std::vector<xcb_window_t>> hiddenWindows_;
    bool starting_ = true;
};

}  // namespace wharfside::platform
