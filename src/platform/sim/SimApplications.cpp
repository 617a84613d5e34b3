/*
 * Requests about applications are logged and answered from in-memory lists that a test fills.
 * Those that take a pid note it before checking it, so failed attempts show up in the records too.
 * Launching hands out ids but adds nothing to the running list; that list changes through
 * startRunning and stopRunning, which emit the signals, and terminate goes through stopRunning.
 * The hidden and frontmost pids are kept beside it.
 */
#include "SimApplications.h"

#include <algorithm>

namespace wharfside::platform {

namespace {

// Lets callers give ids with or without the suffix: "editor" becomes "editor.desktop", and
// "editor.desktop" stays as it is.
std::string fileId(const std::string& id) {
    return id.ends_with(".desktop") ? id : id + ".desktop";
}

}  // namespace

std::optional<InstalledApplication> SimApplications::installedApplication(const std::string& id) const {
    for (const auto& application : installed_)
        if (application.id == fileId(id)) return application;
    return std::nullopt;
}

std::vector<int> SimApplications::launch(const std::string& id, const std::vector<std::string>& targets) {
    if (!installedApplication(id))
        throw LaunchError(LaunchError::Code::unknownApplication, "No application is installed as " + id);
    // Recorded before the launcher runs, so a launch whose launcher throws still counts; an
    // unknown id has thrown above and leaves no record.
    launches_.push_back({fileId(id), targets});
    if (installedLauncher_) return installedLauncher_(installedApplication(id)->file, targets);
    // The counter is shared with launchFile: from 10000, a launch and then a file launch give
    // 10000 and 10001.
    return {nextPid_++};
}

void SimApplications::open(const std::vector<std::string>& targets) {
    opened_.insert(opened_.end(), targets.begin(), targets.end());
}

bool SimApplications::activate(int pid) {
    activated_.push_back(pid);
    return isRunning(pid);
}

bool SimApplications::requestQuit(int pid) {
    quitRequests_.push_back(pid);
    return isRunning(pid);
}

std::vector<int> SimApplications::launchFile(const std::filesystem::path& entryFile,
                                             const std::vector<std::string>& targets) {
    // A set launcher decides alone; the launchable list matters only without one, and a file
    // missing from it throws unrecorded.
    if (fileLauncher_) {
        fileLaunches_.push_back({entryFile.string(), targets});
        return fileLauncher_(entryFile, targets);
    }
    if (std::find(launchableFiles_.begin(), launchableFiles_.end(), entryFile) == launchableFiles_.end())
        throw LaunchError(LaunchError::Code::invalidCommand,
                          entryFile.filename().string() + " is no application");
    fileLaunches_.push_back({entryFile.string(), targets});
    return {nextPid_++};
}

bool SimApplications::hide(int pid) {
    hidden_.push_back(pid);
    if (!isRunning(pid)) return false;
    hiddenPids_.insert(pid);
    return true;
}

bool SimApplications::unhide(int pid) {
    unhidden_.push_back(pid);
    return hiddenPids_.erase(pid) > 0;
}

bool SimApplications::terminate(int pid, bool force) {
    terminations_.emplace_back(pid, force);
    if (!isRunning(pid)) return false;
    stopRunning(pid);
    return true;
}

void SimApplications::setInstalled(std::vector<InstalledApplication> applications) {
    std::sort(applications.begin(), applications.end(),
              [](const InstalledApplication& a, const InstalledApplication& b) { return a.id < b.id; });
    installed_ = std::move(applications);
}

void SimApplications::startRunning(RunningApplication application) {
    running_.push_back(application);
    emit applicationLaunched(application);
}

void SimApplications::stopRunning(int pid) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& a) { return a.pid == pid; });
    if (it == running_.end()) return;
    // Copied because the erase invalidates the iterator. The signal comes last so that receivers
    // find the application gone, with its hidden and frontmost state cleared.
    const RunningApplication application = *it;
    running_.erase(it);
    hiddenPids_.erase(pid);
    if (frontmost_ == pid) frontmost_.reset();
    emit applicationTerminated(application);
}

void SimApplications::makeActive(int pid) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& a) { return a.pid == pid; });
    if (it == running_.end()) return;
    frontmost_ = pid;
    emit applicationActivated(*it);
}

bool SimApplications::isRunning(int pid) const {
    return std::any_of(running_.begin(), running_.end(), [&](const auto& a) { return a.pid == pid; });
}

}  // namespace wharfside::platform
