/*
 * Checks a JSON release feed and tells the user about a build newer than the running one. A check
 * starts from the user's command or from a timer that sets itself again; both lead through
 * runCheck, which sends the request, to finishCheck, which turns the reply into a failure, a found
 * release or nothing new. The flag saying who asked travels with the request and decides what may
 * be shown. An empty feed address is the one sign that checks are off, and checking_ keeps a
 * second check from starting beside a running one.
 */
#include "UpdaterController.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <charconv>

#include "controls/CountedText.h"
#include "model/BoundedDownload.h"
#include "platform/Applications.h"
#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

// In bytes, 1 MiB. BoundedDownload gets it as its cap, and a feed past it reaches finishCheck as a
// missing body.
constexpr qint64 kLargestFeed = 1024 * 1024;

// "1.10.2" gives "1", "10" and "2". There is at least one part, and a trailing dot adds an empty
// one. The parts are views into the caller's text, so they must not outlive it.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        // After a trailing dot this equals the text's length, which substr still accepts: it gives
        // an empty part and the loop ends.
        start = dot + 1;
    }
}

// Gives a value only when the whole text is decimal digits that fit 64 bits. "12b" stops early at
// the "b", and a sign, an empty text or an overflow fails too; compareVersions then falls back to
// comparing text.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// The values fill UpdateItem by position, so their order must stay that of its fields: a swap of
// two strings would still compile.
template <>
struct Coder<UpdateItem> {
    static UpdateItem decode(JsonView v, const CodingPath& path) {
        const ObjectReader item(v, path);
        return {item.required<std::string>("version"), item.required<std::string>("displayVersion"),
                item.optional<std::string>("channel"), item.optional<std::string>("infoURL")};
    }
};

// Errors are left to the caller; finishCheck catches them and reports the check as failed.
std::vector<UpdateItem> parseUpdateFeed(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    const CodingPath root;
    return ObjectReader(document.root(), root).required<std::vector<UpdateItem>>("items");
}

// Gives -1, 0 or 1, decided by the first part that differs. The shorter version is filled up with
// "0", so "1.2" equals "1.2.0", and "1.10" against "1.9" gives 1 because 10 is greater than 9.
int compareVersions(std::string_view a, std::string_view b) {
    const auto left = split(a), right = split(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string_view l = i < left.size() ? left[i] : "0";
        const std::string_view r = i < right.size() ? right[i] : "0";
        const auto ln = number(l), rn = number(r);
        // Two numbers never reach the text comparison, so "01" and "1" are equal. One part that is
        // no number is enough to compare both as text.
        if (ln && rn) {
            if (*ln != *rn) return *ln < *rn ? -1 : 1;
        } else if (const int c = l.compare(r); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

// With build 41 running, no allowed channels and a feed of 42, 45 on "beta" and 44, the result is
// 44: 45 is skipped for its channel, and 44 replaces 42. Gives none when no item passes both
// tests.
std::optional<UpdateItem> bestUpdate(const std::vector<UpdateItem>& items, std::string_view currentVersion,
                                     const std::set<std::string>& allowedChannels) {
    std::optional<UpdateItem> best;
    for (const auto& item : items) {
        if (item.channel && !allowedChannels.contains(*item.channel)) continue;
        // Drops the running build itself as well as older ones.
        if (compareVersions(item.versionString, currentVersion) <= 0) continue;
        // Strictly greater, so of two items with equal versions the earlier one in the feed stays.
        if (!best || compareVersions(item.versionString, best->versionString) > 0) best = item;
    }
    return best;
}

// The host must match one of the local names exactly for plain http; a longer name that merely
// begins with "localhost" is refused. The port plays no part, since host() leaves it out.
bool isAllowedFeedURL(std::string_view text) {
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == "https") return true;
    const QString host = url.host();
    return url.scheme() == "http" && (host == "localhost" || host == "127.0.0.1" || host == "::1");
}

UpdaterDelegate::UpdaterDelegate(BundleInfo bundle) : bundle_(std::move(bundle)) {}

void UpdaterDelegate::didFindValidUpdate(const UpdateItem& item) const {
    logger_.info("📦 Update Check: Found valid update");
    logger_.info("  Current version: " + bundle_.version.value_or("unknown") + " (build)");
    logger_.info("  Current display: " + bundle_.shortVersion.value_or("unknown"));
    logger_.info("  Update version: " + item.versionString);
    logger_.info("  Update display: " + item.displayVersionString);
}

// Both delegates are kept as references, so they must outlive the updater.
Updater::Updater(Options options, const UpdaterDelegate& delegate, const UpdaterUserDriver& userDriver,
                 QObject* parent)
    : SoftwareUpdater(parent), options_(std::move(options)), delegate_(delegate), userDriver_(userDriver) {
    if (!options_.feedURL.empty() && !isAllowedFeedURL(options_.feedURL)) {
        log_.error("Update feed address refused (https only): " + options_.feedURL);
        // Clearing the address puts a refused feed in the same state as none configured, which
        // checks(), canCheckForUpdates() and start() all test for.
        options_.feedURL.clear();
    }
}

Updater::~Updater() {
    // The scheduled callback holds a bare `this`, so it must not fire after the updater is gone.
    automaticCheck_.cancel();
}

Updater::Checks Updater::checks() const {
    if (options_.feedURL.empty()) return Checks::none;
    return automaticallyChecksForUpdates() ? Checks::automatic : Checks::onRequest;
}

bool Updater::canCheckForUpdates() const {
    return !options_.feedURL.empty() && !checking_;
}

// Read from the settings at each call, not kept, so a changed switch counts from the next question
// on.
bool Updater::automaticallyChecksForUpdates() const {
    return options_.defaults.boolValue(kAutomaticChecksKey).value_or(true);
}

void Updater::start() {
    if (started_) return;
    // Set before the feed is looked at, so later calls do nothing even when there was no feed.
    started_ = true;
    if (options_.feedURL.empty()) {
        log_.info("No update feed configured; update checks are off");
        return;
    }
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    if (automaticallyChecksForUpdates()) scheduleAutomaticCheck(options_.firstAutomaticCheckDelay);
}

// Each run sets the next one. With the default options the first comes 30 seconds after start()
// and the following ones a day apart. Cancelling first keeps at most one task pending.
void Updater::scheduleAutomaticCheck(double afterSeconds) {
    automaticCheck_.cancel();
    automaticCheck_ = options_.scheduler.schedule(afterSeconds, [this] {
        // The switch is read when the time comes. While it is off the check is skipped but the
        // timer goes on, so switching it on again takes effect at the next turn.
        if (automaticallyChecksForUpdates()) checkForUpdatesInBackground();
        scheduleAutomaticCheck(options_.automaticCheckInterval);
    });
}

void Updater::checkForUpdates() {
    runCheck(true);
}

void Updater::checkForUpdatesInBackground() {
    runCheck(false);
}

// Listeners hear only real changes of canCheckForUpdates(), hence the comparison around the
// assignment.
void Updater::setChecking(bool checking) {
    const bool before = canCheckForUpdates();
    checking_ = checking;
    if (before != canCheckForUpdates()) emit canCheckForUpdatesChanged(canCheckForUpdates());
}

void Updater::runCheck(bool userInitiated) {
    // A request made during a running check is dropped, not queued, and brings no checkFinished of
    // its own.
    if (!canCheckForUpdates()) return;
    setChecking(true);
    // Made at the first check and kept for the later ones.
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(QString::fromStdString(options_.feedURL)));
    request.setTransferTimeout(options_.transferTimeoutMs);
    // A redirect must not lead the check away from https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    const auto body = BoundedDownload::start(*reply, kLargestFeed);
    // With the updater as context the connection ends with it, so a late reply cannot call into a
    // destroyed object.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, body, userInitiated] { finishCheck(reply, body->take(*reply), userInitiated); });
}

void Updater::finishCheck(QNetworkReply* reply, std::optional<QByteArray> body, bool userInitiated) {
    // This runs inside the reply's own signal, so the reply may not be deleted at once. It stays
    // readable for the error tests below.
    reply->deleteLater();
    // Done before any message opens, so the command is enabled again while the user still reads
    // the result.
    setChecking(false);
    std::optional<UpdateItem> found;
    // Why the feed could not be read, for the log, and what the user reads about it.
    std::string failure, told;
    // Tested before the reply's error, so a feed over the cap is reported as too large whatever
    // error the reply carries.
    if (!body) {
        failure = "the update feed is too large";
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // The check never cancels itself: a cancelled transfer is the toolkit's word for its time
        // limit running out.
        const std::string silent =
            "update server did not answer within " +
            countedText((options_.transferTimeoutMs + 999) / 1000, "second", "seconds").toStdString();
        // Seconds are rounded up so that a short limit never reads as 0: 1500 ms gives (1500 +
        // 999) / 1000 = 2, and 30000 ms gives 30.
        failure = "the " + silent;
        told =
            "The " + silent + ".\n\nCheck that this computer is online, then choose Check for Updates again.";
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = reply->errorString().toStdString();
    } else {
        try {
            // A bundle without a version counts as build "0", so a release "1" is newer. If
            // parsing throws, `found` stays empty and the failure text decides what follows.
            found = bestUpdate(
                parseUpdateFeed(std::string_view(body->constData(), static_cast<std::size_t>(body->size()))),
                options_.bundle.version.value_or("0"), delegate_.allowedChannels());
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!failure.empty()) {
        // Offline is no fault of the program; a check the user asked for says so in a window.
        log_.notice("Update check failed: " + failure);
        if (told.empty())
            told = "The update information could not be read. Please try again later.\n\n" + failure;
        // A failed background check leaves only its line in the log.
        if (userInitiated)
            options_.alerts.runModal({.message = "Update Check Failed",
                                      .informativeText = told,
                                      .buttons = {"OK"},
                                      .style = DockAlert::Style::warning});
    } else if (found) {
        // Logged even when the driver then keeps the release from being shown.
        delegate_.didFindValidUpdate(*found);
        // A background check must not take focus; the driver decides whether it is shown.
        if (userInitiated || userDriver_.shouldShowScheduledUpdate(false)) {
            userDriver_.willHandleShowingUpdate(false, *found);
            present(*found);
        }
    } else if (userInitiated) {
        options_.alerts.runModal({.message = "Wharfside Is Up to Date",
                                  .informativeText = "Wharfside " +
                                                     options_.bundle.shortVersion.value_or("unknown") +
                                                     " is the newest version available.",
                                  .buttons = {"OK"},
                                  .style = DockAlert::Style::informational});
    }
    // Reached on each of the outcomes above, and only after any message has been closed.
    emit checkFinished();
}

void Updater::present(const UpdateItem& item) {
    // The link comes from the feed, so only an https address earns a button; otherwise the release
    // is announced without one.
    const bool hasPage = item.infoURL && QUrl(QString::fromStdString(*item.infoURL)).scheme() == "https";
    DockAlert alert{.message = "A New Version of Wharfside Is Available",
                    .informativeText = "Wharfside " + item.displayVersionString + " is available; you have " +
                                       options_.bundle.shortVersion.value_or("unknown") +
                                       ". Wharfside does not download or install updates itself.",
                    .buttons = {},
                    .style = DockAlert::Style::informational};
    if (hasPage) alert.buttons.push_back("Open Release Page");
    alert.buttons.push_back("OK");
    const auto choice = options_.alerts.runModal(alert);
    // The choice is the button's index. Without a page, index 0 is "OK", so hasPage has to be
    // tested again here.
    if (hasPage && choice == 0 && options_.opener) options_.opener->open({*item.infoURL});
}

StandardUpdaterController::StandardUpdaterController(bool startingUpdater, const UpdaterDelegate& delegate,
                                                     const UpdaterUserDriver& userDriver,
                                                     Updater::Options options)
    : updater_(std::move(options), delegate, userDriver) {
    // Signals sent by this start come before the creator can connect to the updater, so it must
    // read the first state itself.
    if (startingUpdater) updater_.start();
}

}  // namespace wharfside
