/*
 * Turns a path into a checked descriptor, then lists, probes and empties the folder through calls
 * relative to it. Type and owner are checked on the descriptor, not on the path, so the folder
 * that was checked is the one used later. Removal recurses through the two free functions at the
 * end, which work on any open folder. A folder of the wrong kind is reported as UnsafeFolderError,
 * a failed system call as std::system_error.
 */
#include "platform/OwnFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/FileCallPath.h"
#include "platform/Paths.h"

namespace wharfside::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwFolderErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::string unsafeFolderText(UnsafeFolderError::Kind kind, const fs::path& folder) {
    const std::string name = "\"" + folder.string() + "\"";
    switch (kind) {
        case UnsafeFolderError::Kind::link:
            return name +
                   " is a link to another place, not a folder of Wharfside's own; nothing in it "
                   "was touched.";
        case UnsafeFolderError::Kind::notFolder:
            return name + " is not a folder; nothing in it was touched.";
        case UnsafeFolderError::Kind::foreignOwner:
            break;
    }
    return name + " belongs to another user; nothing in it was touched.";
}

// Owns a descriptor until the scope ends, so a throw between opening and handing over does not
// leak it; release() leaves -1 behind, which the destructor ignores.
class ClosingDescriptor {
  public:
    explicit ClosingDescriptor(int fd) : fd_(fd) {}
    ClosingDescriptor(const ClosingDescriptor&) = delete;
    ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
    ~ClosingDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace

UnsafeFolderError::UnsafeFolderError(Kind kind, const fs::path& folder)
    : std::runtime_error(unsafeFolderText(kind, folder)), kind_(kind), folder_(folder) {}

OwnFolder OwnFolder::open(const fs::path& folder, bool create) {
    if (create) {
        // Even a link that leads nowhere makes lstat succeed, and so skips the creation.
        struct stat existing {};
        // A link at the folder's place is refused below, not made into a folder somewhere else.
        if (::lstat(platform::fileCallPath(folder), &existing) != 0) Paths::createPrivateDirectories(folder);
    }
    ClosingDescriptor opened(
        ::open(platform::fileCallPath(folder), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
        // Saved at once, since the lstat below may overwrite errno.
        const int error = errno;
        struct stat info {};
        // With O_DIRECTORY and O_NOFOLLOW together a link may be reported as ENOTDIR instead of
        // ELOOP, so a second look at the path tells a link from a plain file.
        if (error == ELOOP || (error == ENOTDIR && ::lstat(platform::fileCallPath(folder), &info) == 0 &&
                               S_ISLNK(info.st_mode)))
            throw UnsafeFolderError(UnsafeFolderError::Kind::link, folder);
        if (error == ENOTDIR) throw UnsafeFolderError(UnsafeFolderError::Kind::notFolder, folder);
        throwFolderErrno(error, folder.string());
    }
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) throwFolderErrno(errno, folder.string());
    if (!S_ISDIR(info.st_mode)) throw UnsafeFolderError(UnsafeFolderError::Kind::notFolder, folder);
    // The effective user counts: a process running as root is refused a folder of user 1000 too.
    if (info.st_uid != ::geteuid()) throw UnsafeFolderError(UnsafeFolderError::Kind::foreignOwner, folder);
    // Others could have put things in it, or read what it keeps: it is ours alone from now on.
    if ((info.st_mode & 077) != 0 && ::fchmod(opened.get(), 0700) != 0)
        throwFolderErrno(errno, folder.string());
    return OwnFolder(opened.release(), folder);
}

// The source is left with -1 and closes nothing; it must not be used for folder calls afterwards.
OwnFolder::OwnFolder(OwnFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

OwnFolder::~OwnFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<std::string> OwnFolder::entryNames() const {
    return entryNamesAt(descriptor_);
}

// False covers every failure of the lookup, not only a missing entry.
bool OwnFolder::hasEntry(const std::string& name) const {
    struct stat info {};
    return ::fstatat(descriptor_, platform::fileCallPath(name), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

void OwnFolder::removeEntry(const std::string& name) const {
    removeTreeAt(descriptor_, name);
}

std::vector<std::string> entryNamesAt(int directory) {
    // The stream takes a descriptor of its own, so the caller's stays open and at its place.
    const int copy = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) throwFolderErrno(errno, "list folder");
    // On success the stream owns the copy and closedir closes it; on failure the copy is still
    // ours to close.
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        const int error = errno;
        ::close(copy);
        throwFolderErrno(error, "list folder");
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    // Kept before closedir, which may overwrite it.
    const int error = errno;
    ::closedir(stream);
    if (error != 0) throwFolderErrno(error, "list folder");
    return names;
}

// Tries a plain unlink first and treats the entry as a folder only when that is refused, so files
// and links are never opened in the usual case. Each level of depth holds one descriptor open
// until its subtree is gone.
void removeTreeAt(int directory, const std::string& name) {
    // The name must be a single component: "a/b" or ".." would reach past the direct entries of
    // the open folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throwFolderErrno(EINVAL, name);
    if (::unlinkat(directory, platform::fileCallPath(name), 0) == 0) return;
    const int error = errno;
    // Linux answers EISDIR for a folder where POSIX names EPERM; EPERM can also mean a file that
    // may not be removed, which the opening below sorts out.
    if (error != EISDIR && error != EPERM) throwFolderErrno(error, name);
    ClosingDescriptor child(
        ::openat(directory, platform::fileCallPath(name), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // ENOTDIR or ELOOP means the entry is no folder after all, so the refusal of the unlink is the
    // error worth reporting.
    if (child.get() < 0) throwFolderErrno(errno == ENOTDIR || errno == ELOOP ? error : errno, name);
    struct stat info {};
    // A folder kept read-only by its owner can still be emptied by that owner.
    if (::fstat(child.get(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0700) != 0700)
        ::fchmod(child.get(), (info.st_mode & 07777) | 0700);
    // The names are all gathered before the first removal, so deleting does not disturb a running
    // readdir.
    for (const std::string& entry : entryNamesAt(child.get())) removeTreeAt(child.get(), entry);
    if (::unlinkat(directory, platform::fileCallPath(name), AT_REMOVEDIR) != 0) throwFolderErrno(errno, name);
}

}  // namespace wharfside::platform
