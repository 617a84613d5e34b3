// The descriptor-based steps of the skill installer: opening folders, reading, writing and removing
// trees and taking the lock, none of them following a link.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "bridge/SkillDescriptor.h"
#include "bridge/WharfsideSkillInstaller.h"
#include "platform/FileCallPath.h"

namespace wharfside::bridge {

namespace fs = std::filesystem;
using skill::Descriptor;

namespace {

// O_NOFOLLOW guards only the last component of a path, so these flags keep links out only when a
// single name is opened relative to an already open folder. That is why the walks below go one
// name at a time.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr const char* kLinkedPathMessage =
    "The skill directory contains a symlink, non-directory, or inaccessible path. Choose a regular "
    "directory.";
constexpr const char* kLinkedChildMessage =
    "A skill directory is missing, inaccessible, or a symlink. No linked directory will be followed.";
constexpr const char* kFolderOwnerMessage = "The skill directory must be owned by the current user.";
constexpr const char* kFilesOwnerMessage = "Skill files must be owned by the current user.";

// Compares with the effective user, the one whose rights the file calls use.
bool ownedByUser(const struct stat& status) {
    return status.st_uid == ::geteuid();
}

std::string sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The pieces of a relative path, empty ones dropped.
std::vector<std::string> pieces(const std::string& path) {
    // "a//b" yields "a" and "b": the empty stretch between the slashes has end equal to start and
    // is dropped. An empty path yields no pieces, which writeTree skips.
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace

namespace skill {

Descriptor::~Descriptor() {
    reset();
}

void Descriptor::reset(int fd) {
    // A negative number stands for holding nothing, so a released or failed descriptor is not
    // closed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// Hands the descriptor to the caller: with fd_ at -1 the destructor closes nothing, so the caller
// must close it.
int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// A write may take only part of the bytes, so the loop goes on from what was accepted. The flush
// at the end also runs for empty content, and its failure counts as a failed write.
void writeAll(int descriptor, const std::string& bytes, const char* what) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), what);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(descriptor) != 0) throw std::system_error(errno, std::generic_category(), what);
}

// Builds the error without throwing it, so callers write the throw themselves. The action "Open
// home folder" with EACCES reads "Open home folder failed: Permission denied."
WharfsideSkillInstaller::InstallError systemError(const std::string& action, int error) {
    return WharfsideSkillInstaller::InstallError(action + " failed: " + std::strerror(error) + ".");
}

}  // namespace skill

using skill::systemError;

// Walks the path one name at a time, each opened relative to the folder before it. Throws
// MissingDirectoryError only for a name that does not exist; other names that can't be opened as
// plain folders give an InstallError.
int WharfsideSkillInstaller::openDirectory(const fs::path& path, bool create, bool requireOwnership) const {
    if (path.empty() || !path.is_absolute()) throw InstallError("A local skill directory is required.");
    // Folds "." and ".." by text alone before the walk, so "/a/../b" becomes "/b" and no ".."
    // reaches openat, where it would climb out of the folder just opened.
    const fs::path normal = path.lexically_normal();

    // Below the home folder the walk starts at the home as it resolves now, so the user's own links
    // above it (a home under a linked "/home") are followed once; below it nothing is.
    Descriptor current;
    fs::path rest = normal.relative_path();
    const fs::path home = home_.empty() ? fs::path() : home_.lexically_normal();
    char buffer[PATH_MAX];
    // A home that is unset, relative or can't be resolved leaves this empty, and the walk then
    // starts at the root.
    const fs::path resolvedHome = home.is_absolute() && ::realpath(platform::fileCallPath(home), buffer)
                                      ? fs::path(buffer)
                                      : fs::path();
    // The path may be spelled with the home as given or as resolved. With home "/home/u" resolving
    // to "/data/u", both "/home/u/x" and "/data/u/x" leave "x" to walk, while "/home/v" gives
    // "../v" and is passed over.
    for (const fs::path& candidate : {home, resolvedHome}) {
        if (resolvedHome.empty()) break;
        const fs::path below = normal.lexically_relative(candidate);
        if (below.empty() || *below.begin() == "..") continue;
        current.reset(::open(platform::fileCallPath(resolvedHome), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!current) throw systemError("Open home folder", errno);
        // "." means the path is the home folder itself: nothing is left to walk and the home is
        // what gets returned.
        rest = below == "." ? fs::path() : below;
        break;
    }
    if (!current) {
        current.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!current) throw systemError("Open filesystem root", errno);
    }

    for (const fs::path& component : rest) {
        const std::string name = component.string();
        // A path ending in a slash has an empty last component, which openat would refuse.
        if (name.empty() || name == "/" || name == ".") continue;
        int next = ::openat(current.get(), platform::fileCallPath(name), kDirectoryFlags);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST is accepted because another process may have made the folder since the failed
            // open. The second open still decides, so a link put there is refused.
            if (::mkdirat(current.get(), platform::fileCallPath(name), 0700) != 0 && errno != EEXIST)
                throw systemError("Create skill directory", errno);
            next = ::openat(current.get(), platform::fileCallPath(name), kDirectoryFlags);
        }
        if (next < 0) {
            if (errno == ENOENT) throw MissingDirectoryError();
            throw InstallError(kLinkedPathMessage);
        }
        // The parent is closed only now, after the next folder was opened relative to it.
        current.reset(next);
    }

    struct stat status {};
    // Only the last folder is checked for its owner, since those above it, such as the root,
    // usually belong to someone else. Checking the open descriptor instead of the path ties the
    // answer to the folder that is returned.
    if (::fstat(current.get(), &status) != 0 || (requireOwnership && !ownedByUser(status)))
        throw InstallError(kFolderOwnerMessage);
    return current.release();
}

int WharfsideSkillInstaller::childDirectory(int parent, const std::string& name,
                                            bool requireOwnership) const {
    // The name must be a single component: with a slash in it, a link in an earlier part would be
    // followed.
    Descriptor child(::openat(parent, platform::fileCallPath(name), kDirectoryFlags));
    if (!child) throw InstallError(kLinkedChildMessage);
    struct stat status {};
    if (::fstat(child.get(), &status) != 0 || (requireOwnership && !ownedByUser(status)))
        throw InstallError(kFilesOwnerMessage);
    return child.release();
}

std::vector<std::string> WharfsideSkillInstaller::names(int directory) const {
    // The stream takes the descriptor over, so it reads a copy of the caller's.
    const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) throw systemError("Inspect skill directory", errno);
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        // Saved first because close may overwrite errno. When fdopendir fails, the copy still
        // belongs to this function and has to be closed here.
        const int error = errno;
        ::close(copy);
        throw systemError("List skill directory", error);
    }
    // The copy shares the caller's position, which an earlier listing left at the end.
    ::rewinddir(stream);
    std::vector<std::string> result;
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") result.push_back(name);
    }
    ::closedir(stream);
    if (error != 0) throw systemError("Read skill directory entries", error);
    std::sort(result.begin(), result.end());
    return result;
}

// Adds to the result it is given, so the item count and the byte total run across the whole
// recursion. The prefix is empty or ends in "/", and after a throw the result holds whatever was
// read so far.
void WharfsideSkillInstaller::readTree(int directory, const std::string& prefix, int depth,
                                       bool requireOwnership, Tree& result) const {
    if (depth > kMaxDepth) throw InstallError("The skill exceeds the supported directory depth.");
    for (const std::string& name : names(directory)) {
        // Tested before the item is added: with 255 held one more gets in, making 256, and the
        // next is refused.
        if (result.entries.size() > kMaxEntries) throw InstallError("The skill contains too many files.");
        const std::string path = prefix + name;
        struct stat status {};
        // Describes a link itself rather than its target, so a link is neither folder nor file
        // here and ends in the last branch.
        if (::fstatat(directory, platform::fileCallPath(name), &status, AT_SYMLINK_NOFOLLOW) != 0)
            throw systemError("Inspect skill file", errno);
        if (requireOwnership && !ownedByUser(status)) throw InstallError(kFilesOwnerMessage);

        if (S_ISDIR(status.st_mode)) {
            Descriptor child(childDirectory(directory, name, requireOwnership));
            result.entries[path] = Entry{"directory", std::nullopt, std::nullopt};
            readTree(child.get(), path + "/", depth + 1, requireOwnership, result);
        } else if (S_ISREG(status.st_mode)) {
            // A file with a second hard link could be changed through a name outside this folder,
            // so it is refused.
            if (status.st_nlink != 1 || static_cast<std::uint64_t>(status.st_size) > kMaxContentBytes)
                throw InstallError("Linked or oversized skill files are not supported.");
            // Not blocking: should a pipe take the file's place after the check, the open returns.
            Descriptor file(::openat(directory, platform::fileCallPath(name),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!file) throw systemError("Read skill file without following links", errno);
            struct stat opened {};
            // The name may have come to mean another file between the inspection and the open, so
            // the checks are repeated on the file actually opened.
            if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
                (requireOwnership && !ownedByUser(opened)) || opened.st_nlink != 1)
                throw InstallError("A skill file changed while it was being read.");
            // At most one byte more than allowed, to tell a file that grew since it was inspected.
            std::string bytes;
            constexpr std::size_t limit = kMaxContentBytes + 1;
            bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(opened.st_size) + 1, limit));
            char chunk[65536];
            // A file that has grown to 9,000,000 bytes is read up to 8,388,609, one over the
            // limit, and the total below then refuses it.
            while (bytes.size() < limit) {
                const ssize_t n = ::read(file.get(), chunk, std::min(sizeof chunk, limit - bytes.size()));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    throw std::system_error(errno, std::generic_category(), "Read skill file");
                }
                if (n == 0) break;
                bytes.append(chunk, static_cast<std::size_t>(n));
            }
            const std::size_t filled = bytes.size();
            // The limit covers all files together: two of 5,000,000 bytes pass one by one, but the
            // second brings the total to 10,000,000 and fails.
            result.contentBytes += filled;
            if (result.contentBytes > kMaxContentBytes)
                throw InstallError("The skill exceeds the 8 MB content limit.");
            // The digest is taken before the bytes are moved away on the next line. Any one of the
            // three execute bits marks the file executable.
            result.entries[path] = Entry{"file", sha256Hex(bytes), (opened.st_mode & 0111) != 0};
            result.contents[path] = std::move(bytes);
        } else {
            throw InstallError("Symlinks and special files are not permitted inside managed skills.");
        }
    }
}

void WharfsideSkillInstaller::writeTree(const Tree& tree, int root) const {
    // The map's order is the bytes' order: a folder comes before what it holds.
    for (const auto& [path, entry] : tree.entries) {
        const auto parts = pieces(path);
        if (parts.empty()) continue;
        // Each path is walked anew from the root folder. The walk closes folders as it goes, so it
        // starts on a duplicate and the caller's descriptor stays open.
        Descriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
        if (!current) throw systemError("Open staged skill", errno);
        // Stops before the last piece: "references/guide.md" opens "references" and leaves
        // "guide.md" to be created in it.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            Descriptor next(::openat(current.get(), platform::fileCallPath(parts[i]), kDirectoryFlags));
            if (!next) throw InstallError(kLinkedChildMessage);
            struct stat status {};
            if (::fstat(next.get(), &status) != 0 || !ownedByUser(status))
                throw InstallError(kFilesOwnerMessage);
            current = std::move(next);
        }
        const std::string& last = parts.back();
        if (entry.kind == "directory") {
            // A folder that already exists is an error too, which is why the target has to start
            // empty.
            if (::mkdirat(current.get(), platform::fileCallPath(last), 0700) != 0)
                throw systemError("Create staged skill subdirectory", errno);
            continue;
        }
        const auto bytes = tree.contents.find(path);
        if (bytes == tree.contents.end()) continue;
        // Whatever the source mode was, only the owner gets access; the execute bit is all that
        // carries over.
        const mode_t mode = entry.executable.value_or(false) ? 0700 : 0600;
        // O_EXCL makes the open fail on an existing name, so nothing already there is overwritten.
        Descriptor file(::openat(current.get(), platform::fileCallPath(last),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file) throw systemError("Create private staged skill file", errno);
        skill::writeAll(file.get(), bytes->second, "Write staged skill file");
    }
}

void WharfsideSkillInstaller::removeTree(int parent, const std::string& name) const {
    struct stat status {};
    if (::fstatat(parent, platform::fileCallPath(name), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name that is already gone counts as removed, so cleanup can be repeated.
        if (errno == ENOENT) return;
        throw systemError("Inspect skill cleanup path", errno);
    }
    if (S_ISDIR(status.st_mode)) {
        Descriptor folder(childDirectory(parent, name, true));
        // The names are listed in full before the first removal, so deleting does not disturb the
        // listing. A failure partway leaves the remaining entries in place.
        for (const std::string& child : names(folder.get())) removeTree(folder.get(), child);
        if (::unlinkat(parent, platform::fileCallPath(name), AT_REMOVEDIR) != 0)
            throw systemError("Remove managed skill directory", errno);
        return;
    }
    if (::unlinkat(parent, platform::fileCallPath(name), 0) != 0)
        throw systemError("Remove managed skill file", errno);
}

int WharfsideSkillInstaller::lock(int directory) const {
    // The file's existence means nothing by itself: without O_EXCL an earlier lock file is reused,
    // and only the flock below marks a running installation.
    Descriptor file(::openat(directory, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) throw systemError("Open private skill installation lock", errno);
    struct stat status {};
    // The lock is held per open file, so a second taker fails also within this process.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || !ownedByUser(status) ||
        status.st_nlink != 1 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw InstallError(
            "Another skill installation is running, or the installation lock is not a safe regular file.");
    return file.release();
}

// The header spells these flags as plain numbers and systemRename passes them on unconverted, so a
// mismatch with the system's values has to stop the build.
static_assert(WharfsideSkillInstaller::kRenameNoReplace == RENAME_NOREPLACE);
static_assert(WharfsideSkillInstaller::kRenameExchange == RENAME_EXCHANGE);

int WharfsideSkillInstaller::systemRename(int fromDirectory, const char* fromName, int toDirectory,
                                          const char* toName, unsigned flags) {
    return ::renameat2(fromDirectory, fromName, toDirectory, toName, flags);
}

}  // namespace wharfside::bridge
