/*
 * Keeps the match schedule in memory, filled first from the cache and then by repeated downloads,
 * and answers queries on it. A refresh passes from a download worker to a processing worker, which
 * parses and caches the text, and then to the main queue, where publish or reportFailure changes
 * the state and emits changed. Each refresh takes a new generation number, and later steps drop
 * their work when it is no longer the latest. Queued work reaches the store through a weak pointer
 * to self_, which the destructor clears.
 */
#include "widgets/worldcup/ScheduleStore.h"

#include <algorithm>
#include <variant>

#include "platform/Clock.h"
#include "platform/DecodeError.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "services/kit/HTTPTransport.h"
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

namespace {

// The store constructed last; its destructor clears this only if no later store has taken the
// place.
ScheduleStore* currentScheduleStore = nullptr;

// What the assistant's runtime controls see of the shared store: that it exists.
class ScheduleStorePresence final : public WidgetRuntimeObject {};

// Why a download gave no schedule file, in the words the store shows.
struct ScheduleDownloadFailure {
    // Not owned, so it must point to text that outlives the download, such as a literal.
    const char* text;
};
using ScheduleDownload = std::variant<std::string, ScheduleDownloadFailure>;

// The body of a good answer, or why there is none; nothing for a download the program ended.
std::optional<ScheduleDownload> downloadSchedule(kit::HTTPSession& session, const QUrl& url) {
    const ScheduleDownloadFailure networkError{"Network error"};
    if (!url.isValid() || !kit::isPermittedTransferURL(url)) return networkError;
    kit::HTTPRequest request;
    request.url = url;
    request.method = "GET";
    request.timeoutSeconds = ScheduleStore::kRequestSeconds;
    request.deadlineSeconds = ScheduleStore::kRequestSeconds;
    request.description = "The schedule download";
    kit::HTTPAnswer answer;
    try {
        answer = session.data(request);
    } catch (const kit::TransferError& error) {
        // No value, unlike a failure, makes the refresh end without a report.
        if (error.kind() == kit::TransferError::Kind::cancelled) return std::nullopt;
        return networkError;
    } catch (const std::exception&) {
        return networkError;
    }
    if (answer.response.statusCode != 200) return ScheduleDownloadFailure{"Schedule unavailable"};
    return ScheduleDownload(std::move(answer.body));
}

}  // namespace

// Trailing slashes are cut so that the path is not joined with a double one. Text that strict
// parsing refuses gives an invalid address, which downloadSchedule reports as a network error.
QUrl ScheduleStore::scheduleURL(std::string_view server) {
    std::string base(server);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return QUrl(QString::fromStdString(base + kSchedulePath), QUrl::StrictMode);
}

// The mapping is moved out of s_ into the normalizer, so s_ has to be initialized first and its
// mapping must not be read afterwards.
ScheduleStore::ScheduleStore(ScheduleStoreServices services)
    : s_(std::move(services)),
      normalizer_(std::make_shared<const WCNormalizer>(std::move(s_.mapping))),
      logger_("ScheduleStore"),
      self_(std::make_shared<ScheduleStore*>(this)) {
    if (!s_.cache) s_.cache = std::make_shared<const WCScheduleCache>();
    // One thread, so that parsing and cache writes of successive refreshes do not overlap.
    processing_.setMaxThreadCount(1);
    currentScheduleStore = this;
}

// Clearing self_ first turns blocks still waiting in the main queue into no-ops. The workers must
// end before the members go, because their closures hold plain pointers to the clock and the
// processing pool.
ScheduleStore::~ScheduleStore() {
    *self_ = nullptr;
    refreshTimer_.cancel();
    waitForWorkers();
    if (currentScheduleStore == this) currentScheduleStore = nullptr;
}

// Made on the heap and never deleted, as is its registration, so neither is torn down during the
// program's exit.
ScheduleStore& ScheduleStore::shared() {
    static ScheduleStore* const store = [] {
        const auto server = platform::UserDefaults::standard().string(kServerSetting);
        auto* made = new ScheduleStore(ScheduleStoreServices{
            platform::Scheduler::main(), platform::Clock::system(), kit::HTTPSession::shared(),
            scheduleURL(server && !server->empty() ? *server : std::string(kDefaultServer)),
            std::make_shared<const WCScheduleCache>(), WCTeamMapping::fromResource()});
        static auto* const registration =
            new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerShared(
                WidgetRuntimeRole::worldCupScheduleStore, std::make_shared<ScheduleStorePresence>()));
        (void)registration;
        return made;
    }();
    return *store;
}

// Null until a store exists; unlike shared, it does not make one.
ScheduleStore* ScheduleStore::current() {
    return currentScheduleStore;
}

// The cached schedule is shown at once, with the time it was fetched rather than the time of
// loading, and a download follows whether or not the cache could be read. Later calls do nothing.
void ScheduleStore::start() {
    if (didStart_) return;
    didStart_ = true;
    if (const auto record = s_.cache->load()) {
        try {
            const OFFile file = OFFile::decode(record->payload);
            matches_ = normalizer_->normalize(file.matches);
            lastUpdated_ = record->lastFetched;
            logger_.info("Loaded " + std::to_string(matches_.size()) + " matches from cache");
            emit changed();
        } catch (const DecodeError&) {
            // A cached file that no longer reads is replaced by the next good download.
        }
    }
    refresh();
    scheduleRefreshTimer();
}

// Each task fires once and arms the next before it refreshes, so the cycle goes on whatever that
// refresh brings.
void ScheduleStore::scheduleRefreshTimer() {
    refreshTimer_ = s_.scheduler.schedule(kRefreshInterval, [self = std::weak_ptr<ScheduleStore*>(self_)] {
        const auto store = self.lock();
        if (!store || !*store) return;
        (*store)->scheduleRefreshTimer();
        (*store)->refresh();
    });
}

// Raising the generation outdates an earlier refresh without stopping its transfer, which runs on
// until its result is dropped.
void ScheduleStore::refresh() {
    const std::uint64_t generation = ++*generation_;
    // Posted rather than called, so that changed is not emitted inside refresh, and posted before
    // the download starts, ahead of any outcome.
    platform::MainQueue::async([self = std::weak_ptr<ScheduleStore*>(self_)] {
        const auto store = self.lock();
        if (!store || !*store) return;
        (*store)->markLoading();
    });
    // Callable from either worker: it moves the text to the main queue, where the generation is
    // tested again.
    const auto report = [self = std::weak_ptr<ScheduleStore*>(self_), generation](std::string text) {
        platform::MainQueue::async([self, generation, text = std::move(text)] {
            if (const auto store = self.lock(); store && *store) (*store)->reportFailure(text, generation);
        });
    };
    downloads_.start([session = s_.session, url = s_.url, cache = s_.cache, normalizer = normalizer_,
                      clock = &s_.clock, latest = generation_, processing = &processing_, generation,
                      self = std::weak_ptr<ScheduleStore*>(self_), report] {
        auto outcome = session ? downloadSchedule(*session, url)
                               : std::optional<ScheduleDownload>(ScheduleDownloadFailure{"Network error"});
        if (!outcome || latest->load() != generation) return;
        if (const auto* failure = std::get_if<ScheduleDownloadFailure>(&*outcome)) {
            report(failure->text);
            return;
        }
        // Processing outlives no store: the store waits for it before its pools go.
        processing->start([body = std::get<std::string>(std::move(*outcome)), cache, normalizer, clock,
                           latest, generation, self, report] {
            // A newer refresh may have begun while this waited its turn; stopping here spares the
            // parsing and the cache write.
            if (latest->load() != generation) return;
            std::vector<WCMatch> matches;
            try {
                matches = normalizer->normalize(OFFile::decode(body).matches);
            } catch (const DecodeError&) {
                report("Schedule parse error");
                return;
            }
            // One reading of the clock serves both the cache and the display, so the next start
            // shows the same time.
            const Date fetchedAt = clock->now();
            try {
                // Saved only after the text has been decoded, so a download that does not parse
                // leaves the cached file as it was.
                cache->save(body, fetchedAt);
            } catch (const std::exception&) {
                // The schedule is good even when it could not be kept for the next start.
            }
            platform::MainQueue::async([self, matches = std::move(matches), fetchedAt, generation]() mutable {
                if (const auto store = self.lock(); store && *store)
                    (*store)->publish(std::move(matches), fetchedAt, generation);
            });
        });
    });
}

void ScheduleStore::markLoading() {
    isLoading_ = true;
    emit changed();
}

// The last generation test, for a refresh begun while this block was queued. A good file without
// matches also replaces the list.
void ScheduleStore::publish(std::vector<WCMatch> matches, Date fetchedAt, std::uint64_t generation) {
    if (generation != generation_->load()) return;
    matches_ = std::move(matches);
    lastUpdated_ = fetchedAt;
    loadError_.reset();
    isLoading_ = false;
    logger_.info("Refreshed " + std::to_string(matches_.size()) + " matches");
    emit changed();
}

void ScheduleStore::reportFailure(const std::string& text, std::uint64_t generation) {
    // A refresh replaced since reports nothing, as if it had been cancelled.
    if (generation != generation_->load()) return;
    isLoading_ = false;
    // The error is kept only when there is nothing to show; with matches in hand a failed refresh
    // goes to the log alone.
    if (matches_.empty())
        loadError_ = text;
    else
        loadError_.reset();
    // Offline or the service away: the schedule keeps what it had and tries again later.
    logger_.notice("Refresh failed: " + text);
    emit changed();
}

// Downloads first: a download may still queue processing work, which a wait in the other order
// could miss.
void ScheduleStore::waitForWorkers() {
    downloads_.waitForDone();
    processing_.waitForDone();
}

// Both ends count: a match qualifies from the very kickoff until exactly kLiveWindow seconds after
// it, unless it already has a result.
std::vector<WCMatch> ScheduleStore::liveCandidates(Date now) const {
    std::vector<WCMatch> found;
    for (const auto& match : matches_)
        if (!match.result && match.kickoffUTC <= now && now <= match.kickoffUTC.addingSeconds(kLiveWindow))
            found.push_back(match);
    return found;
}

namespace {

// No team given means every match; otherwise either side may be the team.
bool playsInWCMatch(const WCMatch& match, const std::optional<std::string>& teamISO) {
    return !teamISO || match.home.isoCode == teamISO || match.away.isoCode == teamISO;
}

}  // namespace

std::vector<WCMatch> ScheduleStore::upcomingMatches(const std::optional<std::string>& teamISO, Date after,
                                                    std::optional<std::size_t> limit) const {
    std::vector<WCMatch> found;
    for (const auto& match : matches_) {
        // Stops at the first matches found, so they are the earliest only as far as matches_ is in
        // kickoff order. A limit of 0 gives none.
        if (limit && found.size() >= *limit) break;
        if (!match.result && match.kickoffUTC > after && playsInWCMatch(match, teamISO))
            found.push_back(match);
    }
    return found;
}

std::optional<WCMatch> ScheduleStore::nextMatch(const std::optional<std::string>& teamISO, Date after) const {
    auto found = upcomingMatches(teamISO, after, 1);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<WCMatch> ScheduleStore::recentResults(const std::optional<std::string>& teamISO,
                                                  std::size_t limit) const {
    std::vector<WCMatch> found;
    for (const auto& match : matches_)
        if (match.result && playsInWCMatch(match, teamISO)) found.push_back(match);
    // Newest first; matches with the same kickoff keep their stored order. The cut to the limit
    // has to come after the sort, or it could drop the newest.
    std::stable_sort(found.begin(), found.end(),
                     [](const WCMatch& a, const WCMatch& b) { return a.kickoffUTC > b.kickoffUTC; });
    if (found.size() > limit) found.resize(limit);
    return found;
}

// Returns a copy, which stays valid when the next publish replaces the list.
std::optional<WCMatch> ScheduleStore::match(std::string_view id) const {
    const auto found =
        std::find_if(matches_.begin(), matches_.end(), [&](const WCMatch& match) { return match.id == id; });
    if (found == matches_.end()) return std::nullopt;
    return *found;
}

}  // namespace wharfside
