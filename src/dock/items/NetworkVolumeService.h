#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wharfside {

namespace platform {
class Applications;
class Scheduler;
}  // namespace platform

// Network shares behind folder items: which share a mounted folder came from, and mounting it again
// when the folder is clicked while the share is away. Shares are mounted below a volumes folder
// ("/media/<user>/", "/run/media/<user>/", "/mnt/"): a folder's volume is the first path component
// below it. Main thread.
class NetworkVolumeService {
  public:
    struct Options {
        // With a trailing "/"; the first that a path lies below counts.
        std::vector<std::string> volumeRoots;
        // The mounted file systems in the form of /proc/self/mounts.
        std::function<std::string()> readMountTable;
    };
    using Completion = std::function<void(bool success)>;
    using OnMounted = std::function<void(const std::string& path, Completion completion)>;

    static constexpr double kMountTimeout = 15.0;
    static constexpr double kPollInterval = 0.5;

    NetworkVolumeService(platform::Applications* applications, platform::Scheduler& scheduler,
                         Options options = defaultOptions());
    ~NetworkVolumeService();
    // The user's volume folders and this process's mount table.
    static Options defaultOptions();

    // The component below a volumes folder ("" for the folder itself); none elsewhere.
    std::optional<std::string> volumeName(const std::string& path) const;
    // The volumes folder followed by the volume name; empty when there is none.
    std::string mountPoint(const std::string& path) const;
    // The address of the share mounted at the path's mount point; none when it is no share or the
    // mount table cannot be read.
    std::optional<std::string> networkURL(const std::string& path) const;
    // "//user@server/share" -> "smb://server/share", "afp://..." unchanged, "host:/export" ->
    // "nfs://host/export"; none for anything else.
    static std::optional<std::string> networkURLFromMountSource(const std::string& source);
    // Whether the path lies on a file system of the network.
    bool isNetworkVolume(const std::string& path) const;
    // Whether the volume the path lies on is mounted: its mount point is in the mount table (an empty
    // folder is left there when a share goes away). Paths outside the volume folders always are.
    bool isVolumeMounted(const std::string& path) const;
    // Addresses of smb, afp and nfs shares only: a stored address of any other scheme is never opened.
    static bool isShareAddress(const std::string& url);

    // Asks the desktop to mount the share, waits for its volume, then hands the folder to `onMounted`
    // (the folder itself when it is back, else the volume); reports false when the share is not back.
    void reconnect(const std::string& url, const std::string& path, OnMounted onMounted,
                   Completion completion);
    // Looks every half second for the mounted volume until the timeout; the answer arrives on a later turn.
    void waitForVolume(const std::string& mountPoint, const std::string& name, double timeout,
                       Completion completion);

  private:
    // The source of the file system mounted at the mount point in a table of mounts.
    static std::optional<std::string> mountSource(const std::string& mountTable,
                                                  const std::string& mountPoint);
    // Listed as mounted; without a readable mount table, anything at the mount point counts.
    bool isMountPoint(const std::string& mountPoint) const;
    void poll(std::string mountPoint, std::string name, double start, double timeout, Completion completion);

    platform::Applications* applications_;
    platform::Scheduler& scheduler_;
    Options options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
