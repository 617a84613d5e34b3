#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace wharfside::platform {

// The file a path leads to: its device and inode, whatever links lead there.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when the file cannot be reached.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file);

// Code a process may run besides its own file's, as this user can tell: its loader was told at the
// start to load other code (LD_PRELOAD, LD_AUDIT or LD_LIBRARY_PATH in its environment), or a tracer
// holds it; unknown when its environment or status cannot be read.
enum class ForeignCode { none, loaderVariables, tracer, unknown };

// What a process's start environment, as /proc/PID/environ gives it (entries ending in NUL), and its
// status text tell; none when neither names foreign code.
ForeignCode foreignCodeOf(std::string_view environment, std::string_view status);

// One process, held through a pidfd: its id may pass to another process once it has ended, the
// handle never does. What is read of it through /proc counts only while it runs, so every read below
// asks afterwards whether it still does and gives nothing when it has ended meanwhile. Any thread.
class ProcessHandle {
  public:
    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // The process that has the id now; nothing when none has or it cannot be held.
    static std::shared_ptr<ProcessHandle> open(int pid);
    // The process at the other end of a connected Unix socket as the kernel recorded it at the
    // connection: the one that connected, or, seen from the connecting end, the one that listens.
    // Nothing when it cannot be held.
    static std::shared_ptr<ProcessHandle> peerOf(int socket);

    int pid() const { return pid_; }
    // False once it has ended, also before its parent has reaped it.
    bool isAlive() const;
    // Its user, when its real and effective users are the same one.
    std::optional<uid_t> user() const;
    // The file it runs.
    std::optional<FileIdentity> executable() const;
    // The file it runs, opened for reading (the caller closes it); -1 when it cannot be opened. The
    // caller asks `isAlive` once it has read what it needs.
    int openExecutable() const;
    // Whether something else than its file may run in it; unknown once it has ended.
    ForeignCode foreignCode() const;

  private:
    ProcessHandle(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

    int pid_;
    int pidfd_;
};

}  // namespace wharfside::platform
