#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/badges/BadgeReaders.h"
#include "platform/Scheduler.h"

class QThreadPool;

namespace wharfside {

namespace platform {
class NotificationCenter;
}

// Keeps the badges of a set of applications: polls its reader every 2.5 s on a worker of its own,
// one poll at a time (requests during a poll collapse into one more poll), publishes the result on
// the main thread and posts "com.wharfSide.badgeCountsDidChange" (user info "badges") when the
// badges changed. The last accepted badges stay readable from any thread (`cachedBadge`), also
// after observation stops. Knows nothing of docks or settings.
class BadgeObserver : public std::enable_shared_from_this<BadgeObserver> {
  public:
    static constexpr double kPollingInterval = 2.5;

    // The timer runs on the scheduler, which must be the main thread's; results come back to the
    // main thread through its event loop.
    static std::shared_ptr<BadgeObserver> create(std::shared_ptr<BadgeReading> reader,
                                                 platform::Scheduler& scheduler,
                                                 platform::NotificationCenter& notifications);
    ~BadgeObserver();
    BadgeObserver(const BadgeObserver&) = delete;
    BadgeObserver& operator=(const BadgeObserver&) = delete;

    // From any thread. An empty list stops. The same list again restarts the timer and polls at once.
    void startObserving(const std::vector<std::string>& bundleIDs);
    void stopObserving();
    // One poll, unless one runs: then one more after it. Ignored while stopped. From any thread.
    void requestPoll();

    std::optional<BadgeValue> cachedBadge(const std::string& bundleID) const;

    // Main thread.
    const BadgeMap& badges() const { return badges_; }
    bool isObserving() const { return isObserving_; }
    const std::set<std::string>& observedBundleIds() const { return observedBundleIds_; }
    double pollingInterval = kPollingInterval;

    // The user info of the change notification: bundle identifier to {"kind", "count" or "text"}.
    static std::string kindName(const BadgeValue& value);

  private:
    BadgeObserver(std::shared_ptr<BadgeReading> reader, platform::Scheduler& scheduler,
                  platform::NotificationCenter& notifications);

    void startObservingOnMain(const std::vector<std::string>& bundleIDs);
    void stopObservingOnMain();
    void requestPollOnMain();
    void scheduleTick();
    static void performPoll(const std::weak_ptr<BadgeObserver>& weak, const std::shared_ptr<BadgeReading>& reader,
                            const std::set<std::string>& bundleIDs, std::uint64_t generation, double start);
    void finishPoll(std::uint64_t generation, BadgeMap results, std::size_t observed, double start);
    void runPendingPoll();
    // Runs the work on the main thread: now when called there, else on a later turn, while alive.
    void onMain(std::function<void(BadgeObserver&)> work);

    std::shared_ptr<BadgeReading> reader_;
    platform::Scheduler& scheduler_;
    platform::NotificationCenter& notifications_;
    std::unique_ptr<QThreadPool> pollQueue_;
    platform::Scheduler::Task timer_;
    BadgeMap badges_;
    bool isObserving_ = false;
    std::set<std::string> observedBundleIds_;
    bool isPollInFlight_ = false;
    bool pendingPoll_ = false;
    std::uint64_t pollGeneration_ = 0;
    mutable std::mutex badgeLock_;
    BadgeMap cachedBadges_;
};

}  // namespace wharfside
