/*
 * Takes one stat or lstat of a path and copies what identifies the file and its last changes into
 * a value that compares member by member. A call that fails for whatever reason gives the default
 * state, so two failed looks compare equal.
 */
#include "FileState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileState FileState::of(const std::filesystem::path& path, bool followLinks) {
    struct stat status {};
    FileState state;
    if ((followLinks ? ::stat(platform::fileCallPath(path), &status)
                     : ::lstat(platform::fileCallPath(path), &status)) != 0)
        return state;
    state.exists = true;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = status.st_size;
    state.modifiedNanoseconds = nanoseconds(status.st_mtim);
    state.changedNanoseconds = nanoseconds(status.st_ctim);
    if (S_ISLNK(status.st_mode)) {
        std::array<char, 4096> target{};
        // readlink writes no terminating NUL, so the length it returns bounds the copy.
        const ssize_t length = ::readlink(platform::fileCallPath(path), target.data(), target.size());
        if (length > 0) state.linkTarget.assign(target.data(), static_cast<std::size_t>(length));
    }
    return state;
}

}  // namespace wharfside::platform
