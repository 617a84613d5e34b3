#include "ProcessHandle.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace wharfside::platform {

namespace {

int openPidfd(int pid) {
    if (pid < 1) return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::string procPath(int pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The whole of a /proc file; none when it cannot be read to its end.
std::optional<std::string> procText(int pid, const char* entry) {
    const int descriptor = ::open(procPath(pid, entry).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

ProcessHandle::~ProcessHandle() {
    ::close(pidfd_);
}

std::shared_ptr<ProcessHandle> ProcessHandle::open(int pid) {
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) return nullptr;
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, pidfd));
}

std::shared_ptr<ProcessHandle> ProcessHandle::peerOf(int socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.pid < 1)
        return nullptr;
    // The kernel's own pidfd of the peer names the process that connected even when it has ended
    // and its id went to another; older kernels have only the id, opened as soon as possible.
    int pidfd = -1;
    size = sizeof pidfd;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) != 0 || pidfd < 0)
        pidfd = openPidfd(credentials.pid);
    if (pidfd < 0) return nullptr;
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(credentials.pid, pidfd));
}

bool ProcessHandle::isAlive() const {
    // A pidfd turns readable when its process ends.
    struct pollfd ended {
        pidfd_, POLLIN, 0
    };
    return ::poll(&ended, 1, 0) == 0;
}

std::optional<uid_t> ProcessHandle::user() const {
    std::ifstream status(procPath(pid_, "status"));
    std::string line;
    std::optional<uid_t> user;
    while (std::getline(status, line)) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream fields(line.substr(4));
        long long real = -1, effective = -1;
        if (fields >> real >> effective && real >= 0 && real == effective) user = static_cast<uid_t>(real);
        break;
    }
    if (!isAlive()) return std::nullopt;
    return user;
}

std::optional<FileIdentity> ProcessHandle::executable() const {
    auto identity = fileIdentity(procPath(pid_, "exe"));
    if (!isAlive()) return std::nullopt;
    return identity;
}

int ProcessHandle::openExecutable() const {
    return ::open(procPath(pid_, "exe").c_str(), O_RDONLY | O_CLOEXEC);
}

ForeignCode foreignCodeOf(std::string_view environment, std::string_view status) {
    // The variables that make the dynamic loader run code the program's file does not hold. A set one
    // counts even when empty: what the loader makes of it is not ours to guess.
    static constexpr std::string_view kLoaderVariables[] = {"LD_PRELOAD=", "LD_AUDIT=", "LD_LIBRARY_PATH="};
    for (std::size_t from = 0; from < environment.size();) {
        const std::size_t end = std::min(environment.find('\0', from), environment.size());
        const auto entry = environment.substr(from, end - from);
        for (const auto variable : kLoaderVariables)
            if (entry.starts_with(variable)) return ForeignCode::loaderVariables;
        from = end + 1;
    }
    static constexpr std::string_view kTracer = "TracerPid:";
    for (std::size_t from = 0; from < status.size();) {
        const std::size_t end = std::min(status.find('\n', from), status.size());
        const auto line = status.substr(from, end - from);
        if (line.starts_with(kTracer)) {
            const auto value = line.substr(kTracer.size());
            const auto digits = value.find_first_not_of(" \t");
            if (digits == std::string_view::npos) return ForeignCode::unknown;
            return value.substr(digits) == "0" ? ForeignCode::none : ForeignCode::tracer;
        }
        from = end + 1;
    }
    // A status without the line says nothing of a tracer.
    return ForeignCode::unknown;
}

ForeignCode ProcessHandle::foreignCode() const {
    const auto environment = procText(pid_, "environ");
    const auto status = procText(pid_, "status");
    if (!isAlive() || !environment || !status) return ForeignCode::unknown;
    return foreignCodeOf(*environment, *status);
}

}  // namespace wharfside::platform
