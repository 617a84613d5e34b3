/*
 * Spawns a program that lives on without the tool, and keeps what is needed to tell later how that
 * went: its wait status and the beginning of its error output. start() makes a sealed memory file,
 * gives it to the program as descriptor 2, and leaves the pid to a detached thread that blocks in
 * waitpid(). That thread and the returned object share one End, so either may go first. failure()
 * and endedWell() read the status once the thread has set the ended flag; until then both answer
 * as for a running program.
 */
#include "StartedApplication.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace wharfside::mcp {

namespace {

constexpr std::size_t kLongestLine = 300;

// A memory file of the size given that cannot grow or shrink: a write past its end fails (EPERM)
// instead of taking more memory, and raises no signal.
int boundedMemoryFile(std::size_t size) {
    const int file = ::memfd_create("wharfside-start-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0) return -1;
    // The size has to be set before the seals, as F_SEAL_GROW would refuse it afterwards;
    // F_SEAL_SEAL then fixes the set of seals itself.
    if (::ftruncate(file, static_cast<off_t>(size)) != 0 ||
        ::fcntl(file, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

}  // namespace

// How the process ended; set once by the thread that reaps it.
struct StartedApplication::End {
    // Publishes status: the reaping thread writes status first and then stores this with release
    // order, so a reader that loads true with acquire order sees the final status.
    std::atomic<bool> ended = false;
    int status = 0;
};

StartedApplication::StartedApplication(int errors, std::shared_ptr<End> end)
    : errors_(errors), end_(std::move(end)) {}

StartedApplication::~StartedApplication() {
    if (errors_ >= 0) ::close(errors_);
}

std::shared_ptr<StartedApplication> StartedApplication::start(const std::string& program,
                                                              const std::vector<std::string>& arguments) {
    const int errors = boundedMemoryFile(kErrorOutputBytes);
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    // A session of its own, no terminal and none of the protocol's descriptors: the application
    // outlives the tool and never writes into the client's stream.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // One set serves twice, since the attribute setters copy it: empty as the signal mask, so the
    // program starts with nothing blocked, then with two signals put back to their default action,
    // because an ignored signal stays ignored across exec.
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigaddset(&signalSet, SIGPIPE);
    sigaddset(&signalSet, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errors >= 0)
        posix_spawn_file_actions_adddup2(&actions, errors, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        if (errors >= 0) ::close(errors);
        return nullptr;
    }
    auto end = std::make_shared<End>();
    // Reaped whenever it ends, also long after the start; the thread ends with it or with the tool.
    std::thread([pid, end] {
        int status = 0;
        // A wait that fails for another reason than EINTR leaves ended false for good.
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return;
        end->status = status;
        end->ended.store(true, std::memory_order_release);
    }).detach();
    return std::shared_ptr<StartedApplication>(new StartedApplication(errors, std::move(end)));
}

std::string StartedApplication::firstErrorLine() const {
    if (errors_ < 0) return {};
    unsigned char text[kLongestLine * 4];
    // pread() because descriptor 2 of the program shares this file's offset: a plain read would
    // move the place where its next output lands.
    const ssize_t count = std::max<ssize_t>(0, ::pread(errors_, text, sizeof text, 0));
    // Whole UTF-8 characters only, without control characters: the line travels in JSON text.
    std::string line;
    // The unwritten rest of the file is zeros, so a NUL byte ends the text like a line feed.
    for (ssize_t i = 0; i < count && text[i] != '\n' && text[i] != '\0';) {
        const unsigned char lead = text[i];
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        bool whole = length > 0 && i + length <= count;
        for (int k = 1; whole && k < length; ++k) whole = (text[i + k] & 0xC0) == 0x80;
        if (!whole) {
            ++i;
            continue;
        }
        // Stops before a character that would not fit whole: with 299 bytes kept, a two-byte one
        // would make 301.
        if (line.size() + static_cast<std::size_t>(length) > kLongestLine) break;
        if (length > 1 || (lead >= 0x20 && lead != 0x7f))
            line.append(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(length));
        i += length;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool StartedApplication::endedWell() const {
    if (!end_->ended.load(std::memory_order_acquire)) return false;
    return WIFEXITED(end_->status) && WEXITSTATUS(end_->status) == 0;
}

std::optional<std::string> StartedApplication::failure() const {
    if (!end_->ended.load(std::memory_order_acquire)) return std::nullopt;
    const int status = end_->status;
    std::string how;
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return std::nullopt;
        how = "exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        // The abbreviation comes without its prefix, "ABRT" for SIGABRT, and is null for a number
        // without a name.
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        how = "was ended by " +
              (name ? "SIG" + std::string(name) : "signal " + std::to_string(WTERMSIG(status)));
    } else {
        return std::nullopt;
    }
    const std::string line = firstErrorLine();
    return line.empty() ? how : how + ": " + line;
}

}  // namespace wharfside::mcp
