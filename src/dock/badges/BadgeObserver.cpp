/*
 * Polls application badges off the main thread and publishes changes on it. A timer tick or a
 * request starts a poll on the single worker, which reads into a map of its own and hands it back
 * through the main queue to finishPoll. Polling state belongs to the main thread; only
 * cachedBadges_ is shared with other threads, under badgeLock_. A generation number ties each
 * result to the request that started it, so results overtaken by a stop or restart are dropped.
 */
#include "dock/badges/BadgeObserver.h"

#include <QThreadPool>
#include <fmt/format.h>

#include "model/PerformanceDiagnostics.h"
#include "model/DockNotifications.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Notification.h"

namespace wharfside {

namespace {

const platform::Log& observerLog() {
    static const platform::Log log("BadgeObserver");
    return log;
}

// Seconds on a clock that only moves forwards, for the performance timings.
double uptime() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count()) /
           1e6;
}

nlohmann::json badgesInfo(const BadgeMap& badges) {
    auto info = nlohmann::json::object();
    for (const auto& [id, value] : badges) {
        nlohmann::json entry{{"kind", BadgeObserver::kindName(value)}};
        // A dot carries its kind alone; count and text are written only for the kind they belong
        // to.
        if (value.kind == BadgeValue::Kind::count) entry["count"] = value.count;
        if (value.kind == BadgeValue::Kind::text) entry["text"] = value.text;
        info[id] = std::move(entry);
    }
    return info;
}

}  // namespace

std::shared_ptr<BadgeObserver> BadgeObserver::create(std::shared_ptr<BadgeReading> reader,
                                                     platform::Scheduler& scheduler,
                                                     platform::NotificationCenter& notifications) {
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr because weak_from_this is used for every callback.
    return std::shared_ptr<BadgeObserver>(new BadgeObserver(std::move(reader), scheduler, notifications));
}

BadgeObserver::BadgeObserver(std::shared_ptr<BadgeReading> reader, platform::Scheduler& scheduler,
                             platform::NotificationCenter& notifications)
    : reader_(std::move(reader)),
      scheduler_(scheduler),
      notifications_(notifications),
      pollQueue_(std::make_unique<QThreadPool>()) {
    // One worker: polls run one after another.
    pollQueue_->setMaxThreadCount(1);
}

BadgeObserver::~BadgeObserver() {
    timer_.cancel();
    // A poll still reading finds the observer gone and posts nothing.
    pollQueue_->waitForDone();
}

std::string BadgeObserver::kindName(const BadgeValue& value) {
    switch (value.kind) {
        case BadgeValue::Kind::count:
            return "count";
        case BadgeValue::Kind::dot:
            return "dot";
        case BadgeValue::Kind::text:
            return "text";
    }
    return "dot";
}

void BadgeObserver::onMain(std::function<void(BadgeObserver&)> work) {
    if (platform::MainQueue::isMainThread()) {
        work(*this);
        return;
    }
    // The queued work holds only a weak pointer, so it neither prolongs the observer's life nor
    // runs after its end.
    platform::MainQueue::async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void BadgeObserver::startObserving(const std::vector<std::string>& bundleIDs) {
    // The list is captured by value because the work may run after the caller's vector is gone.
    onMain([bundleIDs](BadgeObserver& self) { self.startObservingOnMain(bundleIDs); });
}

void BadgeObserver::stopObserving() {
    onMain([](BadgeObserver& self) { self.stopObservingOnMain(); });
}

void BadgeObserver::requestPoll() {
    onMain([](BadgeObserver& self) { self.requestPollOnMain(); });
}

std::optional<BadgeValue> BadgeObserver::cachedBadge(const std::string& bundleID) const {
    std::lock_guard guard(badgeLock_);
    const auto found = cachedBadges_.find(bundleID);
    if (found == cachedBadges_.end()) return std::nullopt;
    return found->second;
}

void BadgeObserver::scheduleTick() {
    // Each tick arms the next one, so a changed pollingInterval takes effect when the next tick is
    // scheduled.
    timer_ = scheduler_.schedule(pollingInterval, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->scheduleTick();
        self->requestPollOnMain();
    });
}

void BadgeObserver::startObservingOnMain(const std::vector<std::string>& bundleIDs) {
    // The set drops repeated identifiers: "a", "a", "b" gives two observed applications.
    observedBundleIds_ = std::set<std::string>(bundleIDs.begin(), bundleIDs.end());
    if (observedBundleIds_.empty()) {
        stopObservingOnMain();
        return;
    }
    timer_.cancel();
    scheduleTick();
    isObserving_ = true;
    pendingPoll_ = false;
    // Clearing the flag lets the request below start a poll even if an earlier one is still
    // running. If that one has generation 4, the new one gets 5, and the result of 4 is discarded
    // on arrival. isObserving_ must already be true, or the request would be ignored.
    isPollInFlight_ = false;
    PerformanceDiagnostics::logBadgeFlow("BadgeObserver.startObservingOnMain",
                                         {{"bundleIds", std::to_string(observedBundleIds_.size())}});
    requestPollOnMain();
    PerformanceDiagnostics::logBadgeObservationStart(observedBundleIds_.size(), pollingInterval);
    observerLog().info(fmt::format("Started observing {} apps", observedBundleIds_.size()));
}

void BadgeObserver::stopObservingOnMain() {
    timer_.cancel();
    timer_ = {};
    isObserving_ = false;
    pendingPoll_ = false;
    isPollInFlight_ = false;
    // The result of a poll still running is dropped when it arrives.
    pollGeneration_ += 1;
    PerformanceDiagnostics::logBadgeFlow("BadgeObserver.stopObservingOnMain");
    PerformanceDiagnostics::logEvent("observation.stop", "Badges", {});
    observerLog().info("Stopped observing");
}

void BadgeObserver::requestPollOnMain() {
    if (observedBundleIds_.empty() || !isObserving_) return;
    if (isPollInFlight_) {
        // Three requests during one poll set the same flag three times and so lead to one further
        // poll.
        pendingPoll_ = true;
        PerformanceDiagnostics::logBadgePollCoalesced(observedBundleIds_.size());
        return;
    }
    isPollInFlight_ = true;
    pendingPoll_ = false;
    const std::uint64_t generation = ++pollGeneration_;
    const double start = PerformanceDiagnostics::isEnabled() ? uptime() : 0;
    PerformanceDiagnostics::logBadgePollRequest(observedBundleIds_.size());
    // The worker gets copies of the identifiers and the reader pointer, so it never touches
    // members that the main thread may change meanwhile.
    pollQueue_->start([weak = weak_from_this(), reader = reader_, ids = observedBundleIds_, generation, start] {
        performPoll(weak, reader, ids, generation, start);
    });
}

void BadgeObserver::performPoll(const std::weak_ptr<BadgeObserver>& weak, const std::shared_ptr<BadgeReading>& reader,
                                const std::set<std::string>& bundleIDs, std::uint64_t generation, double start) {
    // Only expiry is tested, without locking: a strong reference held here could become the last
    // one, and the destructor would then wait on the worker for that same worker to finish.
    if (weak.expired()) return;
    const bool timed = PerformanceDiagnostics::isEnabled();
    const double t0 = timed ? uptime() : 0;
    const BadgeMap batch = reader->allBadges();
    BadgeMap results;
    std::size_t fallbackReads = 0;
    for (const auto& id : bundleIDs) {
        // The batch answers first, and only identifiers it lacks cost a read of their own: with
        // three observed and two in the batch, fallbackReads is 1. An application with no badge
        // either way is left out of the results, which is how a vanished badge shows up as a
        // change.
        if (const auto found = batch.find(id); found != batch.end()) {
            results.emplace(id, found->second);
            continue;
        }
        fallbackReads += 1;
        if (auto value = reader->badge(id)) results.emplace(id, std::move(*value));
    }
    if (timed)
        PerformanceDiagnostics::recordDuration("poll.read", "Badges", 10, uptime() - t0,
                                               [&bundleIDs, &batch, fallbackReads, &results] {
                                                   return fmt::format(
                                                       "bundleIds={} batchBadges={} fallbackReads={} results={}",
                                                       bundleIDs.size(), batch.size(), fallbackReads,
                                                       results.size());
                                               });
    platform::MainQueue::async(
        [weak, generation, results = std::move(results), observed = bundleIDs.size(), start]() mutable {
            if (auto self = weak.lock()) self->finishPoll(generation, std::move(results), observed, start);
        });
}

void BadgeObserver::finishPoll(std::uint64_t generation, BadgeMap results, std::size_t observed, double start) {
    if (generation == pollGeneration_) {
        // An unchanged map posts nothing; this includes a first poll that finds no badges, since
        // badges_ starts empty.
        const bool changed = results != badges_;
        if (changed) {
            badges_ = results;
            {
                // The lock is released before the notification is posted. A receiver that calls
                // cachedBadge at once would otherwise block on this non-recursive mutex; as it is,
                // it reads the new values.
                std::lock_guard guard(badgeLock_);
                cachedBadges_ = badges_;
            }
            notifications_.post(DockNotifications::badgeCountsDidChange, nullptr, {{"badges", badgesInfo(results)}});
        }
        if (PerformanceDiagnostics::isEnabled())
            PerformanceDiagnostics::logBadgePollCycle(observed, results.size(), changed, uptime() - start);
    }
    runPendingPoll();
}

void BadgeObserver::runPendingPoll() {
    // The flag has to fall before the follow-up request, which would otherwise see a poll in
    // flight and merely mark itself pending again.
    isPollInFlight_ = false;
    if (pendingPoll_ && isObserving_) {
        pendingPoll_ = false;
        requestPollOnMain();
    }
}

}  // namespace wharfside
