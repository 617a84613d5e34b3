#include "ProcessCommandRunner.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/FileCallPath.h"

extern char** environ;

namespace wharfside::platform {

namespace {

using Clock = std::chrono::steady_clock;

CommandResult resultOf(int status) {
    if (WIFEXITED(status)) return CommandResult::exited(WEXITSTATUS(status));
    return {CommandResult::Outcome::signalled, -1, {}, {}};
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

// Spawns the program; with `outputPipe` its standard output goes to the pipe's write end and its
// standard error to the null device. Gives the child's id, or the spawn's error number.
int spawnCommand(const std::string& program, const std::vector<std::string>& arguments, const int* outputPipe,
                 pid_t& pid) {
    // An argument would end at its NUL and say something else to the program.
    if (holdsNul(program) || std::any_of(arguments.begin(), arguments.end(),
                                         [](const std::string& argument) { return holdsNul(argument); }))
        return EINVAL;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputPipe) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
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

    const int error =
        ::posix_spawn(&pid, platform::fileCallPath(program), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads the pipe to its end or until the deadline; false when the deadline came first.
bool readUntil(int fd, Clock::time_point deadline, std::string& output) {
    char buffer[4096];
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) return true;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return true;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
}

// Waits for the child until the deadline and kills it when the deadline passes.
CommandResult finishCommand(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    switch (waitUntil(pid, deadline, status)) {
        case Wait::ended:
            return resultOf(status);
        case Wait::lost:
            return {CommandResult::Outcome::signalled, -1, "lost track of the child process", {}};
        case Wait::deadlinePassed:
            break;
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {CommandResult::Outcome::timedOut, -1, {}, {}};
}

}  // namespace

CommandResult ProcessCommandRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout) {
    pid_t pid = 0;
    if (const int error = spawnCommand(program, arguments, nullptr, pid); error != 0)
        return CommandResult::notStarted(std::strerror(error));
    return finishCommand(pid, Clock::now() + timeout);
}

CommandResult ProcessCommandRunner::capture(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return CommandResult::notStarted(std::strerror(errno));
    const DescriptorGuard readEnd(fds[0]);
    pid_t pid = 0;
    const int error = spawnCommand(program, arguments, fds, pid);
    ::close(fds[1]);
    if (error != 0) return CommandResult::notStarted(std::strerror(error));
    std::string output;
    // A child that keeps the pipe open past the deadline is killed like one that does not end.
    if (!readUntil(readEnd.get(), deadline, output)) return finishCommand(pid, Clock::now());
    CommandResult result = finishCommand(pid, deadline);
    result.output = std::move(output);
    return result;
}

}  // namespace wharfside::platform
