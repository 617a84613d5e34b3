#pragma once

#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "widgets/worldcup/WCMatch.h"

namespace wharfside {

namespace kit {
class HTTPSession;
class HTTPCancellation;
}  // namespace kit

// Live states by match id.
using WCLiveMap = std::map<std::string, WCLive>;

// Why a live fetch gave nothing, in the words the cells show.
struct LiveProviderError {
    enum class Kind { network, noAPIKey, invalidAPIKey, rateLimited, badResponse };
    Kind kind;
    std::string description() const;
    friend bool operator==(const LiveProviderError&, const LiveProviderError&) = default;
};

using LiveFetchOutcome = std::variant<WCLiveMap, LiveProviderError>;

// A source of live scores: one request per fetch, the outcome handed to the completion once (on any
// thread), or never for a fetch replaced by the next.
class LiveScoreProvider {
  public:
    using Completion = std::function<void(LiveFetchOutcome)>;
    virtual ~LiveScoreProvider() = default;
    // Main thread.
    virtual void fetchLive(std::vector<WCMatch> candidates, Completion completion) = 0;
};

// A key as the lookup gave it, when it may be sent: not empty and free of control characters (a line
// break inside it would add header lines of its own).
std::optional<std::string> usableLiveScoreKey(std::optional<std::string> key);

// The name by which a schedule team and a live fixture's team meet: accents dropped, lower case,
// only letters, marks and digits kept. "Côte d'Ivoire" and "cote-divoire" give "cotedivoire".
std::string liveTeamKey(std::string_view name);

// One fixture of the live answer, as far as the matching needs it.
struct AFFixture {
    std::int64_t leagueId;
    std::string statusShort;
    std::optional<std::int64_t> elapsed;
    std::string homeName;
    std::string awayName;
    std::optional<std::int64_t> homeGoals;
    std::optional<std::int64_t> awayGoals;
};

// The answer's fixtures; none when anything in it does not read as the wire format.
std::optional<std::vector<AFFixture>> decodeLiveAnswer(std::string_view body);
// The live state of each candidate that an in-play World Cup fixture names, in either orientation
// (the score then turned to the schedule's sides); the first such fixture wins.
WCLiveMap mapLiveFixtures(const std::vector<AFFixture>& fixtures, const std::vector<WCMatch>& candidates);

// The API-Football service: GET "/fixtures?live=all" with the key, on a worker thread. A fetch
// cancels the one before it, which then never completes.
class APIFootballProvider final : public LiveScoreProvider {
  public:
    static constexpr double kRequestSeconds = 15;
    // The setting naming the service ("https://host[:port]"; http only on a loopback host).
    static constexpr const char* kServerSetting = "worldCupLiveScoreServer";
    static constexpr const char* kDefaultServer = "https://v3.football.api-sports.io";

    using KeyLookup = std::function<std::optional<std::string>()>;
    APIFootballProvider(std::shared_ptr<kit::HTTPSession> session, std::string server, KeyLookup key);
    // Ends the request under way; waits for its worker.
    ~APIFootballProvider() override;

    // The service's address from the setting, else the default.
    static std::string configuredServer();
    // The fixtures address on a server; an empty address when none can be formed or sent to.
    static QUrl fixturesURL(std::string_view server);

    void fetchLive(std::vector<WCMatch> candidates, Completion completion) override;

  private:
    std::shared_ptr<kit::HTTPSession> session_;
    std::string server_;
    KeyLookup key_;
    std::shared_ptr<kit::HTTPCancellation> task_;
    // Which fetch is the latest; a replaced one reports nothing even when its transfer had ended.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    QThreadPool workers_;
};

}  // namespace wharfside
