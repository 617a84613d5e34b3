#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AuthDebugLog.h"
#include "WebAuthenticationSession.h"
#include "platform/RawEnum.h"
#include "platform/Scheduler.h"
#include "services/kit/AccountModels.h"
#include "services/kit/Environment.h"
#include "services/kit/SignInModels.h"

namespace wharfside {

namespace kit {
class HTTPTransport;
class TokenStore;
}  // namespace kit
namespace platform {
class Clock;
class UserDefaults;
}  // namespace platform

enum class BrindleServicesServer { test, production };

template <>
struct EnumTraits<BrindleServicesServer> {
    static constexpr std::string_view name = "BrindleServicesServer";
    static constexpr std::pair<BrindleServicesServer, std::string_view> cases[] = {
        {BrindleServicesServer::test, "test"}, {BrindleServicesServer::production, "production"}};
};

// Who is signed in, for the cloud shelf; until it exists nothing receives it.
class CloudAccountReceiver {
  public:
    virtual ~CloudAccountReceiver() = default;
    virtual void updateCloudConnectionForAll(std::optional<std::string> userID, const std::string& server,
                                             bool isAuthenticated) = 0;
    virtual void applyCloudConfigurationToAll() = 0;
};

// The application's one contact with the account kit: configures it at launch, restores the stored
// sign-in, refreshes the account, signs out, switches servers, and keeps the signed-in account in
// step with the kit's session. Main thread; `changed` announces every change of its state.
class BrindleServicesCoordinator : public QObject {
    Q_OBJECT

  public:
    // What the coordinator reaches outside the kit; the program's own by default.
    struct Dependencies {
        // A configuration value: the environment variable, else the build's setting.
        std::function<std::optional<std::string>(const std::string& name)> configurationValue;
        // The kit's keyring store and Qt Network when empty.
        std::shared_ptr<kit::TokenStore> tokenStore;
        std::shared_ptr<kit::HTTPTransport> transport;
        // Opens a link in the default browser; whether it was taken.
        std::function<bool(const QUrl&)> openURL;
        platform::UserDefaults* defaults = nullptr;
        CloudAccountReceiver* cloud = nullptr;
        // Where the "[WHARFSIDE_BRINDLE_AUTH] " lines go; standard output when empty.
        std::function<void(const std::string&)> console;
        // The system's sign-in window; this desktop's, which refuses, when empty.
        WebAuthenticationSessionFactory makeAuthSession;
        // When a sign-in's page expires; the main loop and the system clock when empty.
        platform::Scheduler* scheduler = nullptr;
        const platform::Clock* clock = nullptr;
    };

    static constexpr std::size_t kLogLimit = 30;
    // The longest detail of a sign-in log line; longer outside text is cut.
    static constexpr std::size_t kLogDetailLimit = 2048;
    // A sign-in page is given at least this long (seconds), whatever the clocks say.
    static constexpr double kMinimumSignInSeconds = 60;
    static constexpr const char* kServerKey = "brindleServicesServer";
    static constexpr const char* kBrowserLinkRefused =
        "The desktop could not open the Brindle Services browser link.";

    BrindleServicesCoordinator();
    explicit BrindleServicesCoordinator(Dependencies dependencies);
    ~BrindleServicesCoordinator() override;
    static BrindleServicesCoordinator& shared();
    // Replaces what the shared coordinator reaches (before `configureServices`).
    void setDependencies(Dependencies dependencies);

    void configureServices();
    void configure(std::optional<std::string> appKey, BrindleServicesServer server, bool restoreSession);
    void selectServer(BrindleServicesServer server);
    void refreshAccount();
    void restoreSession();
    void signOut();
    void openDashboard(kit::DashboardDestination destination);

    // The browser sign-in: the login page opens, and the "wharfside://auth/callback" it returns to
    // (from the sign-in window or the link handler) is exchanged once for a signed-in session. Only
    // a callback of the flow the last start began, while it is waited for, is taken: any other
    // link is logged once and changes nothing. The wait ends with the flow's expiry or the user's
    // Cancel.
    static const QUrl& authCallbackURL();
    void startSignIn();
    void cancelSignIn();
    void completeSignIn(const QUrl& callbackURL);
    // What becomes of a callback link: exchanged, known already (a second delivery), or ignored.
    enum class CallbackFate { exchange, duplicate, ignore };
    CallbackFate callbackFate(const QUrl& callbackURL) const;
    // A sign-in waits for its login page or the browser: the page may still be abandoned.
    bool isWaitingForBrowser() const { return isStartingSignIn_ || pendingSignIn_.has_value(); }
    // A callback by its scheme, host, "status", "flow_id", "code" and "reason", joined by "|".
    static std::string callbackKey(const QUrl& callbackURL);

    static bool requiresStoragePackage(const std::optional<kit::AccountProfile>& account);
    bool storagePackageRequired() const { return requiresStoragePackage(account_); }
    std::string storagePlanSummary() const;
    std::string storageStatusText() const;

    void logAuthEvent(const std::string& event, const std::string& detail);

    bool isConfigured() const { return isConfigured_; }
    bool isAuthenticating() const { return isAuthenticating_; }
    bool isOpeningDashboard() const { return isOpeningDashboard_; }
    bool isRefreshingAccount() const { return isRefreshingAccount_; }
    bool isRestoringSession() const { return isRestoringSession_; }
    bool isSwitchingServer() const { return isSwitchingServer_; }
    BrindleServicesServer selectedServer() const { return selectedServer_; }
    const std::optional<kit::AccountProfile>& account() const { return account_; }
    const std::optional<kit::User>& user() const { return user_; }
    bool isAuthenticated() const { return isAuthenticated_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    const std::vector<AuthDebugEvent>& authDebugEvents() const { return authDebugEvents_; }

    // The environment of a server: the built-in one, or the base URL its configuration value names
    // ("BRINDLE_SERVICES_TEST_BASE_URL", "BRINDLE_SERVICES_PRODUCTION_BASE_URL") when that is https,
    // or http on the loopback address.
    kit::Environment environmentFor(BrindleServicesServer server) const;

  signals:
    void changed();

  private:
    template <class T>
    void whenDone(std::future<T> future, std::function<void(std::future<T>&)> done);
    template <class Member, class Value>
    void assign(Member& member, Value value);
    void bindSession();
    void publishCloudAccountContext();
    // A fetched profile, with the user and status of the kit's session.
    void takeProfile(const kit::AccountProfile& profile);
    void showError(const std::exception& error);
    std::string baseURLText() const;
    void openBrowser(const kit::BrowserLoginStart& start);
    void finishAuthSession(std::optional<QUrl> callbackURL, std::exception_ptr error);
    // Forgets the sign-in under way: its window, its flow and its expiry; its answers to come are dropped.
    void endBrowserWait();
    void expireSignIn(const std::string& flowId);

    Dependencies d_;
    bool isConfigured_ = false;
    bool isAuthenticating_ = false;
    bool isOpeningDashboard_ = false;
    bool isRefreshingAccount_ = false;
    bool isRestoringSession_ = false;
    bool isSwitchingServer_ = false;
    BrindleServicesServer selectedServer_ = BrindleServicesServer::production;
    std::optional<kit::AccountProfile> account_;
    std::optional<kit::User> user_;
    bool isAuthenticated_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> statusMessage_;
    std::vector<AuthDebugEvent> authDebugEvents_;
    std::optional<std::string> configuredAppKey_;
    std::vector<QMetaObject::Connection> cancellables_;
    std::unique_ptr<QObject> sessionContext_;
    std::unique_ptr<WebAuthenticationSession> authSession_;
    std::set<std::string> authCallbackKeysInFlight_;
    std::set<std::string> handledAuthCallbackKeys_;
    // The flow whose callback is waited for, and when its page expires.
    struct PendingSignIn {
        std::string flowId;
        platform::Scheduler::Task expiry;
    };
    std::optional<PendingSignIn> pendingSignIn_;
    bool isStartingSignIn_ = false;
    // Each start and cancel counts on: a start's answer for an earlier count is dropped.
    int signInAttempt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
