#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <variant>

#include "dock/reservation/DockSpaceReservationSnapshot.h"

namespace wharfside {

// The commands the reservation service hands its worker thread, which moves other applications'
// windows out of the strips.
namespace reservation {

// A newer snapshot; with the running applications' processes when the worker is to observe them
// afresh, and how long to wait before the next full adjustment pass.
struct UpdateSnapshot {
    DockSpaceReservationSnapshot snapshot;
    std::optional<std::set<int>> runningPIDs;
    bool shouldResync = false;
    std::optional<double> adjustmentDelay;
    friend bool operator==(const UpdateSnapshot&, const UpdateSnapshot&) = default;
};

// Observe one process and adjust its windows soon.
struct ScheduleTargetedSync {
    int pid = 0;
    std::int64_t revision = 0;
    double adjustmentDelay = 0;
    friend bool operator==(const ScheduleTargetedSync&, const ScheduleTargetedSync&) = default;
};

struct ScheduleAdjustment {
    std::int64_t revision = 0;
    std::set<int> affectedPIDs;
    bool fullScan = false;
    double delay = 0;
    friend bool operator==(const ScheduleAdjustment&, const ScheduleAdjustment&) = default;
};

struct RemoveObserver {
    int pid = 0;
    friend bool operator==(const RemoveObserver&, const RemoveObserver&) = default;
};

// Stop observing and drop pending work older than this revision.
struct DisableMonitoring {
    std::int64_t revision = 0;
    friend bool operator==(const DisableMonitoring&, const DisableMonitoring&) = default;
};

struct Stop {
    friend bool operator==(const Stop&, const Stop&) = default;
};

using Command = std::variant<UpdateSnapshot, ScheduleTargetedSync, ScheduleAdjustment, RemoveObserver,
                             DisableMonitoring, Stop>;

}  // namespace reservation

// The worker as its one client, the reservation service, drives it from the main thread.
class DockSpaceReservationWorker {
  public:
    virtual ~DockSpaceReservationWorker() = default;
    // Raises the requested revision to `revision` (never lowers it) under the worker's revision
    // lock, so the worker knows older work is stale before the command for it arrives.
    virtual void raiseRequestedRevision(std::int64_t revision) = 0;
    // Hands a command over without waiting; starts the thread on first use. Dropped when the
    // thread cannot start.
    virtual void post(reservation::Command command) = 0;
    // Posts the stop command, waits for it, and forgets the thread and the requested revision.
    virtual void stop() = 0;
};

}  // namespace wharfside
