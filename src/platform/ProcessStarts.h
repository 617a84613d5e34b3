#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ProcessHandle.h"

namespace wharfside::platform {

// The processes this program started itself, from the program an entry declares (no wrapper, shell or
// terminal before it) and with an environment it built from an allow-list: each is kept with the file
// it was started from and its start time, and counts only while it still runs that file (a wrapper
// that execs another program, as `env` or `sh -c` do, makes it another image). Nothing of such a
// process's own memory is needed to tell how it started, so code it has in memory of no file is its
// own (a renderer's shaders) unless something wrote into it since, which no check of another process
// can rule out. Held by the process, never by its id; those that ended are let go. Any thread.
class ProcessStarts {
  public:
    static constexpr std::size_t kMaximumKept = 256;

    // The program's one record of what it started.
    static ProcessStarts& shared();

    // A process this program has just started as said above, from the file `program`.
    void record(std::shared_ptr<const ProcessHandle> process, const FileIdentity& program);
    // Whether the process is one recorded, both still run (while it runs, no other has its id), and it
    // runs the file it was started from since the start recorded.
    bool startedHere(const ProcessHandle& process) const;

  private:
    struct Start {
        std::shared_ptr<const ProcessHandle> process;
        FileIdentity program;
        // None when it could not be read: then it never counts.
        std::optional<unsigned long long> startTime;
    };
    mutable std::mutex lock_;
    std::vector<Start> started_;
};

}  // namespace wharfside::platform
