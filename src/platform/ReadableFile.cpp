/*
 * Opens a regular file after checking its kind twice, by name and then on the descriptor, and
 * reads it in growing chunks up to a limit. Both constructors go through open, which sets the
 * descriptor, size and stat that the readers rely on. Reading moves the descriptor's own offset,
 * so a second read goes on where the first stopped. Refusals and system errors are thrown as
 * UnreadableFileError, with only the last part of the path in the text.
 */
#include "platform/ReadableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

const char* fileKindName(mode_t mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode) || S_ISCHR(mode)) return "a device";
    // Reached only with a mode from a stat that did not follow the link, as open makes when
    // followLink is false.
    if (S_ISLNK(mode)) return "a link";
    return "a special file";
}

UnreadableFileError UnreadableFileError::ofKind(const std::filesystem::path& file, mode_t mode) {
    return {Reason::notAFile,
            "Cannot read " + file.filename().string() + ": it is " + fileKindName(mode) + "."};
}

UnreadableFileError UnreadableFileError::tooSlow(const std::filesystem::path& file) {
    return {Reason::tooSlow, "Cannot read " + file.filename().string() + ": it takes too long to read."};
}

namespace {

UnreadableFileError systemFailure(const std::string& shown, int error) {
    return {UnreadableFileError::Reason::failed, "Cannot read " + shown + ": " + std::strerror(error), error};
}

}  // namespace

ReadableFile::ReadableFile(const std::filesystem::path& path) {
    open(AT_FDCWD, path.string(), true, path.filename().string());
}

ReadableFile::ReadableFile(int directory, const std::string& name, bool followLink) {
    open(directory, name, followLink, std::filesystem::path(name).filename().string());
}

void ReadableFile::open(int directory, const std::string& name, bool followLink, const std::string& shown) {
    shown_ = shown;
    // Its kind decides before it is opened: opening a device can act on it.
    if (::fstatat(directory, platform::fileCallPath(name), &info_, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        throw systemFailure(shown_, errno);
    if (!S_ISREG(info_.st_mode)) throw UnreadableFileError::ofKind(shown_, info_.st_mode);
    // With followLink false, a link put there since the check makes this call fail, which is
    // reported as failed and not as notAFile.
    fd_ = ::openat(directory, platform::fileCallPath(name),
                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd_ < 0) throw systemFailure(shown_, errno);
    // Replaces the stat taken by name with that of the file really opened; size() and info() come
    // from this one.
    if (::fstat(fd_, &info_) != 0) {
        // Saved first, as close may change errno. The descriptor is closed by hand because a
        // constructor that throws does not run the destructor.
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        throw systemFailure(shown_, error);
    }
    if (!S_ISREG(info_.st_mode)) {
        ::close(std::exchange(fd_, -1));
        throw UnreadableFileError::ofKind(shown_, info_.st_mode);
    }
    // A regular file's reads block on the disk whatever the flag says; it goes, so that whoever takes
    // the descriptor over sees an ordinary one.
    if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::int64_t>(info_.st_size);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      info_(other.info_),
      shown_(std::move(other.shown_)) {}

int ReadableFile::release() {
    return std::exchange(fd_, -1);
}

std::string ReadableFile::read(std::int64_t limit) {
    std::string bytes;
    // One byte more than the known size lets an unchanged file meet its end without the buffer
    // growing: with a larger limit, 1000 bytes get a buffer of 1001, the first read can fill 1000
    // and the next returns 0. A limit of zero or less gives an empty string.
    bytes.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(std::min(limit, size_ + 1), 0, 1 << 16)));
    std::size_t filled = 0;
    while (static_cast<std::int64_t>(filled) < limit) {
        // Here filled is below the limit, so the buffer does grow, and read is not asked for zero
        // bytes, whose result of 0 would pass for the end of the file.
        if (filled == bytes.size())
            bytes.resize(static_cast<std::size_t>(
                std::min<std::int64_t>(limit, std::max<std::int64_t>(std::int64_t(bytes.size()) * 2, 4096))));
        const ssize_t got = ::read(fd_, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw systemFailure(shown_, errno);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::string ReadableFile::readAll(std::int64_t limit) {
    const auto tooLarge = [this] {
        return UnreadableFileError(UnreadableFileError::Reason::tooLarge,
                                   "Cannot read " + shown_ + ": it is too large.");
    };
    if (size_ > limit) throw tooLarge();
    // One byte past the limit tells a file that grew since it was opened.
    std::string bytes = read(limit < std::numeric_limits<std::int64_t>::max() ? limit + 1 : limit);
    // With a limit of 100, up to 101 bytes were asked for: 100 are returned, 101 throw.
    if (static_cast<std::int64_t>(bytes.size()) > limit) throw tooLarge();
    return bytes;
}

}  // namespace wharfside::platform
