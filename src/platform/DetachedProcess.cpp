#include "platform/DetachedProcess.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/DesktopEntries.h"
#include "platform/FileCallPath.h"

extern char** environ;

namespace wharfside::platform {

namespace {

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Everything the child needs is made before the fork: after it, in a process of many threads, only
// calls that take no lock may run.
struct Prepared {
    std::string program;
    std::vector<char*> argv;
    std::vector<char*> envp;
    char** environment = environ;
};

bool writeWhole(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::size_t readWhole(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, bytes + got, size - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

// In the grandchild: the program in place of this process, or the error number on the pipe.
[[noreturn]] void becomeProgram(const Prepared& prepared, const char* folder, int report) {
    // The signals this process blocks or ignores are its own business, not the program's.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    // Only the standard streams are passed on: not the sockets and files of this program.
    if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd)
            if (fd != report) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    const pid_t self = ::getpid();
    writeWhole(report, &self, sizeof self);
    int error = 0;
    if (folder && ::chdir(folder) != 0) error = errno;
    if (error == 0) {
        ::execve(prepared.program.c_str(), prepared.argv.data(), prepared.environment);
        error = errno;
    }
    writeWhole(report, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

int startDetachedProcess(const DetachedStart& start) {
    const auto& arguments = start.arguments;
    if (arguments.empty() || arguments.front().empty()) fail(ENOENT, "There is no program to start");
    for (const auto& argument : arguments)
        if (holdsNul(argument)) fail(EINVAL, "An argument holds a NUL byte");
    if (holdsNul(start.workingFolder.native())) fail(EINVAL, "The folder holds a NUL byte");
    const auto program = programPath(arguments.front());
    if (!program) fail(ENOENT, arguments.front());

    Prepared prepared;
    prepared.program = program->string();
    for (const auto& argument : arguments) prepared.argv.push_back(const_cast<char*>(argument.c_str()));
    prepared.argv.push_back(nullptr);
    if (start.environment) {
        for (const auto& entry : *start.environment)
            if (!holdsNul(entry)) prepared.envp.push_back(const_cast<char*>(entry.c_str()));
        prepared.envp.push_back(nullptr);
        prepared.environment = prepared.envp.data();
    }
    const char* folder = start.workingFolder.empty() ? nullptr : start.workingFolder.c_str();

    // The pipe closes at the program's exec: an error number before that says it did not start.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) fail(errno, "pipe");
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        fail(error, "fork");
    }
    if (child == 0) {
        ::close(report[0]);
        // A session of its own, and a parent that ends at once: the program outlives this one and
        // is never left for it to wait on.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) becomeProgram(prepared, folder, report[1]);
        // The program tells its own id (and why it did not start); only a failed fork is told here.
        if (grandchild < 0) {
            const pid_t failure = -errno;
            writeWhole(report[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t started = 0;
    const bool told = readWhole(report[0], &started, sizeof started) == sizeof started;
    int error = 0;
    const bool failed = told && started > 0 && readWhole(report[0], &error, sizeof error) == sizeof error;
    ::close(report[0]);
    if (!told) fail(ECHILD, "Could not start " + arguments.front());
    if (started < 0) fail(-started, "fork");
    if (failed) fail(error, "Could not start " + arguments.front());
    return static_cast<int>(started);
}

}  // namespace wharfside::platform
