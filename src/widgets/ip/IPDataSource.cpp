/*
 * Produces the rows, text and icon of the IP widget from the local adapters and a public address
 * lookup. While started, a repeating tick reads the adapters again and starts a lookup when one is
 * due. Each lookup blocks on a thread of its own and hands its outcome to the main queue, where
 * applyFetchResult stores it and applyState rebuilds and announces everything. Two guards protect
 * that return path: generation_ marks outcomes that have been overtaken, and self_ tells late
 * callbacks that the source is gone.
 */
#include "widgets/ip/IPDataSource.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/MainQueue.h"

namespace wharfside {

namespace {

// NaN needs its own case: std::max would return it, and the comparison in tick would then be false
// each time, so no further lookup would come due.
double atLeastOneTick(double seconds) {
    return std::isnan(seconds) ? IPDataSource::kTickSeconds : std::max(seconds, IPDataSource::kTickSeconds);
}

// The outcome of one lookup, on its own thread: the address as received, or why there is none;
// none for a lookup the program ended.
std::optional<std::variant<std::string, IPFetchError>> runLookup(kit::HTTPSession& session,
                                                                 const std::string& serviceURL) {
    const kit::HTTPRequest request = IPDataSource::lookupRequest(serviceURL);
    // A URL that is refused here is reported as a network error without any request being made.
    if (!request.url.isValid() || !kit::isPermittedTransferURL(request.url))
        return IPFetchError::networkError;
    kit::HTTPAnswer answer;
    try {
        answer = session.data(request);
    } catch (const kit::TransferError& error) {
        // No outcome at all: the worker then posts nothing, so a cancelled transfer does not
        // replace the address or error on display.
        if (error.kind() == kit::TransferError::Kind::cancelled) return std::nullopt;
        if (error.kind() == kit::TransferError::Kind::timedOut) return IPFetchError::timeout;
        return IPFetchError::networkError;
    } catch (const std::exception&) {
        // An exception that left the thread's function would end the program, so other transfer
        // failures are turned into an outcome too.
        return IPFetchError::networkError;
    }
    if (answer.response.statusCode != 200) return IPFetchError::invalidResponse;
    if (answer.body.empty()) return IPFetchError::parseError;
    const auto address = publicAddressFromReply(answer.body);
    // Valid JSON is not enough: {"ip": "hello"} decodes but is still a parse error.
    if (!address || !isDottedIPv4(*address)) return IPFetchError::parseError;
    return *address;
}

}  // namespace

IPDataSource::IPDataSource(IPDataSourceServices services)
    : s_(std::move(services)), self_(std::make_shared<IPDataSource*>(this)) {
    // applyState uses the reader without a check, so there has to be one.
    if (!s_.reader) s_.reader = std::make_shared<LocalIPService>();
}

// The pointer behind self_ is cleared first, so a callback that still gets hold of it finds null.
// The threads must be joined because destroying a joinable std::thread ends the program; this can
// wait for a request still under way.
IPDataSource::~IPDataSource() {
    *self_ = nullptr;
    timer_.cancel();
    for (auto& lookup : lookups_)
        if (lookup.thread.joinable()) lookup.thread.join();
}

kit::HTTPRequest IPDataSource::lookupRequest(const std::string& serviceURL) {
    kit::HTTPRequest request;
    // The query is appended as plain text, so the service URL is expected to have none of its own.
    request.url = QUrl(QString::fromStdString(serviceURL + "?format=json"));
    request.method = "GET";
    request.headers.set("Accept", "application/json");
    request.timeoutSeconds = kRequestSeconds;
    request.deadlineSeconds = kRequestSeconds;
    // An address is a few bytes; a service that sends more is not the one asked for.
    request.maximumBodyBytes = 64 * 1024;
    request.description = "The public address lookup";
    return request;
}

void IPDataSource::update(const IPConfiguration& configuration) {
    // Worked out before mode_ is overwritten, as it needs both the old and the new mode.
    const bool leavingLocal = mode_ == IPAddressMode::local && configuration.mode != IPAddressMode::local;
    mode_ = configuration.mode;
    selectedIDs_ = configuration.selectedInterfaceIDs;
    refreshInterval_ = atLeastOneTick(configuration.refreshInterval);
    if (mode_ == IPAddressMode::local) {
        // Makes a lookup still under way outdated. Its result will be dropped and so cannot end
        // the loading state, which is why that is done here.
        ++generation_;
        setLoading(false);
    }
    applyState();
    // Coming from local mode the public address may be missing or old, so it is looked up now
    // instead of at a later tick. A change between public and both keeps the known address.
    if (leavingLocal && isStarted()) fetchPublicAddress();
}

// When already started this just changes the interval; the running tick and any lookup go on.
// Otherwise the first lookup starts at once.
void IPDataSource::startTimer(double interval) {
    refreshInterval_ = atLeastOneTick(interval);
    if (isStarted()) return;
    scheduleTick();
    fetchPublicAddress();
}

// The thread of a running lookup is not interrupted; raising the generation makes its result count
// for nothing.
void IPDataSource::stopTimer() {
    ++generation_;
    timer_.cancel();
    timer_ = {};
    setLoading(false);
}

void IPDataSource::scheduleTick() {
    // The handler holds a weak pointer, so a pending tick neither keeps the source's state alive
    // nor reaches a destroyed source.
    timer_ = s_.scheduler.schedule(kTickSeconds, [self = std::weak_ptr<IPDataSource*>(self_)] {
        if (const auto source = self.lock(); source && *source) (*source)->tick();
    });
}

void IPDataSource::tick() {
    // The next tick is arranged before listeners run in applyState, so a stopTimer called by one
    // of them cancels it instead of being undone afterwards.
    scheduleTick();
    applyState();
    if (mode_ == IPAddressMode::local) return;
    // Counted from the end of the last accepted lookup, failed or not. With an interval of 300 and
    // a result at uptime 1000, the first tick at 1300 or later starts the next one. Until there is
    // a first result, each tick starts a lookup.
    if (!lastFetch_ || s_.scheduler.uptime() - *lastFetch_ >= refreshInterval_) fetchPublicAddress();
}

void IPDataSource::fetchPublicAddress() {
    applyState();
    if (mode_ == IPAddressMode::local) return;
    // A newer lookup overtakes the older ones: if 5 is still running when 6 starts, the result of
    // 5 is ignored even if it arrives last.
    const std::uint64_t token = ++generation_;
    setLoading(true);
    forgetFinishedLookups();
    // Shared with the thread, because the Lookup entry may move when the vector grows or is
    // tidied.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string url = s_.serviceURL ? s_.serviceURL() : std::string();
    // The thread works on copies and a weak pointer and does not touch the source's members; the
    // result is applied on the main queue.
    lookups_.push_back(
        {std::thread([session = s_.session, url, token, done, self = std::weak_ptr<IPDataSource*>(self_)] {
             const auto result =
                 session ? runLookup(*session, url) : std::optional<Result>(IPFetchError::networkError);
             if (result)
                 platform::MainQueue::async([self, result = *result, token] {
                     if (const auto source = self.lock(); source && *source)
                         (*source)->applyFetchResult(result, token);
                 });
             // Stored last, so a set flag means the thread is about to end and joining it takes
             // hardly any time.
             done->store(true);
         }),
         done});
}

// Joins just the threads that have reported themselves done, so it does not wait for a request.
// The join has to come before the entry is erased.
void IPDataSource::forgetFinishedLookups() {
    std::erase_if(lookups_, [](Lookup& lookup) {
        if (!lookup.done->load()) return false;
        lookup.thread.join();
        return true;
    });
}

// Address and error replace each other: a failure also removes the address found earlier, so the
// public row shows the reason instead.
void IPDataSource::applyFetchResult(const Result& result, std::uint64_t generation) {
    if (generation != generation_) return;
    if (const auto* address = std::get_if<std::string>(&result)) {
        publicAddress_ = *address;
        publicError_.reset();
    } else {
        publicAddress_.reset();
        publicError_ = std::get<IPFetchError>(result);
    }
    lastFetch_ = s_.scheduler.uptime();
    applyState();
    // Loading ends after the new state is in place, so listeners to loadingChanged already find
    // the new rows.
    setLoading(false);
}

void IPDataSource::setLoading(bool loading) {
    if (isLoading_ == loading) return;
    isLoading_ = loading;
    emit loadingChanged(loading);
}

// Rows, text and icon are rebuilt in that order, each from the one before or from the stored
// error. Listeners are told on each call, even when nothing differs.
void IPDataSource::applyState() {
    const auto interfaces = s_.reader->readInterfaces();
    const std::string status = publicError_ ? std::string(describe(*publicError_)) : "Loading...";
    auto rows =
        buildRows(mode_, selectedIDs_, interfaces, publicAddress_, status, s_.reader->primaryInterface());
    if (rows != rows_) rows_ = std::move(rows);
    // Rows without an address contribute their status. Mode both after a timeout, with eth0
    // selected but unconnected, gives "Public: Timeout • Local eth0: Disconnected".
    std::string text;
    for (const auto& row : rows_) {
        if (!text.empty()) text += " \u2022 ";
        text += row.label + ": " + row.address.value_or(row.status);
    }
    if (text != currentText_) currentText_ = std::move(text);
    const bool anyAddress =
        std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row.address; });
    // One address in any row is enough for the normal icon, so a working adapter outweighs a
    // failed public lookup.
    if (anyAddress)
        currentIcon_ = "wifi";
    else if (publicError_ == IPFetchError::timeout)
        currentIcon_ = "clock.badge.exclamationmark";
    else if (publicError_ == IPFetchError::invalidResponse || publicError_ == IPFetchError::parseError)
        currentIcon_ = "exclamationmark.triangle";
    else
        currentIcon_ = "wifi.slash";
    errorMessage_.reset();
    if (onUpdate) onUpdate();
    emit stateChanged();
}

// Works from its arguments alone, which lets the settings page use it for the preview. The public
// row comes first, then the local ones.
std::vector<IPAddressRow> IPDataSource::buildRows(IPAddressMode mode,
                                                  const std::vector<std::string>& selectedIDs,
                                                  const std::vector<LocalIPInterface>& interfaces,
                                                  const std::optional<std::string>& publicAddress,
                                                  const std::string& publicStatus,
                                                  const std::optional<std::string>& preferredID) {
    std::vector<IPAddressRow> rows;
    if (mode != IPAddressMode::local) rows.push_back({"public", "Public", publicAddress, publicStatus});
    if (mode == IPAddressMode::publicAddress) return rows;
    std::vector<LocalIPInterface> chosen;
    const auto holdsAddress = [](const LocalIPInterface& i) { return !i.addresses.empty(); };
    // Without a selection one adapter is chosen: the preferred one if it has an address, else the
    // first that has. With eth0 preferred but unconnected and wlan0 connected, wlan0 is shown.
    if (selectedIDs.empty()) {
        auto found = std::find_if(interfaces.begin(), interfaces.end(), [&](const LocalIPInterface& i) {
            return preferredID && i.id == *preferredID && holdsAddress(i);
        });
        if (found == interfaces.end())
            found = std::find_if(interfaces.begin(), interfaces.end(), holdsAddress);
        if (found != interfaces.end()) chosen.push_back(*found);
    } else {
        // The set gives each selected id one row, in sorted order whatever the stored order. An id
        // that was not read still gets a row, as "Disconnected".
        for (const auto& id : std::set<std::string>(selectedIDs.begin(), selectedIDs.end())) {
            const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                            [&](const LocalIPInterface& i) { return i.id == id; });
            chosen.push_back(found != interfaces.end() ? *found : LocalIPInterface{id, id, {}});
        }
    }
    for (const auto& interface : chosen)
        rows.push_back(
            {interface.id, "Local " + interface.displayName(),
             interface.addresses.empty() ? std::nullopt : std::optional(interface.addresses.front()),
             "Disconnected"});
    // Happens just without a selection, since each selected id adds an entry above.
    if (chosen.empty()) rows.push_back({"local", "Local", std::nullopt, "No network"});
    return rows;
}

// Unlike the running text, this leaves out rows without an address. A single address is returned
// bare; two or more get one labelled line each, so they can be told apart.
std::optional<std::string> IPDataSource::displayText() const {
    std::vector<const IPAddressRow*> addressed;
    for (const auto& row : rows_)
        if (row.address) addressed.push_back(&row);
    if (addressed.empty()) return std::nullopt;
    if (addressed.size() == 1) return *addressed.front()->address;
    std::string text;
    for (const auto* row : addressed) {
        if (!text.empty()) text += "\n";
        text += row->label + ": " + *row->address;
    }
    return text;
}

}  // namespace wharfside
