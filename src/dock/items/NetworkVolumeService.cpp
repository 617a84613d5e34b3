/*
 * Maps a path to its mount point by text alone, then looks that point up in the mount table to
 * find the share's address or to tell whether the volume is there. Reconnecting opens the address
 * through the desktop and then polls the table on the scheduler, since the open call gives no word
 * of the mount itself. Each pending poll holds a copy of a shared flag that the destructor clears,
 * so a late turn does not touch a destroyed service.
 */
#include "dock/items/NetworkVolumeService.h"

#include <QStorageInfo>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Applications.h"
#include "platform/DesktopTrash.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

const platform::Log volumeLog{"NetworkVolumeService"};

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Both positions are inclusive, hence the + 1: for "  ab " they are 2 and 3, which gives a
    // length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::string> parsedURL(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // Text without a scheme can still be a valid relative URL, so the scheme is checked
    // separately.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

NetworkVolumeService::NetworkVolumeService(platform::Applications* applications,
                                           platform::Scheduler& scheduler, Options options)
    : applications_(applications), scheduler_(scheduler), options_(std::move(options)) {}

// Pending scheduler tasks share this flag and outlive the service; on seeing false they answer
// their completion with false instead of calling poll.
NetworkVolumeService::~NetworkVolumeService() {
    *alive_ = false;
}

NetworkVolumeService::Options NetworkVolumeService::defaultOptions() {
    Options options;
    const QString user = qEnvironmentVariable("USER");
    // Without a user name the two per-user folders would become "/media//" and "/run/media//", so
    // only "/mnt/" is used then.
    if (!user.isEmpty()) {
        options.volumeRoots.push_back("/media/" + user.toStdString() + "/");
        options.volumeRoots.push_back("/run/media/" + user.toStdString() + "/");
    }
    options.volumeRoots.push_back("/mnt/");
    // Read afresh on each call, because mounts come and go while polling. If the file cannot be
    // opened the text stays empty, which isMountPoint takes as having no table.
    options.readMountTable = [] {
        std::ifstream in("/proc/self/mounts");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return options;
}

std::optional<std::string> NetworkVolumeService::volumeName(const std::string& path) const {
    for (const auto& root : options_.volumeRoots) {
        // Roots end in "/", so "/mnt" itself does not match while "/mnt/" does and yields an empty
        // name.
        if (!path.starts_with(root)) continue;
        const std::string rest = path.substr(root.size());
        // Without a further slash find gives npos and substr takes the whole rest: "/mnt/films"
        // and "/mnt/films/old" both give "films".
        return rest.substr(0, rest.find('/'));
    }
    return std::nullopt;
}

std::string NetworkVolumeService::mountPoint(const std::string& path) const {
    // volumeName walks the same roots in the same order, so a match here means it has a value and
    // dereferencing it is sound. "/mnt/films/old" becomes "/mnt/films".
    for (const auto& root : options_.volumeRoots)
        if (path.starts_with(root)) return root + *volumeName(path);
    return {};
}

std::optional<std::string> NetworkVolumeService::networkURL(const std::string& path) const {
    const std::string point = mountPoint(path);
    if (point.empty()) return std::nullopt;
    if (!options_.readMountTable) return std::nullopt;
    if (const auto source = mountSource(options_.readMountTable(), point))
        return networkURLFromMountSource(*source);
    return std::nullopt;
}

std::optional<std::string> NetworkVolumeService::mountSource(const std::string& mountTable,
                                                             const std::string& mountPoint) {
    for (const platform::MountedVolume& volume : platform::parseMountTable(mountTable))
        if (volume.root.string() == mountPoint) return volume.source;
    return std::nullopt;
}

bool NetworkVolumeService::isMountPoint(const std::string& mountPoint) const {
    const std::string table = options_.readMountTable ? options_.readMountTable() : std::string();
    if (table.empty()) {
        // The error_code overload keeps a failing disk from throwing; an error counts as not
        // mounted.
        std::error_code error;
        return std::filesystem::exists(mountPoint, error);
    }
    return mountSource(table, mountPoint).has_value();
}

bool NetworkVolumeService::isVolumeMounted(const std::string& path) const {
    const std::string point = mountPoint(path);
    // An empty mount point means the path is below no volumes folder, so there is nothing that
    // could be unmounted.
    return point.empty() || isMountPoint(point);
}

std::optional<std::string> NetworkVolumeService::networkURLFromMountSource(const std::string& source) {
    const std::string text = trimBlanks(source);
    if (text.starts_with("//")) {
        std::string rest = text.substr(2);
        // Drops the login part, so "user@server/share" leaves "server/share" and the address
        // carries no user name.
        if (const auto at = rest.find('@'); at != std::string::npos) rest = rest.substr(at + 1);
        return parsedURL("smb://" + rest);
    }
    if (text.starts_with("afp://")) return parsedURL(text);
    // The second test keeps real URLs out, since "://" also contains ":/".
    if (text.find(":/") != std::string::npos && text.find("://") == std::string::npos) {
        const auto split = text.find(":/");
        // Skips both the colon and the slash, and the slash is put back when the address is built:
        // "server:/export/home" splits into "server" and "export/home".
        const std::string host = text.substr(0, split), exportPath = text.substr(split + 2);
        if (exportPath.find(":/") != std::string::npos) return std::nullopt;
        return parsedURL("nfs://" + host + "/" + exportPath);
    }
    return std::nullopt;
}

bool NetworkVolumeService::isNetworkVolume(const std::string& path) const {
    static const std::set<QByteArray> networkTypes = {"cifs",  "smb3",       "smbfs", "nfs",         "nfs4",
                                                      "afpfs", "fuse.sshfs", "davfs", "fuse.davfs2", "9p"};
    const QStorageInfo storage(QString::fromStdString(path));
    // A mounted volume that answers is judged by its file system type alone, wherever it lies; the
    // name is consulted only when this fails.
    if (storage.isValid() && storage.isReady()) return networkTypes.contains(storage.fileSystemType());
    // Unreadable: a volume below a volumes folder that is not the system's own counts as a share.
    const auto name = volumeName(path);
    if (!name) return false;
    const QString boot = QStorageInfo::root().name();
    return boot.isEmpty() || boot.toStdString() != *name;
}

bool NetworkVolumeService::isShareAddress(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == "smb" || scheme == "afp" || scheme == "nfs";
}

void NetworkVolumeService::reconnect(const std::string& url, const std::string& path, OnMounted onMounted,
                                     Completion completion) {
    const auto name = volumeName(path);
    if (!name) {
        volumeLog.info("Could not extract volume name from: " + path);
        completion(false);
        return;
    }
    // Checked before anything is opened, since the desktop would otherwise be handed whatever
    // scheme the stored address has. Both early refusals call the completion directly, before
    // reconnect returns.
    if (!isShareAddress(url)) {
        volumeLog.info("Not a network share address, not opened: " + url);
        completion(false);
        return;
    }
    volumeLog.info("Reconnecting to '" + *name + "' via " + url);
    volumeLog.info("Attempting to mount: " + url);
    try {
        // Without an applications object nothing is opened, yet the wait still runs and succeeds
        // if the volume gets mounted by other means.
        if (applications_) applications_->open({url});
    } catch (const platform::LaunchError&) {
        // Reported by the wait running out.
    }
    const std::string point = mountPoint(path);
    waitForVolume(point, *name, kMountTimeout,
                  [path, point, onMounted = std::move(onMounted), completion](bool appeared) {
                      if (!appeared) {
                          completion(false);
                          return;
                      }
                      std::error_code error;
                      // The folder may be gone from a share that did come back, in which case the
                      // volume is handed over instead. From here onMounted holds the completion
                      // and is the one to call it.
                      onMounted(std::filesystem::exists(path, error) ? path : point, completion);
                  });
}

void NetworkVolumeService::waitForVolume(const std::string& mountPoint, const std::string& name,
                                         double timeout, Completion completion) {
    // The start is taken once and passed along through the polls, so the timeout covers the whole
    // wait and not each interval. The first look comes one interval later, even if the volume is
    // already mounted.
    const double start = scheduler_.uptime();
    scheduler_.schedule(kPollInterval, [this, alive = alive_, mountPoint, name, start, timeout, completion] {
        if (!*alive) {
            completion(false);
            return;
        }
        poll(mountPoint, name, start, timeout, completion);
    });
}

void NetworkVolumeService::poll(std::string mountPoint, std::string name, double start, double timeout,
                                Completion completion) {
    // Looked at before the timeout, so a volume that appears just in time for the last poll still
    // counts as mounted.
    if (isMountPoint(mountPoint)) {
        volumeLog.info("Volume '" + name + "' mounted successfully");
        scheduler_.schedule(0, [completion] { completion(true); });
        return;
    }
    // The small tolerance keeps rounding in the uptime from adding another round: with a 15 s
    // timeout, a poll at 14.9999999999 s already ends the wait.
    if (scheduler_.uptime() - start >= timeout - 1e-9) {
        volumeLog.info("Timeout waiting for volume '" + name + "'");
        // Captures only the completion, so the answer is still delivered if the service is
        // destroyed before that turn.
        scheduler_.schedule(0, [completion] { completion(false); });
        return;
    }
    scheduler_.schedule(kPollInterval, [this, alive = alive_, mountPoint, name, start, timeout, completion] {
        if (!*alive) {
            completion(false);
            return;
        }
        poll(mountPoint, name, start, timeout, completion);
    });
}

}  // namespace wharfside
