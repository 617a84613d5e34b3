#include "ProcessHandle.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace wharfside::platform
