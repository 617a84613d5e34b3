#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/Scheduler.h"
#include "services/kit/HTTPTransport.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/ip/IPConfiguration.h"
#include "widgets/ip/LocalIPService.h"

namespace wharfside {

// What an IP data source works with.
struct IPDataSourceServices {
    platform::Scheduler& scheduler;
    // The public-address lookups go through it, each on a thread of its own.
    std::shared_ptr<kit::HTTPSession> session;
    // The public-address service's base address, read at each lookup; "?format=json" is appended.
    std::function<std::string()> serviceURL;
    std::shared_ptr<const LocalIPReading> reader;
};

// The live state behind one IP address widget: the public address from the lookup service and the
// local interfaces, as rows, one line of text and a symbol, refreshed on a 30-second tick while
// started. A lookup's answer is taken only while no newer lookup, stop or switch to local mode came
// after it. Main thread.
class IPDataSource final : public QObject, public TextIconDataSource {
    Q_OBJECT

  public:
    static constexpr double kTickSeconds = 30;
    static constexpr double kRequestSeconds = 10;

    explicit IPDataSource(IPDataSourceServices services);
    // Waits for lookups still under way (at most their time-out).
    ~IPDataSource() override;

    std::string currentText() const override { return currentText_; }
    std::string currentIcon() const override { return currentIcon_; }
    std::optional<std::string> errorMessage() const override { return errorMessage_; }
    bool isLoading() const override { return isLoading_; }
    const std::vector<IPAddressRow>& rows() const { return rows_; }
    bool isStarted() const { return timer_.isPending(); }
    double refreshInterval() const { return refreshInterval_; }

    // Takes the mode, the selection and the refresh interval; the rest concerns the views.
    void update(const IPConfiguration& configuration);
    // Starts the tick and looks the address up now; a started source only takes the interval.
    void startTimer(double interval);
    // Ends the tick and drops the answer of a lookup under way.
    void stopTimer();
    // Looks the public address up now (in local mode only the interfaces are read again).
    void fetchPublicAddress();
    // Reads the interfaces and publishes rows, text and symbol.
    void applyState();

    // What a click copies: the one address alone, several as "label: address" lines; none without.
    std::optional<std::string> displayText() const;

    // The rows for a mode: the public row unless local, then the chosen interfaces (the distinct
    // selected names in order, or by itself the preferred interface holding an address, else the
    // first that holds one), or a placeholder when none.
    static std::vector<IPAddressRow> buildRows(IPAddressMode mode,
                                               const std::vector<std::string>& selectedIDs,
                                               const std::vector<LocalIPInterface>& interfaces,
                                               const std::optional<std::string>& publicAddress,
                                               const std::string& publicStatus,
                                               const std::optional<std::string>& preferredID);
    // The request a lookup sends to the service at this base address.
    static kit::HTTPRequest lookupRequest(const std::string& serviceURL);

  signals:
    // After every state pass.
    void stateChanged();
    void loadingChanged(bool loading);

  private:
    using Result = std::variant<std::string, IPFetchError>;
    struct Lookup {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void tick();
    void scheduleTick();
    void setLoading(bool loading);
    void applyFetchResult(const Result& result, std::uint64_t generation);
    void forgetFinishedLookups();

    IPDataSourceServices s_;
    std::string currentText_ = "Loading...";
    std::string currentIcon_ = "wifi";
    std::optional<std::string> errorMessage_;
    bool isLoading_ = false;
    std::vector<IPAddressRow> rows_;

    platform::Scheduler::Task timer_;
    std::uint64_t generation_ = 0;
    IPAddressMode mode_ = IPAddressMode::publicAddress;
    std::vector<std::string> selectedIDs_;
    std::optional<std::string> publicAddress_;
    std::optional<IPFetchError> publicError_;
    std::optional<double> lastFetch_;  // scheduler uptime
    double refreshInterval_ = 300;
    std::vector<Lookup> lookups_;
    // Answers reach the source through it only while the source lives.
    std::shared_ptr<IPDataSource*> self_;
};

}  // namespace wharfside
