#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace wharfside::platform {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, int mode) {
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string name = ".";
    name.append(path.filename().string()).append(".tmp-XXXXXX");
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail("Cannot create a temporary file in " + folder.string());
    auto cleanup = [&] {
        ::close(fd);
        ::unlink(pattern.c_str());
    };
    ::fchmod(fd, static_cast<mode_t>(mode));
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            cleanup();
            errno = saved;
            fail("Cannot write " + pattern);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        cleanup();
        errno = saved;
        fail("Cannot flush " + pattern);
    }
    ::close(fd);
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(pattern.c_str());
        errno = saved;
        fail("Cannot move the new file into place at " + path.string());
    }
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix) {
    auto target = path;
    target += suffix;
    std::error_code ec;
    for (int attempt = 1; std::filesystem::exists(target, ec); ++attempt) {
        target = path;
        target += suffix + "-" + std::to_string(attempt);
    }
    std::filesystem::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
}

}  // namespace wharfside::platform
