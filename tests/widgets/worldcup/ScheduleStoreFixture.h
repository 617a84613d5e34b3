#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../kit/KitServer.h"
#include "../../support/Spin.h"
#include "WorldCupTestSupport.h"
#include "platform/MainQueue.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/worldcup/ScheduleStore.h"

namespace wharfside::testing {

inline std::vector<std::string> idsOf(const std::vector<WCMatch>& matches) {
    std::vector<std::string> ids;
    for (const auto& match : matches) ids.push_back(match.id);
    return ids;
}

// A record of the schedule file at a whole UTC minute.
inline std::string scheduleRecord(int num, Date kickoff, const char* team1, const char* team2,
                                  bool played = false) {
    const std::string iso = kickoff.iso8601();
    char text[400];
    std::snprintf(text, sizeof text,
                  R"({"round": "Matchday", "num": %d, "date": "%s", "time": "%s UTC", "team1": "%s",
                      "team2": "%s"%s})",
                  num, iso.substr(0, 10).c_str(), iso.substr(11, 5).c_str(), team1, team2,
                  played ? R"(, "score": {"ft": [1, 0]})" : "");
    return text;
}

// A schedule file of these records.
inline std::string scheduleOf(const std::vector<std::string>& records) {
    std::string body = R"({"matches": [)";
    for (std::size_t i = 0; i < records.size(); ++i) body += (i ? ", " : "") + records[i];
    return body + "]}";
}

// A store on a manual clock and scheduler whose downloads go to the local stand-in server, with its
// cache in a folder of its own; every published state is recorded.
struct ScheduleStoreFixture {
    struct Snapshot {
        bool loading;
        std::size_t matches;
        std::optional<std::string> error;
    };

    kit::kittest::KitServer server;
    TempFolder folder;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{utc("2026-06-01T08:00:00Z")};
    std::shared_ptr<const WCScheduleCache> cache =
        std::make_shared<const WCScheduleCache>(folder / "support");
    std::unique_ptr<ScheduleStore> store;
    std::vector<Snapshot> snapshots;

    static constexpr const char* kRoute = "GET /openfootball/worldcup.json/master/2026/worldcup.json";

    ScheduleStoreFixture() { make(server.session()); }

    void make(std::shared_ptr<kit::HTTPSession> session, std::optional<QUrl> url = std::nullopt) {
        store.reset();
        snapshots.clear();
        store = std::make_unique<ScheduleStore>(ScheduleStoreServices{
            scheduler, clock, std::move(session),
            url.value_or(ScheduleStore::scheduleURL(server.url().toString().toStdString())), cache,
            WCTeamMapping::fromResource()});
        QObject::connect(store.get(), &ScheduleStore::changed, [this] {
            snapshots.push_back({store->isLoading(), store->matches().size(), store->loadError()});
        });
    }
    void serve(int status, const std::string& body, const std::string& mode = "normal", double seconds = 5) {
        server.route(kRoute, {status, body, {}, mode, std::nullopt, seconds});
    }
    // Waits for the outcome of what was asked since `mark` snapshots: loading, then settled.
    bool settle(std::size_t mark) {
        return testing::spinUntil(
            [&] {
                bool loaded = false;
                for (std::size_t i = mark; i < snapshots.size(); ++i) loaded = loaded || snapshots[i].loading;
                return loaded && !snapshots.back().loading;
            },
            30000);
    }
    bool refreshAndSettle() {
        const std::size_t mark = snapshots.size();
        store->refresh();
        return settle(mark);
    }
    // Runs what the workers queued on the main thread so far.
    static void drainMainQueue() {
        bool drained = false;
        platform::MainQueue::async([&] { drained = true; });
        testing::spinUntil([&] { return drained; });
    }
};

}  // namespace wharfside::testing
