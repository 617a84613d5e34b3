#include "platform/DesktopTrash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/Clock.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "platform/FileCopy.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace wharfside::platform {

namespace fs = std::filesystem;

namespace {

const Log& desktopTrashLog() {
    static const Log log("com.wharfSide", "DesktopTrash");
    return log;
}

// The mount table writes blanks, tabs, line breaks and backslashes as three octal digits.
std::string mountTableField(std::string_view field) {
    std::string result;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                result += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                            (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

[[noreturn]] void throwTrashError(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// A real folder (not a link) at `name` in `parent`, of `owner` when given, with the sticky bit when
// asked for.
bool isRealFolderAt(int parent, const std::string& name, std::optional<uid_t> owner, bool sticky = false) {
    struct stat info {};
    if (::fstatat(parent, platform::fileCallPath(name), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode))
        return false;
    if (owner && info.st_uid != *owner) return false;
    return !sticky || (info.st_mode & S_ISVTX) != 0;
}

// The folder `name` in `parent`, made (0700) when missing; a link, a non-folder or another user's
// folder is refused with ENOTDIR or EPERM. -1 with errno set when it cannot be had.
int openTrashFolderAt(int parent, const std::string& name, uid_t owner) {
    if (::mkdirat(parent, platform::fileCallPath(name), 0700) != 0 && errno != EEXIST) return -1;
    const int fd =
        ::openat(parent, platform::fileCallPath(name), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link in the folder's place reads as not being a folder.
        if (errno == ELOOP) errno = ENOTDIR;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != owner) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// The trash folder in `parent` with its "files" and "info", or why it cannot be had.
struct OpenTrash {
    Descriptor files;
    Descriptor info;
    fs::path filesPath;
};
std::optional<OpenTrash> openTrashIn(int parent, const fs::path& parentPath, const std::string& name,
                                     uid_t owner, int& error) {
    Descriptor trash(openTrashFolderAt(parent, name, owner));
    if (!trash) {
        error = errno;
        return std::nullopt;
    }
    Descriptor files(openTrashFolderAt(trash.get(), "files", owner));
    if (!files) {
        error = errno;
        return std::nullopt;
    }
    Descriptor info(openTrashFolderAt(trash.get(), "info", owner));
    if (!info) {
        error = errno;
        return std::nullopt;
    }
    return OpenTrash{std::move(files), std::move(info), parentPath / name / "files"};
}

// The highest folder above `folder` (itself included) on the same file system: the volume's top.
fs::path volumeTop(const fs::path& folder, dev_t device) {
    fs::path top = folder;
    while (top.has_relative_path()) {
        const fs::path up = top.parent_path();
        struct stat info {};
        if (::stat(platform::fileCallPath(up), &info) != 0 || info.st_dev != device) break;
        top = up;
    }
    return top;
}

// The device of the path, or of the nearest folder above it that exists.
std::optional<dev_t> deviceOf(fs::path path) {
    for (;;) {
        struct stat info {};
        if (::stat(platform::fileCallPath(path), &info) == 0) return info.st_dev;
        if (!path.has_relative_path()) return std::nullopt;
        path = path.parent_path();
    }
}

// `name` cut so that its information file's name fits a directory entry, at a character's start.
std::string fittingName(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    return name.substr(0, cut);
}

constexpr std::string_view kInfoSuffix = ".trashinfo";

// Makes "info/<name>.trashinfo" exclusively under the first free name and writes it; gives the name.
std::string writeInformation(const OpenTrash& trash, const std::string& itemName, const std::string& content,
                             const fs::path& item) {
    const std::size_t room = NAME_MAX - kInfoSuffix.size();
    const fs::path base(itemName);
    const std::string stem = base.stem().string();
    const std::string extension = base.extension().string();
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::string name = itemName;
        if (attempt > 1) {
            const std::string counter = " " + std::to_string(attempt);
            name = fittingName(stem, room - counter.size() - std::min(extension.size(), room / 2)) + counter +
                   extension;
        }
        name = fittingName(name, room);
        struct stat existing {};
        // A file left without its information (by a program that stopped halfway) keeps its name too.
        if (::fstatat(trash.files.get(), platform::fileCallPath(name), &existing, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const std::string infoName = name + std::string(kInfoSuffix);
        const int fd = ::openat(trash.info.get(), platform::fileCallPath(infoName),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throwTrashError("Cannot write the trash information", item, errno);
        }
        std::size_t written = 0;
        int error = 0;
        while (written < content.size()) {
            const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (!error && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (error) {
            ::unlinkat(trash.info.get(), platform::fileCallPath(infoName), 0);
            throwTrashError("Cannot write the trash information", item, error);
        }
        return name;
    }
    throwTrashError("Cannot find a free name in the trash", item, EEXIST);
}

}  // namespace

std::vector<MountedVolume> parseMountTable(std::string_view table) {
    std::vector<MountedVolume> volumes;
    std::istringstream lines{std::string(table)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string source, target, type, options;
        if (!(fields >> source >> target >> type >> options)) continue;
        bool readOnly = false;
        std::istringstream flags(options);
        for (std::string flag; std::getline(flags, flag, ',');) readOnly = readOnly || flag == "ro";
        volumes.push_back(
            {mountTableField(target), readOnly, mountTableField(type), mountTableField(source)});
    }
    return volumes;
}

std::vector<MountedVolume> mountedVolumes() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    text << in.rdbuf();
    return parseMountTable(text.str());
}

DesktopTrash::DesktopTrash() : DesktopTrash(Options{}) {}

DesktopTrash::DesktopTrash(Options options) : options_(std::move(options)) {
    if (options_.homeTrash.empty()) options_.homeTrash = Paths::dataHome() / "Trash";
    if (!options_.userID) options_.userID = ::geteuid();
    if (!options_.volumes) options_.volumes = mountedVolumes;
    if (!options_.clock) options_.clock = &Clock::system();
}

std::string DesktopTrash::escapedPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                          byte == '~' || byte == '/';
        if (kept) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xf];
        }
    }
    return escaped;
}

std::string DesktopTrash::deletionDate(Date date) {
    const auto seconds = static_cast<std::time_t>(date.unixSeconds());
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

TrashedLocation DesktopTrash::moveToTrash(const fs::path& item) const {
    fs::path location = fs::absolute(item).lexically_normal();
    if (!location.has_filename()) location = location.parent_path();
    const std::string itemName = location.filename().string();
    if (itemName.empty() || itemName == "." || itemName == "..")
        throwTrashError("Cannot move to the trash", item, EINVAL);

    struct stat own {};
    if (::lstat(platform::fileCallPath(location), &own) != 0)
        throwTrashError("Cannot move to the trash", item, errno);
    // The original path names the folder it is in as it really is, links resolved, so that a restore
    // finds the same place.
    std::error_code ec;
    const fs::path folder = fs::canonical(location.parent_path(), ec);
    if (ec) throwTrashError("Cannot move to the trash", item, ec.value());
    const fs::path original = folder / itemName;
    struct stat folderInfo {};
    if (::stat(platform::fileCallPath(folder), &folderInfo) != 0)
        throwTrashError("Cannot move to the trash", item, errno);
    struct statvfs volumeInfo {};
    if (::statvfs(platform::fileCallPath(folder), &volumeInfo) == 0 && (volumeInfo.f_flag & ST_RDONLY))
        throwTrashError("Cannot move to the trash", item, EROFS);

    const uid_t user = *options_.userID;
    const fs::path& home = options_.homeTrash;
    std::optional<OpenTrash> trash;
    std::string pathText;
    int error = 0;
    const auto homeDevice = deviceOf(home);
    if (!homeDevice || *homeDevice != folderInfo.st_dev) {
        // The volume's own trash: ".Trash/<uid>" where the volume's owner made a real, sticky ".Trash"
        // for everyone, else ".Trash-<uid>". Its paths are written from the volume's top.
        const fs::path top = volumeTop(folder, folderInfo.st_dev);
        const Descriptor topFolder(::open(platform::fileCallPath(top), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (topFolder) {
            if (isRealFolderAt(topFolder.get(), ".Trash", std::nullopt, true)) {
                const Descriptor shared(
                    ::openat(topFolder.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (shared)
                    trash = openTrashIn(shared.get(), top / ".Trash", std::to_string(user), user, error);
            }
            if (!trash)
                trash = openTrashIn(topFolder.get(), top, ".Trash-" + std::to_string(user), user, error);
        }
        if (trash) pathText = original.lexically_relative(top).string();
    }
    if (!trash) {
        // The home trash: on the item's own volume, or the one place left for an item whose volume has
        // no trash of this user (then the move is a copy).
        try {
            Paths::createPrivateDirectories(home.parent_path());
        } catch (const std::system_error& made) {
            throwTrashError("Cannot make the trash folder", home, made.code().value());
        }
        const Descriptor parent(
            ::open(platform::fileCallPath(home.parent_path()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent) throwTrashError("Cannot open the trash folder", home, errno);
        trash = openTrashIn(parent.get(), home.parent_path(), home.filename().string(), user, error);
        if (!trash) throwTrashError("Cannot use the trash folder", home, error);
        pathText = original.string();
    }

    const std::string content = "[Trash Info]\nPath=" + escapedPath(pathText) +
                                "\nDeletionDate=" + deletionDate(options_.clock->now()) + "\n";
    const std::string name = writeInformation(*trash, itemName, content, item);
    try {
        moveFileItem(location, {trash->files.get(), name}, {.durable = true});
    } catch (const SourceNotRemoved& partly) {
        // The copy in the trash is whole: what could not be removed of the original stays beside it.
        desktopTrashLog().error("Copied " + location.string() +
                                " to the trash but could not remove it: " + partly.code().message());
    } catch (const std::system_error& failed) {
        ::unlinkat(trash->info.get(), platform::fileCallPath(name + std::string(kInfoSuffix)), 0);
        throwTrashError("Cannot move to the trash", item, failed.code().value());
    }
    return {trash->filesPath, name};
}

namespace {

// A trash folder found, and where it leads with its links resolved (the same folder is kept once).
using FoundTrashFolders = std::vector<std::pair<fs::path, fs::path>>;

FoundTrashFolders withResolved(const std::vector<fs::path>& folders) {
    FoundTrashFolders found;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(folder, ec);
        found.emplace_back(folder, ec ? folder.lexically_normal() : resolved);
    }
    return found;
}

// The trash folders of one volume: the shared ".Trash"'s folder of the user, then its own.
std::vector<fs::path> volumeTrashFolders(const fs::path& root, uid_t user) {
    const std::string id = std::to_string(user);
    const auto realFolder = [](const fs::path& path, std::optional<uid_t> owner, bool sticky = false) {
        return isRealFolderAt(AT_FDCWD, path.string(), owner, sticky);
    };
    std::vector<fs::path> found;
    // The shared ".Trash" counts only as a real sticky folder, so no other user can plant ours.
    const fs::path shared = root / ".Trash";
    if (realFolder(shared, std::nullopt, true) && realFolder(shared / id, user) &&
        realFolder(shared / id / "files", user))
        found.push_back(shared / id / "files");
    const fs::path own = root / (".Trash-" + id);
    if (realFolder(own, user) && realFolder(own / "files", user)) found.push_back(own / "files");
    return found;
}

// The home trash lies in this user's own data folder: only a link in its place is refused.
std::vector<fs::path> homeTrashFolders(const fs::path& home) {
    if (isRealFolderAt(AT_FDCWD, home.string(), std::nullopt) &&
        isRealFolderAt(AT_FDCWD, (home / "files").string(), std::nullopt))
        return {home / "files"};
    return {};
}

}  // namespace

DesktopTrash::Folders DesktopTrash::findTrashFolders(std::chrono::milliseconds deadline) const {
    const uid_t user = *options_.userID;
    using Looked = FoundTrashFolders;
    struct Asked {
        fs::path volume;
        PendingDiskAnswer<Looked> answer;
    };
    // Each volume is asked once at a time, whoever asks: a hung one holds a single thread.
    std::vector<Asked> asked;
    const fs::path home = options_.homeTrash;
    asked.push_back(
        {home, askKeyed<Looked>("trash-home:" + home.string() + ":" + std::to_string(user), home.string(),
                                [home] { return withResolved(homeTrashFolders(home)); })});
    for (const MountedVolume& volume : options_.volumes()) {
        if (volume.readOnly) continue;
        const fs::path root = volume.root;
        asked.push_back({root, askKeyed<Looked>("trash-volume:" + root.string() + ":" + std::to_string(user),
                                                root.string(), [root, user] {
                                                    return withResolved(volumeTrashFolders(root, user));
                                                })});
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    Folders found;
    std::set<fs::path> seen;
    for (const Asked& each : asked) {
        const auto folders = each.answer.waitUntil(until, deadline);
        if (!folders) {
            found.unanswered.push_back(each.volume);
            continue;
        }
        for (const auto& [candidate, resolved] : *folders)
            if (seen.insert(resolved).second) found.folders.push_back(candidate);
    }
    if (!found.unanswered.empty()) {
        std::string named;
        for (const fs::path& volume : found.unanswered)
            named += (named.empty() ? "" : ", ") + volume.string();
        desktopTrashLog().notice("Volumes that do not answer are left out of the trash: " + named);
    }
    return found;
}

std::vector<fs::path> DesktopTrash::trashFolders() const {
    return findTrashFolders().folders;
}

}  // namespace wharfside::platform
