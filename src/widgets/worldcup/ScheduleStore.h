#pragma once

#include <QObject>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "widgets/worldcup/WCMatch.h"
#include "widgets/worldcup/WCNormalizer.h"
#include "widgets/worldcup/WCScheduleCache.h"

namespace wharfside {

namespace platform {
class Clock;
}
namespace kit {
class HTTPSession;
}

// What a schedule store works with; the shared store takes the program's own.
struct ScheduleStoreServices {
    platform::Scheduler& scheduler;
    const platform::Clock& clock;
    std::shared_ptr<kit::HTTPSession> session;
    // The schedule file's address. Only https is asked, or http on a loopback host.
    QUrl url;
    std::shared_ptr<const WCScheduleCache> cache;
    WCTeamMapping mapping;
};

// The tournament schedule for every world cup view: the cached file at start, then a download now
// and every two hours, decoded and normalised off the main thread and published on it. A failed
// refresh keeps what is shown and tells why only while nothing is shown. A refresh replaces the
// one under way, whose outcome is then never published. Main thread.
class ScheduleStore final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kRefreshInterval = 7200;
    static constexpr double kRequestSeconds = 20;
    // How long after kickoff a match without a result may still be in play.
    static constexpr double kLiveWindow = 9000;
    static constexpr const char* kSchedulePath = "/openfootball/worldcup.json/master/2026/worldcup.json";
    // The setting that names the open-data server ("https://host[:port]"), for mirrors and tests.
    static constexpr const char* kServerSetting = "worldCupScheduleServer";
    static constexpr const char* kDefaultServer = "https://raw.githubusercontent.com";

    explicit ScheduleStore(ScheduleStoreServices services);
    // Waits for the work under way, whose outcome then goes nowhere.
    ~ScheduleStore() override;

    // The program's store, made at the first call and kept for the rest of the process: the
    // support folder's cache, the bundled team mapping, the server of the setting.
    static ScheduleStore& shared();
    // The store made last, while it lives; never keeps one alive.
    static ScheduleStore* current();
    // The schedule file's address on a server ("https://host[:port]").
    static QUrl scheduleURL(std::string_view server);

    const std::vector<WCMatch>& matches() const { return matches_; }
    const std::optional<Date>& lastUpdated() const { return lastUpdated_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    const QUrl& url() const { return s_.url; }
    bool didStart() const { return didStart_; }
    const WCScheduleCache& cache() const { return *s_.cache; }

    // Shows the cached schedule, refreshes and arms the two-hourly refresh; only the first call.
    void start();
    // Downloads the schedule now, in place of a download under way.
    void refresh();

    // The matches without a result that kicked off at most kLiveWindow seconds before `now`.
    std::vector<WCMatch> liveCandidates(Date now) const;
    // The matches without a result kicking off after `after`, of one team when a code is given,
    // the first `limit` of them.
    std::vector<WCMatch> upcomingMatches(const std::optional<std::string>& teamISO, Date after,
                                         std::optional<std::size_t> limit = std::nullopt) const;
    std::optional<WCMatch> nextMatch(const std::optional<std::string>& teamISO, Date after) const;
    // The played matches, of one team when a code is given, latest kickoff first.
    std::vector<WCMatch> recentResults(const std::optional<std::string>& teamISO, std::size_t limit) const;
    std::optional<WCMatch> match(std::string_view id) const;

    // Blocks until downloads and their processing are done (tests, shutdown); their outcomes are
    // then queued on the main thread.
    void waitForWorkers();

  signals:
    // After any of matches, lastUpdated, isLoading and loadError changed.
    void changed();

  private:
    void scheduleRefreshTimer();
    void markLoading();
    void publish(std::vector<WCMatch> matches, Date fetchedAt, std::uint64_t generation);
    void reportFailure(const std::string& text, std::uint64_t generation);

    ScheduleStoreServices s_;
    std::shared_ptr<const WCNormalizer> normalizer_;
    platform::Log logger_;
    std::vector<WCMatch> matches_;
    std::optional<Date> lastUpdated_;
    bool isLoading_ = false;
    std::optional<std::string> loadError_;
    bool didStart_ = false;
    platform::Scheduler::Task refreshTimer_;
    // Which refresh is the latest; workers read it to drop the outcome of one replaced since.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Outcomes reach the store through it only while the store lives.
    std::shared_ptr<ScheduleStore*> self_;
    QThreadPool downloads_;
    // Decoding, normalising and the cache write: one at a time, in order.
    QThreadPool processing_;
};

}  // namespace wharfside
