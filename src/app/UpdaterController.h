#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/BundleInfo.h"
#include "dock/views/DockAlerts.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/SoftwareUpdater.h"
#include "ui/settings/CheckForUpdatesViewModel.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace wharfside {

namespace platform {
class Applications;
class UserDefaults;
}  // namespace platform

// One release in the update feed.
struct UpdateItem {
    std::string versionString;           // the build number, compared with the running build
    std::string displayVersionString;    // what people read
    std::optional<std::string> channel;  // none: the default channel
    std::optional<std::string> infoURL;  // an https page about the release
    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// The feed is JSON: {"items": [{"version": "42", "displayVersion": "1.3.0", "channel": "beta",
// "infoURL": "https://..."}]}; "channel" and "infoURL" may be left out. Throws DecodeError.
std::vector<UpdateItem> parseUpdateFeed(std::string_view text);
// Build numbers compare by their dot-separated numbers ("1.10" after "1.9"); other text compares as text.
int compareVersions(std::string_view a, std::string_view b);
// The newest item newer than the running build, from the default channel or an allowed one.
std::optional<UpdateItem> bestUpdate(const std::vector<UpdateItem>& items, std::string_view currentVersion,
                                     const std::set<std::string>& allowedChannels);
// Where a feed may come from: https anywhere, http only from this machine.
bool isAllowedFeedURL(std::string_view url);

// The updater's delegate: which channels are offered and what is reported when an update is found.
class UpdaterDelegate {
  public:
    explicit UpdaterDelegate(BundleInfo bundle = BundleInfo::main());
    // Only the default channel.
    std::set<std::string> allowedChannels() const { return {}; }
    // Five lines about the found update on the log.
    void didFindValidUpdate(const UpdateItem& item) const;

  private:
    BundleInfo bundle_;
    platform::Log logger_{"com.wharfSide", "Updates"};
};

// Answers of the standard user driver's delegate.
class UpdaterUserDriver {
  public:
    // A scheduled update is shown only when it would not take focus at once.
    bool shouldShowScheduledUpdate(bool immediateFocus) const { return !immediateFocus; }
    // The driver shows updates itself; nothing to add.
    void willHandleShowingUpdate(bool /*handleShowingUpdate*/, const UpdateItem& /*item*/) const {}
};

// Checks the update feed and tells the user what it found. It never downloads or installs a
// release: the only thing fetched is the feed, and a found release is shown with a link to its page.
class Updater : public platform::SoftwareUpdater {
    Q_OBJECT

  public:
    struct Options {
        std::string feedURL;  // a build setting; empty: no checks
        BundleInfo bundle = BundleInfo::main();
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        DockAlertPresenter& alerts;
        platform::Applications* opener = nullptr;  // opens a release's page
        double firstAutomaticCheckDelay = 30;
        double automaticCheckInterval = 24 * 60 * 60;
        // A feed that sends nothing for this long fails the check.
        int transferTimeoutMs = 30'000;
    };

    static constexpr const char* kAutomaticChecksKey = "SUEnableAutomaticChecks";

    Updater(Options options, const UpdaterDelegate& delegate, const UpdaterUserDriver& userDriver,
            QObject* parent = nullptr);
    ~Updater() override;

    // None without a feed, else automatic while the user's switch is on.
    Checks checks() const override;
    // A feed is configured and no check is running.
    bool canCheckForUpdates() const override;
    // The user's switch, on unless turned off.
    bool automaticallyChecksForUpdates() const;
    bool isStarted() const { return started_; }

    // With automatic checks on, schedules them. (It leaves the launched-before mark alone: the
    // configuration load reads it to tell a first run from an existing installation.)
    void start();
    // Asked by the user: the result is always shown.
    void checkForUpdates() override;
    // Scheduled: a found update is shown when the user driver agrees; nothing else is shown.
    void checkForUpdatesInBackground();

  signals:
    // After each check, whatever it found.
    void checkFinished();

  private:
    void runCheck(bool userInitiated);
    // `body` is none when the feed went past its cap.
    void finishCheck(QNetworkReply* reply, std::optional<QByteArray> body, bool userInitiated);
    void present(const UpdateItem& item);
    void scheduleAutomaticCheck(double afterSeconds);
    void setChecking(bool checking);

    Options options_;
    const UpdaterDelegate& delegate_;
    const UpdaterUserDriver& userDriver_;
    std::unique_ptr<QNetworkAccessManager> network_;
    platform::Scheduler::Task automaticCheck_;
    bool started_ = false;
    bool checking_ = false;
    platform::Log log_{"com.wharfSide", "Updates"};
};

// The standard controller: owns the updater and starts it unless told otherwise.
class StandardUpdaterController {
  public:
    StandardUpdaterController(bool startingUpdater, const UpdaterDelegate& delegate,
                              const UpdaterUserDriver& userDriver, Updater::Options options);
    Updater& updater() { return updater_; }
    void startUpdater() { updater_.start(); }

  private:
    Updater updater_;
};

// The updater controller for code that cannot reach the application object (the status menu, the
// settings window's updates page).
struct UpdaterControllerStorage {
    static inline std::shared_ptr<StandardUpdaterController> controller;
};

}  // namespace wharfside
