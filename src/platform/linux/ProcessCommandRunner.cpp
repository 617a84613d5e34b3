#include "ProcessCommandRunner.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace wharfside::platform {

namespace {

using Clock = std::chrono::steady_clock;

CommandResult resultOf(int status) {
    if (WIFEXITED(status)) return CommandResult::exited(WEXITSTATUS(status));
    return {CommandResult::Outcome::signalled, -1, {}};
}

class DescriptorGuard {
  public:
    explicit DescriptorGuard(int fd) : fd_(fd) {}
    ~DescriptorGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

enum class Wait { ended, deadlinePassed, lost };

// Waits for the child without blocking past the deadline.
Wait waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
    // A pidfd lets poll sleep until the child ends; older kernels lack it, so fall back to polling.
    const DescriptorGuard pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    auto pollInterval = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return Wait::ended;
        if (done < 0 && errno != EINTR) return Wait::lost;
        const auto now = Clock::now();
        if (now >= deadline) return Wait::deadlinePassed;
        // Rounded up, so the wait never ends before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (pidfd.get() >= 0) {
            pollfd entry{pidfd.get(), POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        } else {
            std::this_thread::sleep_for(std::min(pollInterval, left));
            pollInterval = std::min(pollInterval * 2, std::chrono::milliseconds(50));
        }
    }
}

}  // namespace

CommandResult ProcessCommandRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the standard streams are shared: the child must not keep our sockets and files open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The calling thread may block or ignore signals; the child starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return CommandResult::notStarted(std::strerror(error));

    int status = 0;
    switch (waitUntil(pid, Clock::now() + timeout, status)) {
        case Wait::ended:
            return resultOf(status);
        case Wait::lost:
            return {CommandResult::Outcome::signalled, -1, "lost track of the child process"};
        case Wait::deadlinePassed:
            break;
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {CommandResult::Outcome::timedOut, -1, {}};
}

}  // namespace wharfside::platform
