#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "parley/core/JSONValue.h"

namespace wharfside {

// The docks snapshot that contract reads are answered with, built once per change of the docks.
// Reads come from the provider's threads and take the snapshot held, so while the docks stay as they
// are no consumer costs the main thread anything; after a change the first read has one snapshot
// built on the main thread, and every read that comes meanwhile waits for that one. Owned through a
// shared pointer. Any thread.
class ParleySnapshotCache : public std::enable_shared_from_this<ParleySnapshotCache> {
  public:
    // Builds a snapshot; called on the main thread only.
    using Build = std::function<parley::JSONValue()>;
    // A build's place in the order of changes.
    using Generation = std::uint64_t;

    // The snapshot held since the last change, else the one `build` makes now (on the calling thread
    // when it is the main one, else on the main thread while this one waits). The build's error
    // passes to every read that waited for it; CancellationError when `cancellation` stops first.
    parley::JSONValue current(const Build& build, std::stop_token cancellation = {});
    // The docks changed: the snapshot held is stale. Any thread.
    void invalidate();
    // Where the changes stand; a snapshot built from now on may be offered under it.
    Generation generation() const;
    // A snapshot built on the main thread since `generation()` gave `built` (a publication's): held
    // for the next reads unless the docks changed meanwhile.
    void offer(Generation built, parley::JSONValue snapshot);

  private:
    // Builds are numbered from 1 as they start.
    using Attempt = std::uint64_t;

    // Builds on the main thread and hands the outcome to the waiting reads.
    void runBuild(const Build& build, Generation built, Attempt attempt);

    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    Generation generation_ = 0;
    std::optional<parley::JSONValue> held_;
    Generation heldGeneration_ = 0;
    // The build that made `held_`.
    Attempt heldAttempt_ = 0;
    Attempt attempts_ = 0;
    Attempt finished_ = 0;
    bool building_ = false;
    // The last build's error, when it failed.
    std::exception_ptr failure_;
};

}  // namespace wharfside
