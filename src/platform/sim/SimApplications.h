#pragma once

#include <functional>
#include <set>

#include "platform/Applications.h"

namespace wharfside::platform {

// Applications set by tests: what is installed and running, and a record of what was asked.
class SimApplications final : public Applications {
    Q_OBJECT

  public:
    struct Launch {
        std::string id;
        std::vector<std::string> targets;
        friend bool operator==(const Launch&, const Launch&) = default;
    };

    using Applications::Applications;

    std::vector<InstalledApplication> installedApplications() const override { return installed_; }
    std::optional<InstalledApplication> installedApplication(const std::string& id) const override;
    std::vector<RunningApplication> runningApplications() const override { return running_; }
    bool announcesChanges() const override { return announces; }
    // Set by a test that stands for a desktop which announces every change.
    bool announces = false;
    // Records the launch and gives one new process id; throws unknownApplication like the real one.
    std::vector<int> launch(const std::string& id, const std::vector<std::string>& targets = {}) override;
    void open(const std::vector<std::string>& targets) override;
    void reveal(const std::filesystem::path& path) override { revealed_.push_back(path); }
    // Recorded; true when the application runs.
    bool activate(int pid) override;
    bool requestQuit(int pid) override;
    // Recorded; launches a desktop entry the test named with `setLaunchableFiles`, else throws.
    std::vector<int> launchFile(const std::filesystem::path& entryFile,
                                const std::vector<std::string>& targets = {}) override;
    // Recorded; true when the application runs.
    bool hide(int pid) override;
    // Recorded; a running application stops running at once.
    bool terminate(int pid, bool force) override;
    bool isHidden(int pid) const override { return hiddenPids_.contains(pid); }
    // Recorded; true when the application was hidden.
    bool unhide(int pid) override;
    std::optional<int> frontmostApplicationPid() const override { return frontmost_; }

    void setInstalled(std::vector<InstalledApplication> applications);
    // Report as the real service does.
    void startRunning(RunningApplication application);
    void stopRunning(int pid);
    // Makes the application the frontmost one.
    void makeActive(int pid);
    void setLaunchableFiles(std::vector<std::filesystem::path> files) { launchableFiles_ = std::move(files); }
    // What a launch of an entry file does instead: a test that starts real processes gives their ids
    // or throws LaunchError. Launches are recorded all the same.
    using FileLauncher =
        std::function<std::vector<int>(const std::filesystem::path&, const std::vector<std::string>&)>;
    void setFileLauncher(FileLauncher launcher) { fileLauncher_ = std::move(launcher); }
    // What a launch of an installed application does besides being recorded, given its entry file:
    // a test that starts real processes gives their ids or throws LaunchError.
    void setInstalledLauncher(FileLauncher launcher) { installedLauncher_ = std::move(launcher); }

    const std::vector<Launch>& launches() const { return launches_; }
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::filesystem::path>& revealed() const { return revealed_; }
    const std::vector<int>& activated() const { return activated_; }
    const std::vector<int>& quitRequests() const { return quitRequests_; }
    const std::vector<Launch>& fileLaunches() const { return fileLaunches_; }
    const std::vector<int>& hidden() const { return hidden_; }
    const std::vector<std::pair<int, bool>>& terminations() const { return terminations_; }
    const std::vector<int>& unhidden() const { return unhidden_; }

  private:
    bool isRunning(int pid) const;

    std::vector<InstalledApplication> installed_;
    std::vector<RunningApplication> running_;
    std::vector<Launch> launches_;
    std::vector<std::string> opened_;
    std::vector<std::filesystem::path> revealed_;
    std::vector<int> activated_;
    std::vector<int> quitRequests_;
    std::vector<std::filesystem::path> launchableFiles_;
    FileLauncher fileLauncher_;
    FileLauncher installedLauncher_;
    std::vector<Launch> fileLaunches_;
    std::vector<int> hidden_;
    std::vector<std::pair<int, bool>> terminations_;
    int nextPid_ = 10000;
    std::set<int> hiddenPids_;
    std::vector<int> unhidden_;
    std::optional<int> frontmost_;
};

}  // namespace wharfside::platform
