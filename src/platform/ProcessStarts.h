#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ProcessHandle.h"

namespace wharfside::platform {

// The processes this program started itself with a start environment it made and found to name no
// code from an untrusted place. Nothing of such a process's own memory is needed to tell how it
// started, so code it has in memory of no file is its own (a renderer's shaders) unless something
// wrote into it since, which no check of another process can rule out. Held by the process, never
// by its id; those that ended are let go. Any thread.
class ProcessStarts {
  public:
    static constexpr std::size_t kMaximumKept = 256;

    // The program's one record of what it started.
    static ProcessStarts& shared();

    // A process this program has just started as said above.
    void record(std::shared_ptr<const ProcessHandle> process);
    // Whether the process is one recorded, and both still run (while it runs, no other has its id).
    bool startedHere(const ProcessHandle& process) const;

  private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<const ProcessHandle>> started_;
};

}  // namespace wharfside::platform
