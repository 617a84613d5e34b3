// The browser sign-in of the account coordinator: the login page, its callback and the exchange.
#include <QCoreApplication>

#include "BrindleServicesCoordinator.h"
#include "BrindleServicesCoordinatorTasks.h"
#include "services/kit/AuthManager.h"
#include "services/kit/BrindleError.h"
#include "services/kit/BrindleServices.h"

namespace wharfside {

namespace {

// The value of the first query item of that name; nothing when it is missing or has no value.
std::optional<std::string> firstItem(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& items, std::string_view name) {
    for (const auto& [itemName, value] : items)
        if (itemName == name) return value;
    return std::nullopt;
}

}  // namespace

const QUrl& BrindleServicesCoordinator::authCallbackURL() {
    static const QUrl url(QStringLiteral("wharfside://auth/callback"));
    return url;
}

std::string BrindleServicesCoordinator::callbackKey(const QUrl& url) {
    if (!url.isValid()) return url.toString().toStdString();
    const auto items = kit::callbackQueryItems(url);
    std::string key = url.scheme().toStdString() + "|" + url.host().toStdString();
    for (const char* name : {"status", "flow_id", "code", "reason"})
        key += "|" + firstItem(items, name).value_or("");
    return key;
}

void BrindleServicesCoordinator::startSignIn() {
    if (!isConfigured_) {
        assign(errorMessage_,
               std::string("Brindle Services is missing BRINDLE_SERVICES_APP_KEY in the app configuration."));
        assign(statusMessage_, std::nullopt);
        return;
    }
    assign(isAuthenticating_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Opening Brindle Services sign in..."));
    authCallbackKeysInFlight_.clear();
    handledAuthCallbackKeys_.clear();
    logAuthEvent("start.request", "server=" + std::string(toRaw(selectedServer_)) +
                                      " base_url=" + baseURLText() +
                                      " callback=" + authCallbackURL().toString().toStdString());
    whenDone<kit::BrowserLoginStart>(kit::BrindleServices::auth()->startBrowserLogin(authCallbackURL()),
                                     [this](std::future<kit::BrowserLoginStart>& done) {
                                         std::optional<kit::BrowserLoginStart> start;
                                         try {
                                             start = done.get();
                                             // The browser is given a web page only: any other address could
                                             // start a program.
                                             if (start->loginUrl.scheme() != "https")
                                                 throw kit::BrindleError::authFlowFailed(std::nullopt);
                                         } catch (const std::exception& error) {
                                             assign(isAuthenticating_, false);
                                             assign(statusMessage_, std::nullopt);
                                             showError(error);
                                             logAuthEvent("start.failure", debugDescription(error));
                                             return;
                                         }
                                         startedFlowIds_.insert(start->flowId);
                                         logAuthEvent("start.success",
                                                      "flow_id=" + start->flowId +
                                                          " login_host=" + logHost(start->loginUrl) +
                                                          " expires_at=" + authLogTimeText(start->expiresAt));
                                         openBrowser(*start);
                                     });
}

void BrindleServicesCoordinator::openBrowser(const kit::BrowserLoginStart& start) {
    const QString scheme = authCallbackURL().scheme();
    logAuthEvent("browser.open", "login_host=" + logHost(start.loginUrl) + " callback_scheme=" +
                                     (scheme.isEmpty() ? "unknown" : scheme.toStdString()));
    std::weak_ptr<bool> alive = alive_;
    authSession_ =
        d_.makeAuthSession(start.loginUrl, scheme.toStdString(),
                           [this, alive](std::optional<QUrl> callbackURL, std::exception_ptr error) {
                               QMetaObject::invokeMethod(
                                   QCoreApplication::instance(),
                                   [this, alive, callbackURL, error] {
                                       if (const auto living = alive.lock(); living && *living)
                                           finishAuthSession(callbackURL, error);
                                   },
                                   Qt::QueuedConnection);
                           });
    if (authSession_ && authSession_->start()) return;
    if (!d_.openURL(start.loginUrl)) {
        // Without a browser no callback can come: the sign-in ends here instead of waiting forever.
        assign(isAuthenticating_, false);
        assign(statusMessage_, std::nullopt);
        assign(errorMessage_, std::string("The browser could not open the Brindle Services link."));
        logAuthEvent("browser.open_failed", "workspace_open_returned_false");
        return;
    }
    assign(statusMessage_, std::string("Complete sign in in your browser to return to Wharfside."));
    logAuthEvent("browser.fallback", "opened_external_browser");
}

void BrindleServicesCoordinator::finishAuthSession(std::optional<QUrl> callbackURL,
                                                   std::exception_ptr error) {
    authSession_.reset();
    if (callbackURL) {
        logAuthEvent("browser.session_callback", parseAuthCallback(*callbackURL));
        completeSignIn(*callbackURL);
        return;
    }
    assign(isAuthenticating_, false);
    assign(statusMessage_, std::nullopt);
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const WebAuthenticationSessionError& failure) {
        if (failure.code() == WebAuthenticationSessionError::Code::canceledLogin) {
            assign(errorMessage_, std::string("Sign in was cancelled."));
            logAuthEvent("browser.cancelled", "user_cancelled");
        } else {
            showError(failure);
            logAuthEvent("browser.error", debugDescription(failure));
        }
    } catch (const std::exception& failure) {
        showError(failure);
        logAuthEvent("browser.error", debugDescription(failure));
    }
}

void BrindleServicesCoordinator::completeSignIn(const QUrl& callbackURL) {
    const std::string key = callbackKey(callbackURL);
    if (authCallbackKeysInFlight_.count(key) || handledAuthCallbackKeys_.count(key)) {
        logAuthEvent("callback.duplicate_ignored", parseAuthCallback(callbackURL));
        return;
    }
    // Any page or program can open a callback link: only a flow that this run started is exchanged,
    // so nobody can sign the user into another account with a code of their own.
    const auto items = kit::callbackQueryItems(callbackURL);
    if (firstItem(items, "status") == "success" &&
        !startedFlowIds_.count(firstItem(items, "flow_id").value_or(""))) {
        logAuthEvent("callback.unknown_flow_ignored", parseAuthCallback(callbackURL));
        return;
    }
    authCallbackKeysInFlight_.insert(key);
    assign(isAuthenticating_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Completing Brindle Services sign in..."));
    logAuthEvent("exchange.start", parseAuthCallback(callbackURL) + " server=" +
                                       std::string(toRaw(selectedServer_)) + " base_url=" + baseURLText());
    whenDone<kit::AccountProfile>(
        kit::BrindleServices::auth()->completeBrowserLogin(callbackURL),
        [this, key](std::future<kit::AccountProfile>& done) {
            std::optional<kit::AccountProfile> profile;
            try {
                profile = done.get();
                takeProfile(*profile);
                assign(statusMessage_, std::string("Brindle Services is connected."));
                logAuthEvent("exchange.success", accountLogSummary(*profile));
            } catch (const std::exception& error) {
                profile.reset();
                assign(statusMessage_, std::nullopt);
                showError(error);
                logAuthEvent("exchange.failure", debugDescription(error));
            }
            if (profile && requiresStoragePackage(profile)) {
                logAuthEvent("packages.required", accountLogSummary(*profile));
                assign(statusMessage_,
                       std::string("Choose an Brindle Services storage package to enable Shelf cloud sync."));
                openDashboard(kit::DashboardDestination::packages);
            }
            authCallbackKeysInFlight_.erase(key);
            handledAuthCallbackKeys_.insert(key);
            assign(isAuthenticating_, false);
        });
}

}  // namespace wharfside
