#include "platform/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileCallPath.h"
#include "platform/Log.h"
#include "platform/OwnFolder.h"
#include "platform/ReadableFile.h"

namespace wharfside::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwCopyErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

class CopyDescriptor {
  public:
    explicit CopyDescriptor(int fd = -1) : fd_(fd) {}
    CopyDescriptor(CopyDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    CopyDescriptor(const CopyDescriptor&) = delete;
    CopyDescriptor& operator=(const CopyDescriptor&) = delete;
    ~CopyDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close counts (the last write may only fail there).
    void close(const std::string& what) {
        if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) throwCopyErrno(errno, what);
    }

  private:
    int fd_;
};

// An item as a folder's descriptor and a bare name in it: a path's folder is opened (following its
// links, which are the user's own) and only the last component is worked on without following.
struct ParentAndName {
    std::optional<CopyDescriptor> owned;
    int directory = AT_FDCWD;
    std::string name;
};

ParentAndName parentAndName(const FileLocation& location) {
    ParentAndName result;
    if (location.directory != AT_FDCWD || location.name.find('/') == std::string::npos) {
        result.directory = location.directory;
        result.name = location.name;
        return result;
    }
    std::string text = fs::path(location.name).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const fs::path path(text);
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    result.owned.emplace(::open(platform::fileCallPath(parent), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (result.owned->get() < 0) throwCopyErrno(errno, parent.string());
    result.directory = result.owned->get();
    result.name = path.filename().string();
    return result;
}

// What one copy met on its way: the attributes the target refused, for the one log line.
struct CopyRun {
    bool durable = false;
    bool linkFiles = false;
    bool rangeCopies = true;
    int refusedAttributes = 0;
    int refusal = 0;
    std::string refusedName;
};

// The attributes worth keeping: the user's own and the access lists; those of the security and
// trusted namespaces belong to the system.
bool keepsAttribute(std::string_view name, bool folder) {
    return name.starts_with("user.") || name == "system.posix_acl_access" ||
           (folder && name == "system.posix_acl_default");
}

std::vector<char> attributeNames(int fd) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length = ::flistxattr(fd, nullptr, 0);
        if (length <= 0) return {};
        std::vector<char> names(static_cast<std::size_t>(length));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) return {};
    }
    return {};
}

void copyAttributes(int in, int out, bool folder, CopyRun& run) {
    const std::vector<char> names = attributeNames(in);
    for (std::size_t start = 0; start < names.size();) {
        const std::string name(names.data() + start);
        start += name.size() + 1;
        if (!keepsAttribute(name, folder)) continue;
        std::vector<char> value;
        ssize_t length = ::fgetxattr(in, name.c_str(), nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<std::size_t>(length));
        length = ::fgetxattr(in, name.c_str(), value.data(), value.size());
        if (length < 0) continue;
        if (::fsetxattr(out, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) {
            ++run.refusedAttributes;
            run.refusal = errno;
            run.refusedName = name;
        }
    }
}

void keepModeAndTimes(int fd, const struct stat& source, const std::string& what) {
    if (::fchmod(fd, source.st_mode & 07777) != 0) throwCopyErrno(errno, what);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(fd, times) != 0) throwCopyErrno(errno, what);
}

void writeAllAt(int out, const char* bytes, std::size_t length, off_t offset, const std::string& what) {
    while (length > 0) {
        const ssize_t written = ::pwrite(out, bytes, length, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throwCopyErrno(errno, what);
        bytes += written;
        length -= static_cast<std::size_t>(written);
        offset += written;
    }
}

// Copies [offset, offset + length) to the same place; gives false when the source ended first.
bool copyRange(int in, int out, off_t offset, off_t length, CopyRun& run, const std::string& what) {
    while (length > 0 && run.rangeCopies) {
        off_t from = offset, to = offset;
        const ssize_t copied = ::copy_file_range(
            in, &from, out, &to, static_cast<std::size_t>(std::min<off_t>(length, 1 << 30)), 0);
        if (copied > 0) {
            offset += copied;
            length -= copied;
            continue;
        }
        if (copied == 0) return false;
        if (errno == EINTR) continue;
        // Across file systems, or where the kernel cannot: plain reads and writes.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM ||
            errno == ETXTBSY) {
            run.rangeCopies = false;
            break;
        }
        throwCopyErrno(errno, what);
    }
    std::vector<char> buffer(static_cast<std::size_t>(std::min<off_t>(std::max<off_t>(length, 1), 1 << 20)));
    while (length > 0) {
        const ssize_t got =
            ::pread(in, buffer.data(),
                    static_cast<std::size_t>(std::min<off_t>(length, off_t(buffer.size()))), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwCopyErrno(errno, what);
        if (got == 0) return false;
        writeAllAt(out, buffer.data(), static_cast<std::size_t>(got), offset, what);
        offset += got;
        length -= got;
    }
    return true;
}

// The data regions only: the holes between them stay holes in the copy.
void copyData(int in, int out, off_t size, CopyRun& run, const std::string& what) {
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole up to the end
            if (errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP) throwCopyErrno(errno, what);
            data = offset;  // a file system that cannot tell: all of it is data
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0) hole = size;
        }
        if (data >= size) break;
        hole = std::min(hole, size);
        if (!copyRange(in, out, data, hole - data, run, what)) break;
        offset = hole;
    }
    if (::ftruncate(out, size) != 0) throwCopyErrno(errno, what);
}

void copyRegularFile(int fromDir, const std::string& from, int toDir, const std::string& to, bool follow,
                     CopyRun& run, bool& created) {
    if (run.linkFiles) {
        if (::linkat(fromDir, platform::fileCallPath(from), toDir, platform::fileCallPath(to),
                     follow ? AT_SYMLINK_FOLLOW : 0) == 0) {
            created = true;
            return;
        }
        // Another file system, one without links, or too many names: a copy it is.
        if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP)
            throwCopyErrno(errno, to);
    }
    const ReadableFile in = [&] {
        try {
            return ReadableFile(fromDir, from, follow);
        } catch (const UnreadableFileError& error) {
            // A pipe put in the file's place is no document either.
            throwCopyErrno(error.reason() == UnreadableFileError::Reason::notAFile ? ENOTSUP : error.error(),
                           from);
        }
    }();
    const struct stat& info = in.info();
    CopyDescriptor out(::openat(toDir, platform::fileCallPath(to),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) throwCopyErrno(errno, to);
    created = true;
    copyData(in.descriptor(), out.get(), info.st_size, run, to);
    copyAttributes(in.descriptor(), out.get(), false, run);
    keepModeAndTimes(out.get(), info, to);
    if (run.durable && ::fsync(out.get()) != 0) throwCopyErrno(errno, to);
    out.close(to);
}

void copyNode(int fromDir, const std::string& from, int toDir, const std::string& to, bool follow,
              CopyRun& run, bool& created);

void copyFolder(int fromDir, const std::string& from, int toDir, const std::string& to, bool follow,
                CopyRun& run, bool& created) {
    CopyDescriptor source(::openat(fromDir, platform::fileCallPath(from),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (source.get() < 0) throwCopyErrno(errno, from);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) throwCopyErrno(errno, from);
    // Made private and writable first, so that a read-only folder can be filled; its mode follows.
    if (::mkdirat(toDir, platform::fileCallPath(to), 0700) != 0) throwCopyErrno(errno, to);
    created = true;
    CopyDescriptor target(
        ::openat(toDir, platform::fileCallPath(to), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (target.get() < 0) throwCopyErrno(errno, to);
    std::vector<std::string> children = entryNamesAt(source.get());
    std::sort(children.begin(), children.end());
    for (const auto& child : children) {
        bool childCreated = false;
        copyNode(source.get(), child, target.get(), child, false, run, childCreated);
    }
    copyAttributes(source.get(), target.get(), true, run);
    keepModeAndTimes(target.get(), info, to);
    if (run.durable && ::fsync(target.get()) != 0) throwCopyErrno(errno, to);
}

void copyLink(int fromDir, const std::string& from, int toDir, const std::string& to, const struct stat& info,
              bool& created) {
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlinkat(fromDir, platform::fileCallPath(from), text.data(), text.size());
    if (length < 0) throwCopyErrno(errno, from);
    if (static_cast<std::size_t>(length) >= text.size()) throwCopyErrno(ENAMETOOLONG, from);
    text[static_cast<std::size_t>(length)] = '\0';
    if (::symlinkat(text.data(), toDir, platform::fileCallPath(to)) != 0) throwCopyErrno(errno, to);
    created = true;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(toDir, platform::fileCallPath(to), times, AT_SYMLINK_NOFOLLOW);
}

void copyNode(int fromDir, const std::string& from, int toDir, const std::string& to, bool follow,
              CopyRun& run, bool& created) {
    struct stat info {};
    if (::fstatat(fromDir, platform::fileCallPath(from), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        throwCopyErrno(errno, from);
    if (S_ISLNK(info.st_mode))
        copyLink(fromDir, from, toDir, to, info, created);
    else if (S_ISDIR(info.st_mode))
        copyFolder(fromDir, from, toDir, to, follow, run, created);
    else if (S_ISREG(info.st_mode))
        copyRegularFile(fromDir, from, toDir, to, follow, run, created);
    else
        throwCopyErrno(ENOTSUP, from);  // pipes, sockets and devices are no documents
}

const Log& fileCopyLog() {
    static const Log log("com.wharfSide", "FileCopy");
    return log;
}

// A private name beside the target, unlike any a user gives: the copy is made under it.
std::string partialName() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = kPartialCopyPrefix;
    for (int i = 0; i < 16; ++i) name += kHex[random() & 0x0F];
    return name;
}

// Gives the item the target's name; never over anything there. Throws as a rename does.
void placeWithoutReplacing(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (::renameat2(fromDir, platform::fileCallPath(from), toDir, platform::fileCallPath(to),
                    RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) throwCopyErrno(error, from);
    // A file system that cannot refuse to replace: a hard link refuses for files; otherwise the
    // check just before the rename is the best it allows.
    struct stat info {};
    if (::fstatat(fromDir, platform::fileCallPath(from), &info, AT_SYMLINK_NOFOLLOW) != 0)
        throwCopyErrno(errno, from);
    if (!S_ISDIR(info.st_mode) &&
        ::linkat(fromDir, platform::fileCallPath(from), toDir, platform::fileCallPath(to), 0) == 0) {
        ::unlinkat(fromDir, platform::fileCallPath(from), 0);
        return;
    }
    struct stat existing {};
    if (errno == EEXIST || ::fstatat(toDir, platform::fileCallPath(to), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        throwCopyErrno(EEXIST, to);
    if (::renameat(fromDir, platform::fileCallPath(from), toDir, platform::fileCallPath(to)) != 0)
        throwCopyErrno(errno, from);
}

// The copy is made under a private name beside the target and takes the target's name only once
// it is whole: one cut off part way (a kill, a full disk, a disk pulled out) never stands under the
// name as if it were complete.
void copyWithRun(const ParentAndName& source, const ParentAndName& target, bool follow, CopyRun& run) {
    struct stat existing {};
    if (::fstatat(target.directory, platform::fileCallPath(target.name), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        throwCopyErrno(EEXIST, target.name);
    const std::string partial = partialName();
    bool created = false;
    try {
        copyNode(source.directory, source.name, target.directory, partial, follow, run, created);
        placeWithoutReplacing(target.directory, partial, target.directory, target.name);
    } catch (...) {
        if (created) {
            try {
                removeTreeAt(target.directory, partial);
            } catch (const std::system_error&) {
            }
        }
        try {
            throw;
        } catch (const std::system_error& error) {
            // The private name is no business of the caller's: a failure of the item itself names it.
            if (std::string_view(error.what()).starts_with(partial))
                throw std::system_error(error.code(), target.name);
            throw;
        }
    }
    // The new entry itself reaches the disk before a move lets the source go.
    if (run.durable && target.directory >= 0) ::fsync(target.directory);
    if (run.refusedAttributes > 0)
        fileCopyLog().error("Copied " + target.name + " without " + std::to_string(run.refusedAttributes) +
                            " extended attribute(s) the target does not take (" + run.refusedName + ": " +
                            std::generic_category().message(run.refusal) + ")");
}

}  // namespace

void copyFileItem(const FileLocation& source, const FileLocation& target, const FileCopyOptions& options) {
    const ParentAndName from = parentAndName(source);
    const ParentAndName to = parentAndName(target);
    CopyRun run;
    run.durable = options.durable;
    run.linkFiles = options.linkFiles;
    copyWithRun(from, to, options.followTopLink, run);
}

void moveFileItem(const FileLocation& source, const FileLocation& target, const FileCopyOptions& options) {
    const ParentAndName from = parentAndName(source);
    const ParentAndName to = parentAndName(target);
    if (::renameat2(from.directory, platform::fileCallPath(from.name), to.directory,
                    platform::fileCallPath(to.name), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (error == EXDEV) {
        CopyRun run;
        run.durable = true;
        copyWithRun(from, to, options.followTopLink, run);
        if (options.copied) options.copied();
        try {
            removeTreeAt(from.directory, from.name);
        } catch (const std::system_error& removal) {
            throw SourceNotRemoved(removal.code(), from.name);
        }
        return;
    }
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) throwCopyErrno(error, from.name);
    placeWithoutReplacing(from.directory, from.name, to.directory, to.name);
}

}  // namespace wharfside::platform
