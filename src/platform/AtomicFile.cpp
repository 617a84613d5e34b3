/*
 * Replaces files whole, cleans up after interrupted replacements, and reads or sets aside existing
 * files. A write first resolves symbolic links, then fills a temporary file in the target's own
 * folder, flushes it and renames it over the target. The temporary name carries the target's name,
 * which is how the clean-up later recognises what an interrupted write left behind. Reads go
 * through ReadableFile, which gets the size limit.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/FileCallPath.h"
#include "platform/ReadableFile.h"

namespace wharfside::platform {

namespace {

// Takes the reason from errno, so callers put the failed call's value back after any clean-up that
// may change it.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // the "XXXXXX" of mkstemp

// The name of the file whose write `temporary` was (".name.tmp-XXXXXX"), if it is such a name.
std::optional<std::string_view> temporaryFileTarget(std::string_view temporary) {
    // With the name ".a.tmp-Ab12Cd" the tail is 11 of 13 characters, the marker starts at 2 and
    // the target is "a". The length check leaves at least one character for the target's name.
    const std::size_t tail = kTemporaryMarker.size() + kTemporaryRandomLength;
    if (temporary.size() <= 1 + tail || temporary.front() != '.') return std::nullopt;
    const auto marker = temporary.size() - tail;
    if (temporary.substr(marker, kTemporaryMarker.size()) != kTemporaryMarker) return std::nullopt;
    return temporary.substr(1, marker - 1);
}

// Limits the links followed, as the system does.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path) {
    auto target = path;
    // A chain of 40 links still resolves, since the last pass checks where the 40th led. A path
    // that does not exist is no link and is returned, so new files and dangling links work too.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
        const auto link = std::filesystem::read_symlink(target, ec);
        if (ec) return target;
        // A relative link counts from the folder that holds it, not from the working directory.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return std::nullopt;
}

void writeFileAtomically(const std::filesystem::path& requested, std::string_view contents, int mode) {
    const auto target = writeTarget(requested);
    if (!target) {
        errno = ELOOP;
        fail("Cannot follow the links at " + requested.string());
    }
    const auto& path = *target;
    // The temporary file shares the target's folder because a rename cannot cross file systems. A
    // bare file name has an empty parent, hence ".".
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string name = ".";
    name.append(path.filename().string()).append(kTemporaryMarker).append(kTemporaryRandomLength, 'X');
    std::string pattern = (folder / name).string();
    // mkstemp writes the name it chose into the pattern, so from here on the pattern is the real
    // path of the temporary file.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail("Cannot create a temporary file in " + folder.string());
    auto cleanup = [&] {
        ::close(fd);
        ::unlink(platform::fileCallPath(pattern));
    };
    ::fchmod(fd, static_cast<mode_t>(mode));
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        // A write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            cleanup();
            errno = saved;
            fail("Cannot write " + pattern);
        }
        written += static_cast<std::size_t>(n);
    }
    // The contents must be on disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    if (::fsync(fd) != 0) {
        const int saved = errno;
        cleanup();
        errno = saved;
        fail("Cannot flush " + pattern);
    }
    ::close(fd);
    if (::rename(platform::fileCallPath(pattern), platform::fileCallPath(path)) != 0) {
        const int saved = errno;
        ::unlink(platform::fileCallPath(pattern));
        errno = saved;
        fail("Cannot move the new file into place at " + path.string());
    }
    // The rename lasts through a power cut only once the folder is on disk too. Some file systems
    // cannot flush a folder; the new file is in place all the same.
    if (const int folderFd = ::open(platform::fileCallPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

std::vector<std::filesystem::path> removeLeftoverTemporaryFiles(
    const std::filesystem::path& folder, const std::function<bool(std::string_view name)>& isTarget) {
    // Files are collected first and removed after, so the folder does not change while it is being
    // walked. A failing walk ends early, and what it found is still handled.
    std::vector<std::filesystem::path> leftovers;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        const auto target = temporaryFileTarget(name);
        std::error_code status;
        if (target && isTarget(*target) &&
            it->symlink_status(status).type() == std::filesystem::file_type::regular)
            leftovers.push_back(it->path());
    }
    std::erase_if(leftovers, [](const std::filesystem::path& file) {
        std::error_code ignored;
        // Entries that could not be removed, or were already gone, drop out of the result.
        return !std::filesystem::remove(file, ignored);
    });
    return leftovers;
}

std::string readFileWithin(const std::filesystem::path& path, std::int64_t limit) {
    return ReadableFile(path).readAll(limit);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::int64_t limit) {
    try {
        return readFileWithin(path, limit);
    } catch (const UnreadableFileError&) {
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix) {
    auto target = path;
    target += suffix;
    std::error_code ec;
    // With the suffix ".bad", "a" becomes "a.bad", then "a.bad-1", then "a.bad-2". The free name
    // is sought because a rename would replace an existing file.
    for (int attempt = 1; std::filesystem::exists(target, ec); ++attempt) {
        target = path;
        target += suffix + "-" + std::to_string(attempt);
    }
    std::filesystem::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
}

}  // namespace wharfside::platform
