/*
 * Fetches live scores with one request and turns the answer into live states keyed by the
 * schedule's match ids. fetchLive checks the key and the address on the caller's thread; a worker
 * then sends the request, reads the JSON strictly into fixtures and pairs them with the candidates
 * by normalized team names. The generation counter and the cancellation token are shared with the
 * worker, so that a newer fetch or the destructor can silence an older one. Failures other than a
 * cancellation reach the completion as a LiveProviderError kind.
 */
#include "widgets/worldcup/LiveScoreProvider.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/UserDefaults.h"
#include "services/kit/HTTPTransport.h"

namespace wharfside {

// badResponse leaves the switch for the shared last return, which also gives a value outside the
// enumeration some text.
std::string LiveProviderError::description() const {
    switch (kind) {
        case Kind::network:
            return "Network error";
        case Kind::noAPIKey:
            return "No API-Football key";
        case Kind::invalidAPIKey:
            return "Invalid API key";
        case Kind::rateLimited:
            return "Rate limit reached";
        case Kind::badResponse:
            break;
    }
    return "Unexpected response";
}

std::optional<std::string> usableLiveScoreKey(std::optional<std::string> key) {
    if (!key || key->empty()) return std::nullopt;
    // Read as unsigned, since a plain char may be signed: the UTF-8 bytes from 0x80 up would then
    // be negative and be refused as control characters.
    for (const unsigned char c : *key)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return key;
}

// Decomposing first splits "ô" into "o" and a combining mark, so dropping the marks leaves the
// bare letter: "Côte d'Ivoire" becomes "Cote d'Ivoire", then "cote d'ivoire", then "cotedivoire".
// Letters with no decomposition, such as "ø", stay as they are. An ICU failure gives an empty key,
// which mapLiveFixtures refuses to match.
std::string liveTeamKey(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString decomposed = nfd->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
        status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString bare;
    // Steps by code point, not by UTF-16 unit, so a surrogate pair is read and kept whole.
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    }
    // The locale is fixed so that keys do not vary with the user's language; Turkish rules, for
    // one, lower "I" to a dotless letter.
    bare.toLower(icu::Locale("en_US"));
    icu::UnicodeString kept;
    for (int32_t i = 0; i < bare.length(); i = bare.moveIndex32(i, 1)) {
        const UChar32 c = bare.char32At(i);
        // The marks still met here are the spacing and enclosing ones, which belong to the
        // spelling in some scripts; the non-spacing ones went in the first loop.
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) kept.append(c);
    }
    std::string key;
    kept.toUTF8String(key);
    return key;
}

namespace {

// A fault anywhere in the live answer; the whole answer then fails.
struct LiveAnswerFault {};

// A missing key reads as an undefined value, so it fails here just like a value of the wrong type.
QJsonObject liveObject(const QJsonValue& value) {
    if (!value.isObject()) throw LiveAnswerFault{};
    return value.toObject();
}

std::int64_t liveInteger(const QJsonValue& value) {
    if (!value.isDouble()) throw LiveAnswerFault{};
    const double number = value.toDouble();
    // 2.0 passes and 2.5 does not. The bound is 2 to the power 53: beyond it a double no longer
    // holds every whole number, so the value read might not be the one sent.
    if (number != std::trunc(number) || std::abs(number) > 9.007199254740992e15) throw LiveAnswerFault{};
    return static_cast<std::int64_t>(number);
}

// Absent and null both mean "not given"; a value that is there but is no whole number still fails
// the whole answer.
std::optional<std::int64_t> liveOptionalInteger(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return liveInteger(value);
}

std::string liveText(const QJsonValue& value) {
    if (!value.isString()) throw LiveAnswerFault{};
    return value.toString().toStdString();
}

// Codes are compared exactly, case included. One outside the table, such as "FT", means not in
// play, and mapLiveFixtures leaves that fixture out without an error.
std::optional<WCLiveStatus> liveStatusOfCode(std::string_view code) {
    static constexpr std::pair<std::string_view, WCLiveStatus> table[] = {
        {"1H", WCLiveStatus::firstHalf}, {"HT", WCLiveStatus::halftime},  {"2H", WCLiveStatus::secondHalf},
        {"ET", WCLiveStatus::extra},     {"BT", WCLiveStatus::breakTime}, {"P", WCLiveStatus::penalties},
        {"LIVE", WCLiveStatus::live}};
    for (const auto& [text, status] : table)
        if (text == code) return status;
    return std::nullopt;
}

// The service's identifier of the World Cup.
constexpr std::int64_t kWorldCupLeague = 1;

// What a provider says of goals and minutes is shown as it is, within what a match can hold: a larger
// or negative number is a fault of the answer, not a score to add up.
constexpr std::int64_t kMostGoals = 999;
constexpr std::int64_t kLatestMinute = 999;

// Goals not given count as 0. A number out of range is pulled to the nearest bound: -1 gives 0 and
// 1200 gives 999, so the narrowing to int cannot overflow.
int liveGoals(std::optional<std::int64_t> goals) {
    return goals ? static_cast<int>(std::clamp<std::int64_t>(*goals, 0, kMostGoals)) : 0;
}

// Unlike goals, a minute not given stays absent, since 0 would read as a real minute.
std::optional<int> liveMinute(std::optional<std::int64_t> elapsed) {
    if (!elapsed) return std::nullopt;
    return static_cast<int>(std::clamp<std::int64_t>(*elapsed, 0, kLatestMinute));
}

}  // namespace

// All or nothing: one fixture that does not read discards the others too, as a partial list would
// look like matches that are not being played. An empty "response" array is a good answer with no
// fixtures, distinct from no value.
std::optional<std::vector<AFFixture>> decodeLiveAnswer(std::string_view body) {
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    try {
        const QJsonValue response = document.object().value("response");
        if (!response.isArray()) return std::nullopt;
        std::vector<AFFixture> fixtures;
        for (const QJsonValue& element : response.toArray()) {
            const QJsonObject fixture = liveObject(element);
            const QJsonObject info = liveObject(fixture.value("fixture"));
            // Called only for its check: a fixture without a whole-number id fails the answer,
            // though the id itself is not kept.
            liveInteger(info.value("id"));
            const QJsonObject status = liveObject(info.value("status"));
            const QJsonObject teams = liveObject(fixture.value("teams"));
            const QJsonObject goals = liveObject(fixture.value("goals"));
            fixtures.push_back(
                AFFixture{liveInteger(liveObject(fixture.value("league")).value("id")),
                          liveText(status.value("short")), liveOptionalInteger(status, "elapsed"),
                          liveText(liveObject(teams.value("home")).value("name")),
                          liveText(liveObject(teams.value("away")).value("name")),
                          liveOptionalInteger(goals, "home"), liveOptionalInteger(goals, "away")});
        }
        return fixtures;
    } catch (const LiveAnswerFault&) {
        return std::nullopt;
    }
}

WCLiveMap mapLiveFixtures(const std::vector<AFFixture>& fixtures, const std::vector<WCMatch>& candidates) {
    // Borrows its fixture from the caller's vector, which stays unchanged throughout the call.
    struct InPlay {
        const AFFixture* fixture;
        WCLiveStatus status;
        std::string home;
        std::string away;
    };
    // The fixtures are filtered and their names normalized once here, not again for each
    // candidate.
    std::vector<InPlay> inPlay;
    for (const auto& fixture : fixtures)
        if (const auto status = liveStatusOfCode(fixture.statusShort);
            status && fixture.leagueId == kWorldCupLeague)
            inPlay.push_back(
                {&fixture, *status, liveTeamKey(fixture.homeName), liveTeamKey(fixture.awayName)});
    WCLiveMap found;
    for (const auto& candidate : candidates) {
        const std::string home = liveTeamKey(candidate.home.displayName);
        const std::string away = liveTeamKey(candidate.away.displayName);
        // Two names without any letter, mark or digit would both give an empty key and so match
        // each other.
        if (home.empty() || away.empty()) continue;
        for (const auto& entry : inPlay) {
            const auto minute = liveMinute(entry.fixture->elapsed);
            if (home == entry.home && away == entry.away) {
                found.emplace(candidate.id, WCLive{entry.status, minute, liveGoals(entry.fixture->homeGoals),
                                                   liveGoals(entry.fixture->awayGoals)});
                break;
            }
            // The fixture lists the teams the other way round, so its goals are swapped: a fixture
            // "B - A" at 2:1 gives the candidate "A - B" a score of 1:2.
            if (home == entry.away && away == entry.home) {
                found.emplace(candidate.id, WCLive{entry.status, minute, liveGoals(entry.fixture->awayGoals),
                                                   liveGoals(entry.fixture->homeGoals)});
                break;
            }
        }
    }
    return found;
}

APIFootballProvider::APIFootballProvider(std::shared_ptr<kit::HTTPSession> session, std::string server,
                                         KeyLookup key)
    : session_(std::move(session)), server_(std::move(server)), key_(std::move(key)) {}

// The generation goes up before the cancel, so a worker whose transfer has already ended finds
// itself outdated. A worker past that check still runs its completion, which may therefore be
// called until the wait ends.
APIFootballProvider::~APIFootballProvider() {
    ++*generation_;
    if (task_) task_->cancel();
    workers_.waitForDone();
}

// An empty setting counts as unset.
std::string APIFootballProvider::configuredServer() {
    const auto server = platform::UserDefaults::standard().string(kServerSetting);
    return server && !server->empty() ? *server : std::string(kDefaultServer);
}

QUrl APIFootballProvider::fixturesURL(std::string_view server) {
    std::string base(server);
    while (!base.empty() && base.back() == '/') base.pop_back();
    QUrl url(QString::fromStdString(base + "/fixtures"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.query().isEmpty() || !kit::isPermittedTransferURL(url))
        return {};
    QUrlQuery query;
    query.addQueryItem("live", "all");
    url.setQuery(query);
    return url;
}

namespace {

// Runs on a worker and blocks for the whole transfer. The flag is set only when the transfer was
// cancelled; the caller must test it before using the outcome, which then merely says "network".
LiveFetchOutcome runLiveFetch(kit::HTTPSession& session, const kit::HTTPRequest& request,
                              const std::vector<WCMatch>& candidates, bool& cancelled) {
    using Kind = LiveProviderError::Kind;
    kit::HTTPAnswer answer;
    try {
        answer = session.data(request);
    } catch (const kit::TransferError& error) {
        cancelled = error.kind() == kit::TransferError::Kind::cancelled;
        return LiveProviderError{Kind::network};
    } catch (const std::exception&) {
        return LiveProviderError{Kind::network};
    }
    switch (answer.response.statusCode) {
        case 200:
            break;
        case 401:
        case 403:
            return LiveProviderError{Kind::invalidAPIKey};
        case 429:
            return LiveProviderError{Kind::rateLimited};
        default:
            return LiveProviderError{Kind::badResponse};
    }
    if (answer.body.empty()) return LiveProviderError{Kind::badResponse};
    const auto fixtures = decodeLiveAnswer(answer.body);
    if (!fixtures) return LiveProviderError{Kind::badResponse};
    return mapLiveFixtures(*fixtures, candidates);
}

}  // namespace

// Without a usable key or address the completion runs at once, on the caller's thread and before
// this returns, and a request under way is left alone. Otherwise it runs on a worker.
void APIFootballProvider::fetchLive(std::vector<WCMatch> candidates, Completion completion) {
    const auto key = usableLiveScoreKey(key_ ? key_() : std::nullopt);
    if (!key) {
        completion(LiveProviderError{LiveProviderError::Kind::noAPIKey});
        return;
    }
    const QUrl url = fixturesURL(server_);
    if (url.isEmpty()) {
        completion(LiveProviderError{LiveProviderError::Kind::badResponse});
        return;
    }
    kit::HTTPRequest request;
    request.url = url;
    request.method = "GET";
    request.headers.set("x-apisports-key", *key);
    request.headers.set("Accept", "application/json");
    request.timeoutSeconds = kRequestSeconds;
    request.deadlineSeconds = kRequestSeconds;
    request.description = "The live-score request";
    request.cancellation = std::make_shared<kit::HTTPCancellation>();
    const std::uint64_t generation = ++*generation_;
    if (task_) task_->cancel();
    // Takes the token before the request is moved into the worker's closure; this is the handle by
    // which the next fetch or the destructor stops the transfer.
    task_ = request.cancellation;
    workers_.start([session = session_, request = std::move(request), candidates = std::move(candidates),
                    completion = std::move(completion), latest = generation_, generation] {
        bool cancelled = false;
        auto outcome = session ? runLiveFetch(*session, request, candidates, cancelled)
                               : LiveFetchOutcome(LiveProviderError{LiveProviderError::Kind::network});
        // Tested after the transfer and the decoding, so a fetch replaced during either stays
        // silent.
        if (cancelled || latest->load() != generation) return;
        completion(std::move(outcome));
    });
}

}  // namespace wharfside
