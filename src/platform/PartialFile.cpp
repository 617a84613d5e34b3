/*
 * Collects data in a temporary file through one descriptor: append fills it, close brings out late
 * errors, and commit renames it over the target. The destructor closes and unlinks whatever was
 * not committed.
 */
#include "platform/PartialFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

PartialFile::PartialFile(const std::filesystem::path& folder) {
    std::string name = (folder / ".wharfside-download-XXXXXX").string();
    // mkostemp replaces the X's in place, so the buffer must be writable and names the real file
    // only after this call.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "Cannot create " + name);
    path_ = std::move(name);
}

PartialFile::~PartialFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !path_.empty()) ::unlink(platform::fileCallPath(path_));
}

// The source ends with descriptor -1, an empty path and the committed mark, so its destructor
// neither closes nor unlinks the file now owned here.
PartialFile::PartialFile(PartialFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      error_(other.error_),
      committed_(std::exchange(other.committed_, true)) {
    other.path_.clear();
}

bool PartialFile::append(const char* data, std::size_t length) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    // A write may take less than asked: of 10 bytes with 4 written, the next round starts 4
    // further on with 6 left.
    while (length > 0) {
        const ssize_t written = ::write(fd_, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
        size_ += written;
    }
    return true;
}

void PartialFile::close() {
    if (fd_ < 0) return;
    // The last write may only fail here (a full disk, a network file system).
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "Cannot write " + path_.string());
}

void PartialFile::commit(const std::filesystem::path& target) {
    // Closing first lets a late write error throw while the target is still untouched.
    close();
    if (::rename(platform::fileCallPath(path_), platform::fileCallPath(target)) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot move " + path_.string());
    committed_ = true;
}

}  // namespace wharfside::platform
