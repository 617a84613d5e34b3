/*
 * Turns the sessions of one widget's period into a text and a symbol, from the cache where it
 * suffices and from requests where it does not. A timer tick, a settings announcement or a changed
 * configuration leads to a read of the key, then to a plan that compares cache and period, then
 * either to the cached total or to a worker thread that fetches the gaps. Answers come back as
 * closures that hold a weak pointer to self_, so they find nothing once the source is gone. Two
 * numbers tell a current answer from a replaced one: that of the key read and generation_, which
 * cancelFetch raises.
 */
#include "widgets/stripe/StripeDataSource.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "model/AppSettings.h"
#include "platform/AsciiCase.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Notification.h"
#include "widgets/core/KeychainService.h"
#include "widgets/stripe/StripeCalendar.h"
#include "widgets/stripe/StripeCurrency.h"

namespace wharfside {

namespace {

void dataSourceLine(const std::string& text) {
    platform::writeConsoleLine("[StripeDataSource] " + text);
}

// The finite check comes first because std::max would hand a NaN straight through. So 5 gives 30,
// 600 stays 600, and NaN or infinity gives 30.
double stripeTimerInterval(double seconds) {
    return std::isfinite(seconds) ? std::max(seconds, StripeDataSource::kMinimumInterval)
                                  : StripeDataSource::kMinimumInterval;
}

}  // namespace

// currentGapIndex counts from zero and is shown from one: index 1 of 2 gaps reads "(gap 2/2)". A
// single gap needs no counter.
std::string StripeDataSource::FetchProgress::statusText() const {
    if (totalGaps == 1) return "Fetching " + dateRangeName + "...";
    return "Fetching " + dateRangeName + " (gap " + std::to_string(currentGapIndex + 1) + "/" +
           std::to_string(totalGaps) + ")...";
}

// cacheService_ and optimizer_ are built from s_, since `services` has been moved from by then.
// This works because s_ is declared before both in the class, and members are initialised in that
// order.
StripeDataSource::StripeDataSource(const Uuid& widgetId, StripeConfiguration configuration,
                                   StripeDataSourceServices services)
    : widgetId_(widgetId),
      configuration_(configuration),
      s_(std::move(services)),
      cacheService_(widgetId, s_.cacheFolder, s_.clock),
      optimizer_(s_.clock),
      self_(std::make_shared<StripeDataSource*>(this)) {
    // A key behind a locked keyring, or one that does not answer, is read all the same: the reading
    // says which, never "Connect Stripe".
    configuration_.hasAPIKey = s_.settings.mayHaveStripeAPIKey();
    s_.settings.refreshStripeAPIKeyState();
    observeIntegrationStatus();
    // This tests the flag the caller passed in, not the member set above. Without it the
    // placeholder text stays until a fetch brings something else.
    if (!configuration.hasAPIKey) return;
    currentText_ = "Loading...";
    std::optional<StripeCache> cache;
    try {
        cache = cacheService_.load();
    } catch (const std::exception&) {
        cache.reset();
    }
    // With no readable cache, or with no cached session in the period, "Loading..." stays on
    // screen rather than a total of zero that no fetch has confirmed.
    if (!cache || cache->sessions.empty()) return;
    const StripeDateBounds bounds = configuration_.bounds(s_.clock.now());
    const auto kept = inBounds(cache->sessions, bounds.start, bounds.end);
    if (!kept.empty()) showSessions(kept);
}

// The order matters. Clearing *self_ first turns closures still waiting in the main queue into
// no-ops, and cancelling the transfer before the joins keeps the wait short. The joins cannot be
// left out: destroying a std::thread that is still joinable ends the program.
StripeDataSource::~StripeDataSource() {
    *self_ = nullptr;
    timer_.cancel();
    if (cancellation_) cancellation_->cancel();
    for (auto& worker : workers_)
        if (worker.thread.joinable()) worker.thread.join();
}

std::string StripeDataSource::legacyKeyAccount(const Uuid& widgetId) {
    return "stripe_api_key_" + widgetId.toString();
}

void StripeDataSource::observeIntegrationStatus() {
    const auto token = s_.notifications.addObserver(
        AppSettings::kStripeIntegrationStatusDidChange,
        [self = std::weak_ptr<StripeDataSource*>(self_)](const platform::Notification& note) {
            const auto source = self.lock();
            if (!source || !*source) return;
            StripeDataSource& s = **source;
            const auto& info = note.userInfo();
            // A boolean in the announcement goes before the stored state, and either is overruled
            // when the settings say a key may exist. So "hasKey" false with a keyring that cannot
            // be read just now still counts as having a key, and the fetch then reports the real
            // reason.
            const bool hasKey = (info.is_object() && info.contains("hasKey") && info["hasKey"].is_boolean()
                                     ? info["hasKey"].get<bool>()
                                     : s.s_.settings.hasStripeAPIKey()) ||
                                s.s_.settings.mayHaveStripeAPIKey();
            s.configuration_.hasAPIKey = hasKey;
            // The fetch that moved a key is under way already.
            if (s.readingKey_) return;
            if (hasKey)
                s.fetchCheckoutSessions(true);
            else
                s.showError(StripeFetchError(StripeFetchError::Kind::noAPIKey));
        });
    integrationObserver_ = platform::ObserverRegistration(s_.notifications, token);
}

// Static and without access to the object, so it can run on the keyring's side while the source
// changes or goes away. The program's own account is asked first, the widget's older one only if
// the first holds nothing.
StripeDataSource::KeyRead StripeDataSource::readAPIKey(const KeychainService& keychain,
                                                       const Uuid& widgetId) {
    using State = KeyRead::State;
    State failure = State::none;
    // None when the read failed; why it failed is kept in `failure`.
    const auto read = [&](const std::string& account) -> std::optional<std::optional<std::string>> {
        try {
            return keychain.loadString(account);
        } catch (const KeychainError& error) {
            if (error.cause() == KeychainError::Cause::locked) failure = State::locked;
            if (error.cause() == KeychainError::Cause::unavailable) failure = State::unavailable;
            return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto global = read(AppSettings::kStripeKeychainAccount);
    // A failed read ends the search here. Going on could return an older key in place of a newer
    // one that merely could not be read.
    if (!global) return {failure, {}, false};
    // An empty string counts as no key, here and for the older account.
    if (*global && !(*global)->empty()) return {State::key, **global, false};
    const std::string legacyAccount = legacyKeyAccount(widgetId);
    const auto legacy = read(legacyAccount);
    if (!legacy || !*legacy || (*legacy)->empty()) return {failure, {}, false};
    // The older account goes only once the key is safe under the program's own.
    bool moved = false;
    try {
        keychain.save(**legacy, AppSettings::kStripeKeychainAccount);
        moved = true;
    } catch (const std::exception&) {
        moved = false;
    }
    // A failed save leaves the older account alone and `moved` false: the key is still returned
    // and the next read tries the move again. A failed delete leaves `moved` true, since the key
    // is already stored under the program's account.
    if (moved) {
        try {
            keychain.delete_(legacyAccount);
        } catch (const std::exception&) {
            // Left for the next fetch; the key is read from the program's account from now on.
        }
    }
    return {State::key, **legacy, moved};
}

// readingKey_ is up while the settings are marked, so that an announcement they make in between
// does not start another fetch through the observer. Leaving this method also lowers the flag that
// fetchCheckoutSessions raised before the read.
std::optional<std::string> StripeDataSource::takeKeyRead(KeyRead read) {
    readingKey_ = true;
    // Lowers the flag on every way out, an exception from the settings included. Left up, it would
    // make the observer ignore all later announcements.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{readingKey_};
    switch (read.state) {
        case KeyRead::State::key:
            // Only a move marks the key as stored now; an ordinary read leaves the stored date as
            // it was.
            if (read.moved) s_.settings.markStripeAPIKeyStored(s_.clock.now());
            configuration_.hasAPIKey = true;
            return std::move(read.key);
        case KeyRead::State::none:
            s_.settings.markStripeAPIKeyRemoved();
            return std::nullopt;
        case KeyRead::State::locked:
        case KeyRead::State::unavailable:
            // The key may well be there: nothing is marked removed, and the stored date stays.
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> StripeDataSource::loadAPIKey() {
    return takeKeyRead(readAPIKey(s_.keychain, widgetId_));
}

// The comparison uses the clamped value: a second call with 10 finds interval_ at 30 and clamps to
// 30 too, so it returns. Comparing the raw 10 would restart the timer and fetch at each call.
void StripeDataSource::startTimer(double interval) {
    // Running at that interval already: another view of the widget came on screen, nothing is new.
    if (timer_.isPending() && interval_ == stripeTimerInterval(interval)) return;
    timer_.cancel();
    timer_ = {};
    interval_ = stripeTimerInterval(interval);
    fetchCheckoutSessions(false);
    scheduleTick();
}

// Schedules one tick. The tick schedules its successor before it fetches, so the rhythm does not
// depend on how the fetch goes and the timer counts as running throughout.
void StripeDataSource::scheduleTick() {
    timer_ = s_.scheduler.schedule(interval_, [self = std::weak_ptr<StripeDataSource*>(self_)] {
        const auto source = self.lock();
        if (!source || !*source) return;
        (*source)->scheduleTick();
        (*source)->fetchCheckoutSessions(false);
    });
}

void StripeDataSource::stopTimer() {
    timer_.cancel();
    timer_ = {};
    cancelFetch();
}

void StripeDataSource::cancelFetch() {
    // A key still being read starts nothing when it arrives.
    if (keyRead_) {
        // The keyring may still answer. Its closure then finds keyRead_ empty, or holding a later
        // number, and drops the key. readingKey_ has to be lowered here because takeKeyRead will
        // not run for this read.
        keyRead_.reset();
        readingKey_ = false;
    }
    // Cancelling stops the transfer but not an outcome, progress notice or error already waiting
    // in the main queue. Those carry the old generation and are dropped when they compare it with
    // this one.
    ++generation_;
    if (cancellation_) cancellation_->cancel();
    cancellation_.reset();
}

void StripeDataSource::update(const StripeConfiguration& configuration) {
    const StripeConfiguration previous = configuration_;
    configuration_ = configuration;
    // The key flag comes from the settings, whatever the passed configuration says.
    configuration_.hasAPIKey = s_.settings.mayHaveStripeAPIKey();
    // This branch also covers a period or volume changed in the same call, since startTimer
    // fetches with the new configuration. It starts the timer even if none was running.
    if (configuration_.refreshInterval != previous.refreshInterval) {
        // Stopping first is needed where both intervals clamp alike. From 10 to 20 seconds
        // interval_ is 30 both times, and startTimer would return without a fetch if the timer
        // were still pending.
        stopTimer();
        startTimer(configuration_.refreshInterval);
    } else if (configuration_.dateRange != previous.dateRange ||
               configuration_.volumeType != previous.volumeType ||
               configuration_.hasAPIKey != previous.hasAPIKey) {
        fetchCheckoutSessions(true);
    }
}

// Both ends belong to the period. The order of the sessions is kept, which matters to
// showSessions: it takes the currency from the first one.
std::vector<CachedSession> StripeDataSource::inBounds(const std::vector<CachedSession>& sessions, Date start,
                                                      Date end) const {
    std::vector<CachedSession> kept;
    for (const auto& session : sessions)
        if (session.created >= start && session.created <= end) kept.push_back(session);
    return kept;
}

void StripeDataSource::fetchCheckoutSessions(bool forceRefresh) {
    if (keyRead_) {
        // Once forced, the waiting fetch stays forced: an unforced request, then a forced one,
        // then another unforced one end in a single forced fetch.
        keyRead_->forceRefresh = keyRead_->forceRefresh || forceRefresh;
        return;
    }
    const std::uint64_t number = ++keyReads_;
    keyRead_ = PendingKeyRead{forceRefresh, number};
    // Announcements of the key's state while it is read are this fetch's own business.
    readingKey_ = true;
    // The first closure runs off the main thread and so takes only a copy of the widget's id. The
    // second one may touch the source, after checking that it lives and still waits for this read.
    s_.keychain.perform<KeyRead>(
        [widget = widgetId_](const KeychainService& keychain) { return readAPIKey(keychain, widget); },
        [self = std::weak_ptr<StripeDataSource*>(self_), number](KeyRead read) {
            const auto source = self.lock();
            // Without the number, a late answer could pass for a newer one: read 1 is cancelled,
            // read 2 starts, and the answer of read 1 would find keyRead_ filled.
            if (!source || !*source || !(*source)->keyRead_ || (*source)->keyRead_->number != number) return;
            StripeDataSource& s = **source;
            // Taken only now, as later requests may have raised it during the read. keyRead_ is
            // emptied before the fetch goes on, so that cancelFetch inside fetchPeriods sees no
            // read pending and new requests start their own.
            const bool force = s.keyRead_->forceRefresh;
            s.keyRead_.reset();
            const KeyRead::State state = read.state;
            auto key = s.takeKeyRead(std::move(read));
            if (key)
                s.fetchWithKey(std::move(*key), force);
            else if (state == KeyRead::State::locked)
                s.showError(StripeFetchError(StripeFetchError::Kind::keyringLocked));
            else if (state == KeyRead::State::unavailable)
                s.showError(StripeFetchError(StripeFetchError::Kind::keyringUnavailable));
            else
                s.showError(StripeFetchError(StripeFetchError::Kind::noAPIKey));
        });
}

// Chooses between cache and requests. Gaps in the plan are fetched either way. Without gaps, an
// unforced call shows the cache, while a forced one asks for what came after the newest cached
// session. A forced call without a cache fetches the whole period.
void StripeDataSource::fetchWithKey(std::string apiKey, bool forceRefresh) {
    setLoading(true);
    const StripeDateBounds bounds = configuration_.bounds(s_.clock.now());
    std::optional<StripeCache> cache;
    try {
        cache = cacheService_.load();
    } catch (const std::exception&) {
        cache.reset();
    }
    // Hashed before the key is moved into the fetch. The hash is stored with the cache, where the
    // plan compares it with the key in use.
    std::string keyHash = StripeDataOptimizer::hashAPIKey(apiKey);
    const FetchStrategy plan = optimizer_.calculateFetchStrategy(cache, bounds.start, bounds.end, keyHash);
    // Fetched sessions join the cached ones only where the two make one span of the same account.
    const bool gapOutside = plan.gaps.size() == 1 && cache &&
                            (plan.gaps[0].end < cache->metadata.dateRange.earliest ||
                             plan.gaps[0].start > cache->metadata.dateRange.latest);
    // A cache's range runs from its oldest to its newest session, so joining separate spans would
    // claim days nobody fetched. With days 10 to 20 cached, a gap of days 1 to 5 is not merged, as
    // days 6 to 9 would look covered; a gap of days 20 to 25 touches the cache and is merged.
    const bool merge = cache && plan.useCache && !gapOutside;
    if (!forceRefresh) {
        if (!plan.gaps.empty()) {
            fetchPeriods(plan.gaps, std::move(apiKey), std::move(keyHash), std::move(cache), merge);
            return;
        }
        if (cache)
            dataSourceLine("Filtered to " +
                           std::to_string(inBounds(cache->sessions, bounds.start, bounds.end).size()) +
                           " sessions for date range " + utcConsoleText(bounds.start) + " to " +
                           utcConsoleText(bounds.end));
        showCache(cache, bounds.start, bounds.end);
        return;
    }
    if (!cache) {
        fetchPeriods({{bounds.start, bounds.end}}, std::move(apiKey), std::move(keyHash), std::nullopt,
                     false);
        return;
    }
    if (!plan.gaps.empty()) {
        fetchPeriods(plan.gaps, std::move(apiKey), std::move(keyHash), std::move(cache), merge);
        return;
    }
    // With a period from the 1st, a newest cached session on the 10th at 09:00 and an end at
    // 09:05, only those five minutes are requested. The maximum keeps the start inside the period
    // when the cache ends before it.
    const Date forcedStart = std::max(bounds.start, cache->metadata.dateRange.latest);
    if (bounds.end > forcedStart) {
        fetchPeriods({{forcedStart, bounds.end}}, std::move(apiKey), std::move(keyHash), std::move(cache),
                     true);
        return;
    }
    dataSourceLine("Forced range is empty (latest >= end), no fetch needed");
    showCache(cache, bounds.start, bounds.end);
}

void StripeDataSource::showCache(const std::optional<StripeCache>& cache, Date start, Date end) {
    showSessions(cache ? inBounds(cache->sessions, start, end) : std::vector<CachedSession>{});
    setLoading(false);
    // showSessions has already announced its change with the old progress in place, so clearing
    // the progress needs a signal of its own.
    if (fetchProgress_) {
        fetchProgress_.reset();
        emit stateChanged();
    }
}

void StripeDataSource::fetchPeriods(std::vector<FetchStrategy::DateRange> periods, std::string apiKey,
                                    std::string keyHash, std::optional<StripeCache> cache,
                                    bool mergeWithCache) {
    // A newer fetch that sends requests ends the older one.
    cancelFetch();
    forgetFinishedWorkers();
    // Read after cancelFetch, which raises the number. Taken earlier, it would make this fetch's
    // own outcome look outdated.
    const std::uint64_t generation = generation_;
    cancellation_ = std::make_shared<kit::HTTPCancellation>();
    const auto total = static_cast<std::int64_t>(periods.size());
    const std::string name(toRaw(configuration_.dateRange));
    fetchProgress_ = FetchProgress{total, 0, 0, total, name};
    emit stateChanged();

    const auto self = std::weak_ptr<StripeDataSource*>(self_);
    // The job owns all the worker needs, so the thread reads no member of the source. The base
    // address is asked for here, before the thread starts.
    StripeFetchJob job{s_.session,        s_.baseURL ? s_.baseURL() : std::string(kDefaultStripeAPIBaseURL),
                       std::move(apiKey), std::move(periods),
                       cancellation_,     {}};
    // Called on the worker's thread, so it only passes copies on to the main queue. Index 1 of 3
    // means one period is complete and the second under way, shown as "gap 2/3".
    job.periodStarted = [self, generation, total, name](std::size_t index) {
        platform::MainQueue::async([self, generation, total, name, index] {
            const auto source = self.lock();
            if (!source || !*source || (*source)->generation_ != generation) return;
            const auto next = static_cast<std::int64_t>(index);
            (*source)->fetchProgress_ = FetchProgress{total, next, next, total, name};
            emit(*source)->stateChanged();
        });
    };
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(
        {std::thread([job = std::move(job), self, generation, done, cache = std::move(cache), mergeWithCache,
                      keyHash = std::move(keyHash)]() mutable {
             auto outcome = runStripeFetch(job);
             // Assigning zeros of the same length writes over the characters, where clear() would
             // only shorten the string. An outcome is passed on only if there is one: a cancelled
             // fetch posts nothing.
             job.apiKey.assign(job.apiKey.size(), '\0');
             if (outcome)
                 platform::MainQueue::async([self, generation, outcome = std::move(*outcome),
                                             cache = std::move(cache), mergeWithCache, keyHash] {
                     const auto source = self.lock();
                     if (source && *source)
                         (*source)->finishFetch(outcome, generation, cache, mergeWithCache, keyHash);
                 });
             // Set as the last step, so whoever sees it true can join the thread with hardly any
             // wait.
             done->store(true);
         }),
         done});
}

// Joins only threads that have set their flag, so the main thread is not held up by a request
// still running. A cancelled worker that has not ended stays in the list until a later fetch or
// the destructor.
void StripeDataSource::forgetFinishedWorkers() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load()) return false;
        worker.thread.join();
        return true;
    });
}

void StripeDataSource::finishFetch(const StripeFetchOutcome& outcome, std::uint64_t generation,
                                   const std::optional<StripeCache>& cache, bool mergeWithCache,
                                   const std::string& keyHash) {
    // A replaced fetch leaves at once without touching the loading flag, progress or cancellation,
    // which belong to the newer one.
    if (generation != generation_) return;
    cancellation_.reset();
    fetchProgress_.reset();
    setLoading(false);
    if (const auto* failure = std::get_if<StripeFetchError>(&outcome)) {
        showError(*failure);
        return;
    }
    const auto& gathered = std::get<std::vector<CachedSession>>(outcome);
    std::vector<CachedSession> merged =
        cache && mergeWithCache ? optimizer_.merge(cache->sessions, gathered) : gathered;
    // Everything gathered is saved, including cached sessions outside the shown period, so that a
    // change of period can use them. The bounds are worked out again below, since time has passed
    // since the fetch began.
    saveCache(merged, keyHash);
    const StripeDateBounds bounds = configuration_.bounds(s_.clock.now());
    const auto kept = inBounds(merged, bounds.start, bounds.end);
    dataSourceLine("Processing " + std::to_string(kept.size()) +
                   " sessions for current date range: " + std::string(toRaw(configuration_.dateRange)));
    showSessions(kept);
}

void StripeDataSource::saveCache(std::vector<CachedSession> sessions, const std::string& keyHash) {
    // No sessions means no range to record, as front() and back() below need at least one. The
    // cache file stays as it is.
    if (sessions.empty()) return;
    // Newest first, so back() is the oldest session and front() the newest when the range is set.
    // This sorts the method's own copy; the caller's list keeps its order.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const CachedSession& a, const CachedSession& b) { return a.created > b.created; });
    StripeCache cache;
    cache.metadata.version = CacheMetadata::kVersion;
    cache.metadata.lastUpdated = s_.clock.now();
    cache.metadata.totalSessions = static_cast<std::int64_t>(sessions.size());
    cache.metadata.dateRange = {sessions.back().created, sessions.front().created};
    cache.metadata.apiKeyHash = keyHash;
    // The count and the range are taken before this move empties the list, and the index is built
    // after it, from the sessions in their final place.
    cache.sessions = std::move(sessions);
    cache.index.rebuild(cache.sessions);
    cacheService_.prune(cache, kCacheDays);
    try {
        cacheService_.save(cache);
    } catch (const std::exception&) {
        // A failed save costs only the cache: no update is announced, and finishFetch goes on to
        // show the total from its own list.
        return;
    }
    dataSourceLine("Cache saved: " + std::to_string(cache.metadata.totalSessions) +
                   " sessions (metadata updated after pruning)");
    s_.notifications.post(
        kCacheDidUpdate, nullptr,
        Json{{"widgetId", widgetId_.toString()}, {"sessionCount", cache.metadata.totalSessions}});
}

// `currency` must be in upper case: the session's code is converted, this one is not, so "usd"
// would match nothing.
double StripeDataSource::totalAmount(const std::vector<CachedSession>& sessions, StripeVolumeType volumeType,
                                     const std::string& currency) {
    std::int64_t minor = 0;
    for (const auto& session : sessions) {
        if (session.status != "complete" || session.paymentStatus != "paid") continue;
        // Amounts of different currencies do not add up.
        if (asciiUppercased(session.currency) != currency) continue;
        // With a subtotal of 5000 and a total of 4500, gross adds 5000 and net 4500. Without a
        // subtotal both add 4500.
        const std::int64_t amount = volumeType == StripeVolumeType::gross
                                        ? session.amountSubtotal.value_or(session.amountTotal)
                                        : session.amountTotal;
        // The amounts come from the service or the cache file: a negative one is no payment, and a sum
        // past what the integer holds stays at its largest value instead of wrapping around.
        if (amount < 0) continue;
        // After an overflow `minor` sits at the maximum, and any further positive amount overflows
        // again and puts it back there. The sum stays in whole minor units and is converted once,
        // at the end.
        if (__builtin_add_overflow(minor, amount, &minor)) minor = std::numeric_limits<std::int64_t>::max();
    }
    return stripeMajorUnits(minor, currency);
}

std::string StripeDataSource::formatAmount(double amount) const {
    return formatStripeAmount(amount, detectedCurrency_, QLocale().name().toStdString());
}

// The first session decides the currency, and totalAmount then leaves out sessions in others. An
// empty list keeps the last currency, so a zero is shown in the one seen before, or in USD at the
// start.
void StripeDataSource::showSessions(const std::vector<CachedSession>& sessions) {
    if (!sessions.empty()) detectedCurrency_ = asciiUppercased(sessions.front().currency);
    const double total = totalAmount(sessions, configuration_.volumeType, detectedCurrency_);
    currentText_ = formatAmount(total);
    currentIcon_ = "creditcard.fill";
    errorMessage_.reset();
    configuration_.lastFetchDate = s_.clock.now();
    // Set directly rather than through setLoading, so that text, symbol and flag are announced by
    // one signal.
    isLoading_ = false;
    if (onUpdate) onUpdate();
    emit stateChanged();
}

// The switch has no default, so compiler warnings can point out a new kind without a case. The
// last return serves a value outside the enumeration.
std::string StripeDataSource::symbolFor(StripeFetchError::Kind kind) {
    using Kind = StripeFetchError::Kind;
    switch (kind) {
        case Kind::networkError:
            return "wifi.slash";
        case Kind::stripeError:
            return "exclamationmark.circle.fill";
        case Kind::noAPIKey:
            return "creditcard.fill";
        case Kind::invalidAPIKey:
            return "exclamationmark.triangle.fill";
        case Kind::timeout:
            return "clock.badge.exclamationmark";
        case Kind::invalidResponse:
        case Kind::parseError:
            return "exclamationmark.triangle";
        case Kind::rateLimitExceeded:
            return "clock.fill";
        case Kind::keyringLocked:
            // The widget's own symbol: the key is there, and its text tells how to reach it.
            return "creditcard.fill";
        case Kind::keyringUnavailable:
            return "exclamationmark.triangle";
    }
    return "exclamationmark.triangle";
}

void StripeDataSource::showError(const StripeFetchError& error) {
    // An error of an attempt that a newer fetch has replaced (a key stored since) is not shown: it
    // would end that fetch's loading state.
    platform::MainQueue::async(
        [self = std::weak_ptr<StripeDataSource*>(self_), error, generation = generation_] {
            const auto source = self.lock();
            if (!source || !*source || (*source)->generation_ != generation) return;
            StripeDataSource& s = **source;
            const std::string& description = error.errorDescription();
            s.currentText_ = description;
            s.currentIcon_ = symbolFor(error.kind());
            s.errorMessage_ = description;
            s.isLoading_ = false;
            // Only a missing key lowers the flag. A locked or silent keyring leaves it up, as the
            // key may still be there.
            if (error.kind() == StripeFetchError::Kind::noAPIKey) s.configuration_.hasAPIKey = false;
            if (s.onUpdate) s.onUpdate();
            emit s.stateChanged();
            platform::writeConsoleLine("[StripeWidget] Error: " + description);
        });
}

// Signals only a real change, so callers may repeat a state freely.
void StripeDataSource::setLoading(bool loading) {
    if (isLoading_ == loading) return;
    isLoading_ = loading;
    emit stateChanged();
}

}  // namespace wharfside
