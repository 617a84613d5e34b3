#include "FileState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace wharfside::platform {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileState FileState::of(const std::filesystem::path& path, bool followLinks) {
    struct stat status {};
    FileState state;
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return state;
    state.exists = true;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = status.st_size;
    state.modifiedNanoseconds = nanoseconds(status.st_mtim);
    state.changedNanoseconds = nanoseconds(status.st_ctim);
    if (S_ISLNK(status.st_mode)) {
        std::array<char, 4096> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length > 0) state.linkTarget.assign(target.data(), static_cast<std::size_t>(length));
    }
    return state;
}

}  // namespace wharfside::platform
