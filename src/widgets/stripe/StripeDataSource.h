#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "services/kit/HTTPTransport.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/stripe/StripeCacheService.h"
#include "widgets/stripe/StripeConfiguration.h"
#include "widgets/stripe/StripeDataOptimizer.h"
#include "widgets/stripe/StripeSessionFetch.h"

namespace wharfside {

class AppSettings;
class KeychainService;
namespace platform {
class Clock;
}

// What a revenue data source works with.
struct StripeDataSourceServices {
    platform::Scheduler& scheduler;
    const platform::Clock& clock;
    // The requests go through it, from a thread of the data source's own.
    std::shared_ptr<kit::HTTPSession> session;
    // The service's base address, read at each fetch.
    std::function<std::string()> baseURL;
    // Where the key is read again for every fetch, off the main thread.
    const KeychainService& keychain;
    AppSettings& settings;
    platform::NotificationCenter& notifications;
    // The folder of the cache files.
    std::filesystem::path cacheFolder;
};

// The live state behind one revenue widget: the total of the configured period and volume, from
// the widget's session cache and the payment service, as a text and a symbol; a refresh timer; the
// key state the settings announce. The key is read from the keyring for each fetch and kept only
// by that fetch's thread. Main thread.
class StripeDataSource final : public QObject, public TextIconDataSource {
    Q_OBJECT

  public:
    struct FetchProgress {
        std::int64_t totalGaps = 0;
        std::int64_t completedGaps = 0;
        std::int64_t currentGapIndex = 0;
        std::int64_t estimatedRequests = 0;
        std::string dateRangeName;

        // "Fetching Month to Date..." or "Fetching 1 Year (gap 2/2)...".
        std::string statusText() const;
        friend bool operator==(const FetchProgress&, const FetchProgress&) = default;
    };

    static constexpr const char* kCacheDidUpdate = "StripeCacheDidUpdate";
    static constexpr int kCacheDays = 90;
    // The shortest refresh interval taken, in seconds.
    static constexpr double kMinimumInterval = 30;

    StripeDataSource(const Uuid& widgetId, StripeConfiguration configuration,
                     StripeDataSourceServices services);
    // Ends a fetch under way and waits for its thread.
    ~StripeDataSource() override;

    std::string currentText() const override { return currentText_; }
    std::string currentIcon() const override { return currentIcon_; }
    std::optional<std::string> errorMessage() const override { return errorMessage_; }
    bool isLoading() const override { return isLoading_; }
    const std::optional<FetchProgress>& fetchProgress() const { return fetchProgress_; }
    const StripeConfiguration& configuration() const { return configuration_; }
    const std::string& detectedCurrency() const { return detectedCurrency_; }
    const Uuid& widgetId() const { return widgetId_; }
    const StripeCacheService& cacheService() const { return cacheService_; }
    bool isTimerRunning() const { return timer_.isPending(); }

    // Fetches what the cache lacks and then every interval; nothing new while it runs at that interval.
    void startTimer(double interval);
    // Ends the timer and the fetch under way.
    void stopTimer();
    void update(const StripeConfiguration& configuration);
    // Reads the key from the keyring (off the main thread) and then fetches; fetches asked while the
    // key is being read become that one, forced when any of them was.
    void fetchCheckoutSessions(bool forceRefresh);
    // The key from the keyring, moving one stored under the widget's older account; none without one
    // or while the keyring is locked. Blocks until the keyring answers: not on the main thread.
    std::optional<std::string> loadAPIKey();
    // Whether the key is being read for a fetch.
    bool isReadingKey() const { return keyRead_.has_value(); }

    // What a read of the key found; made where the keyring's calls run.
    struct KeyRead {
        enum class State { none, key, locked, unavailable };
        State state = State::none;
        std::string key;
        // The key came from the older account and is under the program's own now.
        bool moved = false;
    };
    static KeyRead readAPIKey(const KeychainService& keychain, const Uuid& widgetId);
    void showSessions(const std::vector<CachedSession>& sessions);
    // Shown on a later turn of the main loop, from any thread.
    void showError(const StripeFetchError& error);
    std::string formatAmount(double amount) const;

    // The amounts of the complete and paid sessions in `currency`, in its major units: the subtotal
    // (else the total) for gross volume, the total for net volume.
    static double totalAmount(const std::vector<CachedSession>& sessions, StripeVolumeType volumeType,
                              const std::string& currency);
    static std::string symbolFor(StripeFetchError::Kind kind);
    static std::string legacyKeyAccount(const Uuid& widgetId);

  signals:
    // After any change of the text, symbol, error, loading flag or progress.
    void stateChanged();

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void observeIntegrationStatus();
    // What the read means to the source and the settings; the key when there is one.
    std::optional<std::string> takeKeyRead(KeyRead read);
    void fetchWithKey(std::string key, bool forceRefresh);
    void scheduleTick();
    void showCache(const std::optional<StripeCache>& cache, Date start, Date end);
    void fetchPeriods(std::vector<FetchStrategy::DateRange> periods, std::string apiKey, std::string keyHash,
                      std::optional<StripeCache> cache, bool mergeWithCache);
    void finishFetch(const StripeFetchOutcome& outcome, std::uint64_t generation,
                     const std::optional<StripeCache>& cache, bool mergeWithCache,
                     const std::string& keyHash);
    void saveCache(std::vector<CachedSession> sessions, const std::string& keyHash);
    void cancelFetch();
    void forgetFinishedWorkers();
    void setLoading(bool loading);
    std::vector<CachedSession> inBounds(const std::vector<CachedSession>& sessions, Date start,
                                        Date end) const;

    std::string currentText_ = StripeConfiguration::kPlaceholderText;
    std::string currentIcon_ = "creditcard.fill";
    std::optional<std::string> errorMessage_;
    bool isLoading_ = false;
    std::optional<FetchProgress> fetchProgress_;

    Uuid widgetId_;
    StripeConfiguration configuration_;
    StripeDataSourceServices s_;
    std::string detectedCurrency_ = "USD";
    StripeCacheService cacheService_;
    StripeDataOptimizer optimizer_;
    platform::ObserverRegistration integrationObserver_;

    platform::Scheduler::Task timer_;
    double interval_ = 600;
    // The fetch whose answer counts; an older one's is dropped.
    std::uint64_t generation_ = 0;
    std::shared_ptr<kit::HTTPCancellation> cancellation_;
    std::vector<Worker> workers_;
    // A key moved from the older account makes the settings announce it; the fetch under way goes on.
    bool readingKey_ = false;
    // The read of the key under way, and whether the fetch that follows is forced.
    struct PendingKeyRead {
        bool forceRefresh = false;
        std::uint64_t number = 0;
    };
    std::optional<PendingKeyRead> keyRead_;
    std::uint64_t keyReads_ = 0;
    // Answers reach the source through it only while the source lives.
    std::shared_ptr<StripeDataSource*> self_;
};

}  // namespace wharfside
