/*
 * Holds the state of a Brindle Services account for its observers and carries out configuring,
 * session restore, server switches, refresh, sign-out and dashboard links. configure sets up the
 * kit for one server, then bindSession copies the session's state and subscribes to its changes,
 * passing them on to the cloud side when there is one. The operations that call the service raise
 * a busy flag, hand the kit's future to whenDone and lower the flag in the completion. They need a
 * configuration with an app key first.
 */
#include "BrindleServicesCoordinator.h"
#include "BrindleServicesCoordinatorTasks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <algorithm>
#include <cstdlib>

#include "platform/AsciiCase.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/LogConsole.h"
#include "platform/UserDefaults.h"
#include "services/kit/BrindleError.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/HTTPTransport.h"

namespace wharfside {

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
const platform::Log& accountLog() {
    static const platform::Log log("Account");
    return log;
}

std::string trimmed(const std::string& text) {
    constexpr const char* kSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kSpace);
    // Text of nothing but white space ends here; substr would throw on npos. For " a b " the first
    // index is 1 and the last 3, so three characters are kept.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The build's own settings, behind the environment.
std::optional<std::string> buildSetting(const std::string& name) {
    if (name == "BRINDLE_SERVICES_APP_KEY") return std::string(WHARFSIDE_BRINDLE_SERVICES_APP_KEY);
    if (name == "BRINDLE_SERVICES_ENVIRONMENT") return std::string(WHARFSIDE_BRINDLE_SERVICES_ENVIRONMENT);
    if (name == "BRINDLE_SERVICES_TEST_BASE_URL")
        return std::string(WHARFSIDE_BRINDLE_SERVICES_TEST_BASE_URL);
    if (name == "BRINDLE_SERVICES_PRODUCTION_BASE_URL")
        return std::string(WHARFSIDE_BRINDLE_SERVICES_PRODUCTION_BASE_URL);
    return std::nullopt;
}

std::optional<std::string> processConfigurationValue(const std::string& name) {
    // Set in the environment, even to nothing, it wins.
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    const auto built = buildSetting(name);
    // An empty build value counts as unset. An empty environment variable is different: it is
    // returned as empty text above and so hides the build value.
    if (built && built->empty()) return std::nullopt;
    return built;
}

std::string displayName(BrindleServicesServer server) {
    return server == BrindleServicesServer::test ? "Test" : "Production";
}

std::string destinationName(kit::DashboardDestination destination) {
    switch (destination) {
        case kit::DashboardDestination::dashboard:
            return "dashboard";
        case kit::DashboardDestination::packages:
            return "packages";
        // Billing leaves the switch for the final return, which also gives the function a result
        // for a value outside the enum. With no default case, a compiler can warn of an enumerator
        // left out.
        case kit::DashboardDestination::billing:
            break;
    }
    return "billing";
}

// The storage state of an account, when it has one.
const kit::AccountServiceState* storageOf(const std::optional<kit::AccountProfile>& account) {
    if (!account || !account->services || !account->services->storage) return nullptr;
    // Points into the optional passed in, so it must be used before that account is assigned
    // again.
    return &*account->services->storage;
}

// A lost session comes in two forms: the kit's own unauthenticated error, or an invalid response
// carrying status 401. An invalid response with status 500 is not one, and restoreSession logs it
// as an error.
bool isMissingSession(const kit::BrindleError& error) {
    if (error.kind() == kit::BrindleError::Kind::unauthenticated) return true;
    const auto* response = std::get_if<kit::BrindleError::InvalidResponse>(&error.values());
    return error.kind() == kit::BrindleError::Kind::invalidResponse && response &&
           response->statusCode == 401;
}

}  // namespace

BrindleServicesCoordinator::BrindleServicesCoordinator() : BrindleServicesCoordinator(Dependencies{}) {}

BrindleServicesCoordinator::BrindleServicesCoordinator(Dependencies dependencies) {
    setDependencies(std::move(dependencies));
}

// The completions given to whenDone capture this object by plain pointer and must not run once it
// has gone; the flag records that moment.
BrindleServicesCoordinator::~BrindleServicesCoordinator() {
    *alive_ = false;
}

BrindleServicesCoordinator& BrindleServicesCoordinator::shared() {
    // Allocated and not deleted here, so its destructor does not run among the static objects at
    // exit, when the application object may already be gone.
    static auto* coordinator = new BrindleServicesCoordinator();
    return *coordinator;
}

// Replaces all dependencies at once: one left empty gets the default below, not the value from an
// earlier call. Cloud and console may stay empty and are tested where they are used. The defaults,
// scheduler and clock are held by pointer and must outlive their use here.
void BrindleServicesCoordinator::setDependencies(Dependencies dependencies) {
    d_ = std::move(dependencies);
    if (!d_.configurationValue) d_.configurationValue = processConfigurationValue;
    if (!d_.defaults) d_.defaults = &platform::UserDefaults::standard();
    if (!d_.openURL) d_.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!d_.makeAuthSession) d_.makeAuthSession = DesktopWebAuthenticationSession::factory();
    if (!d_.scheduler) d_.scheduler = &platform::Scheduler::main();
    if (!d_.clock) d_.clock = &platform::Clock::system();
}

kit::Environment BrindleServicesCoordinator::environmentFor(BrindleServicesServer server) const {
    const kit::Environment builtIn =
        server == BrindleServicesServer::test ? kit::Environment::test() : kit::Environment::production();
    const std::string name = server == BrindleServicesServer::test ? "BRINDLE_SERVICES_TEST_BASE_URL"
                                                                   : "BRINDLE_SERVICES_PRODUCTION_BASE_URL";
    const auto value = d_.configurationValue(name);
    // Unset and blank both mean no override, so a variable holding only spaces leaves the built-in
    // server in place.
    if (!value || trimmed(*value).empty()) return builtIn;
    const QUrl url(QString::fromStdString(trimmed(*value)));
    if (!kit::isPermittedTransferURL(url)) {
        // Names the setting but not its value, and goes on with the built-in server instead of
        // failing.
        accountLog().error(name + " is ignored: only https, or http on the loopback address, is taken");
        return builtIn;
    }
    // Only the base URL is replaced; the reverb settings stay those of the built-in environment
    // for the same server.
    return kit::Environment::custom(url, builtIn.reverbHost(), builtIn.reverbPort(), builtIn.reverbKey(),
                                    builtIn.reverbUseTLS());
}

std::string BrindleServicesCoordinator::baseURLText() const {
    return environmentFor(selectedServer_).baseURL().toString().toStdString();
}

void BrindleServicesCoordinator::logAuthEvent(const std::string& event, const std::string& given) {
    // Details carry text from links and answers: one line each, of a bounded size.
    const std::string detail = platform::loggableText(given, kLogDetailLimit);
    authDebugEvents_.push_back(
        {Uuid::generate(), authLogTimeText(d_.clock->now()) + " " + event + " " + detail});
    // Drops from the front, so the newest kLogLimit events remain. One event over the limit
    // removes just the oldest.
    if (authDebugEvents_.size() > kLogLimit)
        authDebugEvents_.erase(
            authDebugEvents_.begin(),
            authDebugEvents_.begin() + static_cast<std::ptrdiff_t>(authDebugEvents_.size() - kLogLimit));
    // The detail is one line already: the trace writer takes it as it is.
    const std::string line = "[WHARFSIDE_BRINDLE_AUTH] " + event + " " + detail;
    // The console line has a prefix but no time; the time goes only into the event kept above.
    if (d_.console)
        d_.console(line);
    else
        platform::writeOneLineToConsole(line);
    // Directly connected listeners run inside this call and see the state in the middle of an
    // operation: at "refresh.success" the refreshing flag is still set.
    emit changed();
}

void BrindleServicesCoordinator::showError(const std::exception& error) {
    assign(errorMessage_, std::string(error.what()));
}

void BrindleServicesCoordinator::configureServices() {
    std::optional<std::string> key = d_.configurationValue("BRINDLE_SERVICES_APP_KEY");
    if (key) key = trimmed(*key);
    // A key with "$(" in it is taken for a build variable that was not filled in and is dropped,
    // so the app counts as not configured instead of sending that text as its key.
    if (key && (key->empty() || key->find("$(") != std::string::npos)) key.reset();
    const std::string name = asciiLowercased(
        trimmed(d_.configurationValue("BRINDLE_SERVICES_ENVIRONMENT").value_or("production")));
    // After trimming and lower-casing, " Local " selects the test server. Any other name, a
    // misspelt one included, selects production.
    const auto server =
        name == "test" || name == "local" ? BrindleServicesServer::test : BrindleServicesServer::production;
    configure(key, server, true);
}

// The steps depend on their order: the kit is configured, then its session is bound, then the
// saved session is restored if asked. configureServices asks for the restore; a server switch does
// not.
void BrindleServicesCoordinator::configure(std::optional<std::string> appKey, BrindleServicesServer server,
                                           bool restore) {
    configuredAppKey_ = appKey;
    // Set before the log call, since baseURLText reads the selected server; the other way round,
    // the line would show the former server's address.
    assign(selectedServer_, server);
    logAuthEvent("configure", "server=" + std::string(toRaw(server)) + " base_url=" + baseURLText() +
                                  " app_key_present=" + (appKey && !appKey->empty() ? "true" : "false"));
    // Called even without a key, with empty text in its place, because bindSession reads the kit's
    // session in either case. The operations then stop at isConfigured_.
    kit::BrindleServices::configure(appKey.value_or(""), kit::AppIdentifier::wharfside,
                                    environmentFor(server), d_.tokenStore, d_.transport);
    assign(isConfigured_, appKey && !appKey->empty());
    bindSession();
    // Must come after isConfigured_ is assigned, as restoreSession returns at once while it is
    // false.
    if (restore) restoreSession();
}

void BrindleServicesCoordinator::bindSession() {
    // The former session's subscriptions are cut first, so that it can no longer write into the
    // state now taken from the new one.
    for (const auto& connection : cancellables_) QObject::disconnect(connection);
    cancellables_.clear();
    sessionContext_ = std::make_unique<QObject>();
    const auto session = kit::BrindleServices::session();
    // Copied directly and announced once below, so that listeners do not see the new account
    // beside the former user.
    account_ = session->account();
    user_ = session->user();
    isAuthenticated_ = session->isAuthenticated();
    emit changed();
    publishCloudAccountContext();
    // Each subscription is first given the current value, which is the one just copied.
    cancellables_.push_back(session->subscribeAccount(sessionContext_.get(), [this](const auto& account) {
        assign(account_, account);
        publishCloudAccountContext();
    }));
    cancellables_.push_back(session->subscribeUser(sessionContext_.get(), [this](const auto& user) {
        assign(user_, user);
        publishCloudAccountContext();
    }));
    cancellables_.push_back(
        session->subscribeStatus(sessionContext_.get(), [this](const kit::AuthStatus& status) {
            assign(isAuthenticated_, status.value == kit::AuthStatus::Case::authenticated);
            publishCloudAccountContext();
            // Comes after the publishing, so that the configuration is applied with the new user
            // and sign-in state already handed over.
            if (d_.cloud) d_.cloud->applyCloudConfigurationToAll();
        }));
}

void BrindleServicesCoordinator::publishCloudAccountContext() {
    if (!d_.cloud) return;
    // The account's id comes first, the user's serves while there is no account, and with neither
    // the cloud side is told that there is no user.
    std::optional<std::string> userID = account_ ? std::optional(account_->id)
                                        : user_  ? std::optional(user_->id)
                                                 : std::nullopt;
    d_.cloud->updateCloudConnectionForAll(userID, std::string(toRaw(selectedServer_)), isAuthenticated_);
}

void BrindleServicesCoordinator::selectServer(BrindleServicesServer server) {
    // Choosing the current server, or any server while a switch is running, does nothing.
    if (server == selectedServer_ || isSwitchingServer_) return;
    endBrowserWait();
    assign(isSwitchingServer_, true);
    assign(isAuthenticating_, false);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Switching Brindle Services server..."));
    logAuthEvent("server.switch", "server=" + std::string(toRaw(server)));
    const auto key = configuredAppKey_;
    // Runs after this method has returned, hence the copies of the key and server. The flag is
    // lowered last, which keeps a second switch out until the new server is configured.
    const auto finish = [this, key, server] {
        d_.defaults->set(kServerKey, std::string(toRaw(server)));
        // No restore here: the user is asked to sign in again on the new server.
        configure(key, server, false);
        assign(statusMessage_,
               "Using " + displayName(server) + ". Sign in again to authenticate with this server.");
        assign(isSwitchingServer_, false);
    };
    if (!isConfigured_) {
        // There is nothing to log out of, yet the switch still finishes through the event loop, so
        // callers see the same order of events on both paths. Qt drops the call if this object
        // goes first.
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
        return;
    }
    // The logout still goes out under the former configuration, since configure runs only in
    // finish. A failed logout is logged and does not hold up the switch.
    whenDone<void>(kit::BrindleServices::auth()->logout(), [this, finish](std::future<void>& done) {
        try {
            done.get();
        } catch (const std::exception& error) {
            logAuthEvent("server.logout_failed", debugDescription(error));
        }
        finish();
    });
}

// Shared by refresh and restore. The account comes from the fetched profile, but the user and the
// sign-in state are read from the session at this moment; an earlier error message is cleared.
void BrindleServicesCoordinator::takeProfile(const kit::AccountProfile& profile) {
    const auto session = kit::BrindleServices::session();
    assign(account_, profile);
    assign(user_, session->user());
    assign(isAuthenticated_, session->isAuthenticated());
    assign(errorMessage_, std::nullopt);
}

void BrindleServicesCoordinator::refreshAccount() {
    if (!isConfigured_ || isRefreshingAccount_) return;
    assign(isRefreshingAccount_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Refreshing Brindle Services account..."));
    // Points into account_, so it is read for the log line before the fetch can bring a new
    // account.
    const auto* storage = storageOf(account_);
    logAuthEvent("refresh.start", "server=" + std::string(toRaw(selectedServer_)) + " current_storage_plan=" +
                                      (storage && storage->plan ? storage->plan->key : "missing"));
    whenDone<kit::AccountProfile>(
        kit::BrindleServices::auth()->fetchProfile(), [this](std::future<kit::AccountProfile>& done) {
            try {
                // Rethrows whatever the call failed with, which is how a failure reaches the
                // handler below.
                const auto profile = done.get();
                takeProfile(profile);
                assign(statusMessage_, std::string("Brindle Services account refreshed."));
                logAuthEvent("refresh.success", accountLogSummary(profile));
            } catch (const std::exception& error) {
                // Cleared so that the "Refreshing" text does not stay beside the error.
                assign(statusMessage_, std::nullopt);
                showError(error);
                logAuthEvent("refresh.failure", debugDescription(error));
            }
            // Outside the try block, so both outcomes lower the flag; left up, it would turn away
            // every later refresh.
            assign(isRefreshingAccount_, false);
        });
}

// Works quietly: a failure goes to the log only and sets no message for the user, as having no
// saved session is an ordinary start.
void BrindleServicesCoordinator::restoreSession() {
    if (!isConfigured_ || isRestoringSession_) return;
    assign(isRestoringSession_, true);
    logAuthEvent("restore.start", "server=" + std::string(toRaw(selectedServer_)));
    whenDone<kit::AccountProfile>(
        kit::BrindleServices::auth()->fetchProfile(), [this](std::future<kit::AccountProfile>& done) {
            try {
                const auto profile = done.get();
                takeProfile(profile);
                logAuthEvent("restore.success", accountLogSummary(profile));
            } catch (const kit::BrindleError& error) {
                // A missing session is logged as a miss, told apart by whether the kit or the
                // server's 401 reported it. Other errors of the kit are logged as errors. This
                // handler must stand before the one for std::exception, which would catch them
                // too.
                if (!isMissingSession(error))
                    logAuthEvent("restore.error", debugDescription(error));
                else if (error.kind() == kit::BrindleError::Kind::unauthenticated)
                    logAuthEvent("restore.miss", "No valid persisted session");
                else
                    logAuthEvent("restore.miss", "Persisted session returned HTTP 401");
            } catch (const std::exception& error) {
                logAuthEvent("restore.error", debugDescription(error));
            }
            assign(isRestoringSession_, false);
        });
}

void BrindleServicesCoordinator::signOut() {
    // Refused during a server switch, which does its own logout.
    if (!isConfigured_ || isSwitchingServer_) return;
    assign(isAuthenticating_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Signing out..."));
    // The account, user and sign-in state are not changed here; they follow the session through
    // the subscriptions made in bindSession.
    whenDone<void>(kit::BrindleServices::auth()->logout(), [this](std::future<void>& done) {
        try {
            done.get();
        } catch (const std::exception& error) {
            showError(error);
        }
        assign(statusMessage_, std::nullopt);
        assign(isAuthenticating_, false);
    });
}

void BrindleServicesCoordinator::openDashboard(kit::DashboardDestination destination) {
    // The missing key is reported ahead of the missing sign-in, because without a key signing in
    // is not possible either.
    if (!isConfigured_ || !isAuthenticated_) {
        assign(
            errorMessage_,
            std::string(!isConfigured_
                            ? "Brindle Services is missing BRINDLE_SERVICES_APP_KEY in the app configuration."
                            : "Sign in to Brindle Services before opening the dashboard."));
        assign(statusMessage_, std::nullopt);
        return;
    }
    // A second request while one is running is dropped and leaves the first one's messages alone.
    if (isOpeningDashboard_) return;
    // Packages and billing share the same message texts; only the log line, through the name,
    // tells them apart.
    const bool dashboard = destination == kit::DashboardDestination::dashboard;
    const std::string name = destinationName(destination);
    assign(isOpeningDashboard_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string(dashboard ? "Opening Brindle Services dashboard..."
                                                 : "Opening Brindle Services packages..."));
    logAuthEvent("dashboard.request",
                 "server=" + std::string(toRaw(selectedServer_)) + " destination=" + name);
    whenDone<kit::DashboardLoginLink>(
        kit::BrindleServices::auth()->dashboardLink(destination),
        [this, dashboard, name](std::future<kit::DashboardLoginLink>& done) {
            try {
                const auto link = done.get();
                // Only the host is logged, as the full address is a login link.
                logAuthEvent("dashboard.link", "host=" + logHost(link.dashboardUrl) + " destination=" + name +
                                                   " expires_at=" + authLogTimeText(link.expiresAt));
                // Only a web page is opened: the service's answer must not reach other handlers.
                const bool opened =
                    link.dashboardUrl.scheme().toLower() == "https" && d_.openURL(link.dashboardUrl);
                // A link that is not https counts as not opened, without openURL being called, and
                // so gets the same message and log event as a browser that refused.
                if (opened) {
                    assign(statusMessage_,
                           std::string(dashboard ? "Brindle Services dashboard opened in your browser."
                                                 : "Brindle Services packages opened in your browser."));
                } else {
                    assign(statusMessage_, std::nullopt);
                    assign(errorMessage_, std::string(kBrowserLinkRefused));
                    logAuthEvent("dashboard.open_failed", "workspace_open_returned_false");
                }
            } catch (const std::exception& error) {
                assign(statusMessage_, std::nullopt);
                showError(error);
                logAuthEvent("dashboard.failure", debugDescription(error));
            }
            assign(isOpeningDashboard_, false);
        });
}

// True unless all four hold: storage state, a plan, the status "active" and permission to upload.
// A plan whose status is "read_only" therefore still gives true.
bool BrindleServicesCoordinator::requiresStoragePackage(const std::optional<kit::AccountProfile>& account) {
    const auto* storage = storageOf(account);
    return !(storage && storage->plan && storage->status == "active" && storage->actions.upload);
}

std::string BrindleServicesCoordinator::storagePlanSummary() const {
    if (!isAuthenticated_) return "Not active";
    const auto* storage = storageOf(account_);
    // The plan's name is shown whatever its status; storageStatusText tells the status.
    return storage && storage->plan ? storage->plan->name : "Plan unavailable";
}

std::string BrindleServicesCoordinator::storageStatusText() const {
    if (!isAuthenticated_) return "Available after sign in";
    const auto* storage = storageOf(account_);
    if (!storage) return "Plan unavailable";
    static const std::pair<const char*, const char*> kTexts[] = {{"active", "Opted in"},
                                                                 {"cancelling", "Cancelling"},
                                                                 {"no_plan", "No active plan"},
                                                                 {"payment_processing", "Payment processing"},
                                                                 {"read_only", "Read-only"}};
    // Compared exactly, upper and lower case included. A status not in the table gets the same
    // text as an account without storage.
    for (const auto& [status, text] : kTexts)
        if (storage->status == status) return text;
    return "Plan unavailable";
}

}  // namespace wharfside
