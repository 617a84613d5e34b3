#include "widgets/stacks/FileTransfers.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace wharfside {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwErrno(int error, const fs::path& path) {
    throw std::system_error(error, std::generic_category(), path.string());
}

struct OwnedDescriptor {
    int fd = -1;
    explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

void keepTimes(int fd, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

void copyFileContents(const fs::path& source, const fs::path& target, const struct stat& info,
                      bool& created) {
    OwnedDescriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) throwErrno(errno, source);
    OwnedDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) throwErrno(errno, target);
    created = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t read = ::read(in.fd, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throwErrno(errno, source);
        if (read == 0) break;
        ssize_t written = 0;
        while (written < read) {
            const ssize_t n = ::write(out.fd, buffer.data() + written, std::size_t(read - written));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throwErrno(errno, target);
            written += n;
        }
    }
    ::fchmod(out.fd, info.st_mode & 07777);
    keepTimes(out.fd, info);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) throwErrno(errno, target);
}

// Copies one item; `created` turns true once the target exists and is ours to remove.
void copyTree(const fs::path& source, const fs::path& target, bool& created) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) throwErrno(errno, source);
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> text(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(source.c_str(), text.data(), text.size());
        if (length < 0) throwErrno(errno, source);
        if (std::size_t(length) >= text.size()) throwErrno(ENAMETOOLONG, source);
        text[std::size_t(length)] = '\0';
        if (::symlink(text.data(), target.c_str()) != 0) throwErrno(errno, target);
        created = true;
    } else if (S_ISDIR(info.st_mode)) {
        // Made private and writable first, so a read-only folder can be filled; its mode follows.
        if (::mkdir(target.c_str(), 0700) != 0) throwErrno(errno, target);
        created = true;
        std::error_code error;
        std::vector<fs::path> children;
        for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
            children.push_back(it->path().filename());
        if (error) throw std::system_error(error, source.string());
        for (const auto& child : children) {
            bool childCreated = false;
            copyTree(source / child, target / child, childCreated);
        }
        ::chmod(target.c_str(), info.st_mode & 07777);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    } else if (S_ISREG(info.st_mode)) {
        copyFileContents(source, target, info, created);
    } else {
        // Sockets, pipes and devices are no documents to copy.
        throwErrno(ENOTSUP, source);
    }
}

}  // namespace

bool itemExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void copyItemWithoutReplacing(const fs::path& source, const fs::path& target) {
    bool created = false;
    try {
        copyTree(source, target, created);
    } catch (...) {
        if (created) {
            std::error_code ignored;
            fs::remove_all(target, ignored);
        }
        throw;
    }
}

void moveItemWithoutReplacing(const fs::path& source, const fs::path& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
    const int error = errno;
    if (error == EXDEV) {
        copyItemWithoutReplacing(source, target);
        std::error_code removal;
        fs::remove_all(source, removal);
        if (removal) throw std::system_error(removal, source.string());
        return;
    }
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) throwErrno(error, source);
    // A file system that cannot refuse to replace: a hard link refuses for files; otherwise the
    // check just before the rename is the best it allows.
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) throwErrno(errno, source);
    if (!S_ISDIR(info.st_mode) && ::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return;
    }
    if (errno == EEXIST || itemExists(target)) throwErrno(EEXIST, target);
    if (::rename(source.c_str(), target.c_str()) != 0) throwErrno(errno, source);
}

fs::path standardizedPath(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    fs::path normal = absolute.lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path resolvedStandardizedPath(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(standardizedPath(path), error);
    return error ? standardizedPath(path) : standardizedPath(resolved);
}

std::string failureDescription(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        std::string text = system->code().message();
        if (!text.empty()) return text;
    }
    return error.what();
}

}  // namespace wharfside
