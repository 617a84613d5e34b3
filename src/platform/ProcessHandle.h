#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside::platform {

// The file a path leads to: its device and inode, whatever links lead there.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when the file cannot be reached.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file);

// What a process runs and since when: an exec gives the same process another file, and a process that
// had its id before it has another start time.
struct ProcessImage {
    FileIdentity executable;
    // Clock ticks from the system's start to the process's (/proc/PID/stat).
    unsigned long long startTime = 0;

    friend bool operator==(const ProcessImage&, const ProcessImage&) = default;
};

// The start time of the process that has the id now; nothing when none has or it cannot be read.
std::optional<unsigned long long> processStartTime(int pid);

// Who may have written code that a proved program runs besides its own signed file: root, and the
// owner trusted besides (the tests' own user). A path counts when no one else can change or replace
// what it names: the file or folder belongs to one of them and no one else may write it, and the same
// holds of every folder above it, but for a sticky one (such as /tmp) that belongs to one of them,
// where no one else can remove or rename what they own. A library of the system's folders, of an
// installation only root can change, or of a build of the trusted owner's under /tmp.
struct CodeTrust {
    uid_t trustedOwner = 0;

    // Links are followed; nothing that cannot be reached counts.
    bool trusts(const std::filesystem::path& path) const;
};

// Code a process may run besides its own file's, as the kernel tells: a tracer holds it, it has code
// mapped that is neither its own file nor a trusted file unchanged since it was mapped (a file mapped
// and gone since counts), or it has code in memory of no file that nothing shows to be its own (a
// program that declares it compiles code, not started by this program); unknown when what tells
// cannot be read. Nothing of the process's own memory decides, its start environment included: a
// library loaded into it can rewrite that. `loaderVariables` is for what an older check reported.
enum class ForeignCode { none, loaderVariables, tracer, mappedCode, compiledCode, unknown };

// Whether a program may run code it compiled itself into memory of no file, as its signed entry
// declares: a software renderer's shaders, which no file's signature could cover. A library that
// copies itself into such memory and lets go of its file looks the same, so such code counts as the
// program's own only where it is declared and this program started the process itself, with a start
// environment it made (`ProcessStarts`): nothing else the kernel keeps tells how a process started.
enum class CompiledCode { refused, declared };

// The loader variables of a start environment (entries ending in NUL, as /proc/PID/environ gives
// them) that may make the loader load code from an untrusted place, in the order they stand: one
// that is set but empty, or whose list names a relative path, a path with a loader token ("$ORIGIN")
// or a place `trust` denies. A bare library name of LD_PRELOAD or LD_AUDIT is looked up in the
// library folders, which the mappings show. For an environment this program makes, and to word what
// a refused process was seemingly started with; another process's environment proves nothing.
std::vector<std::string> foreignLoaderVariables(std::string_view environment, const CodeTrust& trust);
// What a status text (/proc/PID/status) tells of a tracer: none, tracer, or unknown when the status has
// no tracer line.
ForeignCode tracerOf(std::string_view status);
// Whether every executable mapping of a maps text (/proc/PID/maps) is the process's own file or a
// trusted file whose device and inode on disk are still those mapped, or the kernel's own [vdso] and
// [vsyscall]. Files gone or replaced since (memory files among them) are not, nor any other special
// mapping; memory of no file only where `compiled` is declared. Of a smaps text (/proc/PID/smaps), a
// file's code must also still be the file's: none of its pages anonymous, written since mapped.
bool mapsOnlyTrustedCode(std::string_view maps, const FileIdentity& executable, const CodeTrust& trust,
                         CompiledCode compiled = CompiledCode::refused);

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
    // The file it runs and its start time.
    std::optional<ProcessImage> image() const;
    // The file it runs, opened for reading (the caller closes it); -1 when it cannot be opened. The
    // caller asks `isAlive` once it has read what it needs.
    int openExecutable() const;
    // Whether something else than its file may run in it (its tracer, then its code mappings); unknown
    // once it has ended or when they cannot be read.
    ForeignCode foreignCode(const CodeTrust& trust = {}, CompiledCode compiled = CompiledCode::refused) const;
    // The loader variables its start environment names now (`foreignLoaderVariables`): only to word
    // a refusal, as the process may have rewritten them.
    std::vector<std::string> foreignLoaderVariables(const CodeTrust& trust = {}) const;

  private:
    ProcessHandle(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

    int pid_;
    int pidfd_;
};

}  // namespace wharfside::platform
