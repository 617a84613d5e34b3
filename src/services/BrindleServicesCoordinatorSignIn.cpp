// The browser sign-in of the account coordinator: the login page, its callback and the exchange.
#include <QCoreApplication>
#include <algorithm>

#include "BrindleServicesCoordinator.h"
#include "BrindleServicesCoordinatorTasks.h"
#include "platform/Clock.h"
#include "services/kit/AuthManager.h"
#include "services/kit/BrindleError.h"
#include "services/kit/BrindleServices.h"

namespace wharfside {

namespace {

// The value of the first query item of that name; nothing when it is missing or has no value.
std::optional<std::string> firstItem(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& items, std::string_view name) {
    // The first item of that name decides, even when it carries no value: for the pairs (code,
    // nothing) and (code, "7") the result is nothing, not "7".
    for (const auto& [itemName, value] : items)
        if (itemName == name) return value;
    return std::nullopt;
}

}  // namespace

// The URL is built on the first call and lives until the program ends, so callers may keep the
// reference. The service gets the whole URL as its return address, while the sign-in window gets
// only its scheme.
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
    // Returning here, before the earlier wait is ended, leaves the rest of the sign-in state as it
    // was.
    if (!isConfigured_) {
        assign(errorMessage_,
               std::string("Brindle Services is missing BRINDLE_SERVICES_APP_KEY in the app configuration."));
        assign(statusMessage_, std::nullopt);
        return;
    }
    // A second start replaces the first: its window closes and its flow is no longer waited for.
    endBrowserWait();
    const int attempt = ++signInAttempt_;
    assign(isStartingSignIn_, true);
    assign(isAuthenticating_, true);
    assign(errorMessage_, std::nullopt);
    assign(statusMessage_, std::string("Opening Brindle Services sign in..."));
    // Duplicates are known only within one sign-in. After this, a late link of an earlier flow is
    // classed as ignored rather than duplicate, because its flow_id does not match the pending
    // one.
    authCallbackKeysInFlight_.clear();
    handledAuthCallbackKeys_.clear();
    logAuthEvent("start.request", "server=" + std::string(toRaw(selectedServer_)) +
                                      " base_url=" + baseURLText() +
                                      " callback=" + authCallbackURL().toString().toStdString());
    whenDone<kit::BrowserLoginStart>(
        kit::BrindleServices::auth()->startBrowserLogin(authCallbackURL()),
        [this, attempt](std::future<kit::BrowserLoginStart>& done) {
            // Cancelled or started again meanwhile: this answer is nobody's.
            if (attempt != signInAttempt_) return;
            // Cleared before the result is read, so that success and failure both leave it false.
            // On success pendingSignIn_ takes over as the sign of waiting.
            assign(isStartingSignIn_, false);
            std::optional<kit::BrowserLoginStart> start;
            try {
                // get() rethrows a failure stored in the future, so a failed request and a refused
                // address end in the same handler below.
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
            logAuthEvent("start.success", "flow_id=" + start->flowId +
                                              " login_host=" + logHost(start->loginUrl) +
                                              " expires_at=" + authLogTimeText(start->expiresAt));
            // The page is waited for until it expires; a clock running ahead of
            // the service's still leaves the user a minute.
            const double remaining = std::max(
                start->expiresAt.secondsSinceReferenceDate - d_.clock->now().secondsSinceReferenceDate,
                kMinimumSignInSeconds);
            const std::string flowId = start->flowId;
            // The flow is recorded before the browser opens, because callbackFate takes a callback
            // only while its flow is pending. The delay in numbers: expiry at 1000 and clock at
            // 700 give 300 seconds; with the clock at 980 the 20 left are raised to 60, as is a
            // negative rest.
            pendingSignIn_ = PendingSignIn{
                flowId, d_.scheduler->schedule(remaining, [this, alive = std::weak_ptr(alive_), flowId] {
                    // The task may come due after the coordinator is gone, so `this` is touched
                    // only when the flag can still be locked and is true.
                    if (const auto living = alive.lock(); living && *living) expireSignIn(flowId);
                })};
            // pendingSignIn_ was set directly and not through assign, so the signal is sent by
            // hand.
            emit changed();
            openBrowser(*start);
        });
}

// Shared by restart, cancel, expiry, a refused browser and an accepted callback. It leaves
// isAuthenticating_ and the messages alone, since each caller sets its own, and it can be called
// when nothing is under way.
void BrindleServicesCoordinator::endBrowserWait() {
    // Counted before the window is cancelled, so whatever the window still reports carries an old
    // number and is dropped in openBrowser's handler.
    ++signInAttempt_;
    if (authSession_) authSession_->cancel();
    authSession_.reset();
    if (pendingSignIn_) pendingSignIn_->expiry.cancel();
    pendingSignIn_.reset();
    if (isStartingSignIn_) assign(isStartingSignIn_, false);
    emit changed();
}

void BrindleServicesCoordinator::cancelSignIn() {
    // Once a callback has been accepted the wait is over, so a cancel during the exchange changes
    // nothing.
    if (!isWaitingForBrowser()) return;
    endBrowserWait();
    assign(isAuthenticating_, false);
    assign(statusMessage_, std::nullopt);
    assign(errorMessage_, std::string("Sign in was cancelled."));
    logAuthEvent("browser.cancelled", "user_cancelled");
}

void BrindleServicesCoordinator::expireSignIn(const std::string& flowId) {
    // An expiry counts only for the flow still pending; one that comes after the flow was
    // answered, cancelled or replaced does nothing.
    if (!pendingSignIn_ || pendingSignIn_->flowId != flowId) return;
    endBrowserWait();
    assign(isAuthenticating_, false);
    assign(statusMessage_, std::nullopt);
    assign(errorMessage_,
           std::string("The sign-in page expired. Sign in again to connect Brindle Services."));
    logAuthEvent("browser.expired", "flow_id=" + flowId);
}

// The sign-in window is tried first and the default browser second. By either way the callback
// ends in completeSignIn, and the pending flow and its expiry stay in force meanwhile.
void BrindleServicesCoordinator::openBrowser(const kit::BrowserLoginStart& start) {
    const QString scheme = authCallbackURL().scheme();
    logAuthEvent("browser.open", "login_host=" + logHost(start.loginUrl) + " callback_scheme=" +
                                     (scheme.isEmpty() ? "unknown" : scheme.toStdString()));
    std::weak_ptr<bool> alive = alive_;
    const int attempt = signInAttempt_;
    authSession_ =
        d_.makeAuthSession(start.loginUrl, scheme.toStdString(),
                           [this, alive, attempt](std::optional<QUrl> callbackURL, std::exception_ptr error) {
                               // The window's answer is queued to the application's thread and
                               // handled in a later turn of the event loop, not inside the
                               // window's own call. finishAuthSession can therefore destroy the
                               // window object. The checks sit in the queued part because the
                               // coordinator may go, or the count may move, before it runs.
                               QMetaObject::invokeMethod(
                                   QCoreApplication::instance(),
                                   [this, alive, attempt, callbackURL, error] {
                                       const auto living = alive.lock();
                                       // A window of an earlier start, or one cancelled, ends unheard.
                                       if (living && *living && attempt == signInAttempt_)
                                           finishAuthSession(callbackURL, error);
                                   },
                                   Qt::QueuedConnection);
                           });
    // No window object and a window that will not start are treated alike: both fall through to
    // the browser.
    if (authSession_ && authSession_->start()) return;
    if (!d_.openURL(start.loginUrl)) {
        // Without a browser no callback can come: the sign-in ends here instead of waiting forever.
        endBrowserWait();
        assign(isAuthenticating_, false);
        assign(statusMessage_, std::nullopt);
        assign(errorMessage_, std::string(kBrowserLinkRefused));
        logAuthEvent("browser.open_failed", "workspace_open_returned_false");
        return;
    }
    // isAuthenticating_ stays true here; the wait now ends by a callback link, the expiry or a
    // cancel.
    assign(statusMessage_, std::string("Complete sign in in your browser to return to Wharfside."));
    logAuthEvent("browser.fallback", "opened_external_browser");
}

void BrindleServicesCoordinator::finishAuthSession(std::optional<QUrl> callbackURL,
                                                   std::exception_ptr error) {
    // The window has already finished, so it is released without cancel(). The flow must stay
    // pending at this point: ending the wait before completeSignIn would make callbackFate ignore
    // the very callback just received.
    authSession_.reset();
    if (callbackURL) {
        logAuthEvent("browser.session_callback", parseAuthCallback(*callbackURL));
        completeSignIn(*callbackURL);
        return;
    }
    endBrowserWait();
    assign(isAuthenticating_, false);
    assign(statusMessage_, std::nullopt);
    // A window that ends with neither callback nor error closes the sign-in without a message.
    if (!error) return;
    try {
        // Rethrowing is the way to learn the type inside an exception_ptr; a user's cancel is then
        // told apart from real failures and gets its own text.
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

BrindleServicesCoordinator::CallbackFate BrindleServicesCoordinator::callbackFate(
    const QUrl& callbackURL) const {
    const std::string key = callbackKey(callbackURL);
    // Checked before the flow, because an accepted callback clears pendingSignIn_: its second
    // delivery would otherwise be classed as ignored.
    if (authCallbackKeysInFlight_.count(key) || handledAuthCallbackKeys_.count(key))
        return CallbackFate::duplicate;
    // Any page or program can open a callback link: only the flow this run waits for is exchanged,
    // so nobody can sign the user into an account of theirs, nor put their text on the page.
    const auto flowId = firstItem(kit::callbackQueryItems(callbackURL), "flow_id");
    // While "f1" is awaited, a link with "f2", one without flow_id, and any new link when nothing
    // is pending are all ignored.
    if (!pendingSignIn_ || !flowId || *flowId != pendingSignIn_->flowId) return CallbackFate::ignore;
    return CallbackFate::exchange;
}

void BrindleServicesCoordinator::completeSignIn(const QUrl& callbackURL) {
    // Must run before endBrowserWait below, which clears the flow that the decision depends on.
    switch (callbackFate(callbackURL)) {
        case CallbackFate::duplicate:
            logAuthEvent("callback.duplicate_ignored", parseAuthCallback(callbackURL));
            return;
        case CallbackFate::ignore:
            logAuthEvent("callback.unknown_flow_ignored", parseAuthCallback(callbackURL));
            return;
        case CallbackFate::exchange:
            break;
    }
    const std::string key = callbackKey(callbackURL);
    // The flow is answered: a further callback of it is no longer taken.
    endBrowserWait();
    // The key stays in this set until the answer arrives and then moves to the handled set, so a
    // repeated link is recognised during the exchange and after it.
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
                // Emptying the profile keeps the storage step below from running after a failure,
                // even one thrown once the profile had been fetched.
                profile.reset();
                assign(statusMessage_, std::nullopt);
                showError(error);
                logAuthEvent("exchange.failure", debugDescription(error));
            }
            if (profile && requiresStoragePackage(profile)) {
                logAuthEvent("packages.required", accountLogSummary(*profile));
                // Replaces the "connected" text set above: the account is signed in, but a package
                // has still to be chosen on the page opened next.
                assign(statusMessage_,
                       std::string("Choose a Brindle Services storage package to enable Shelf cloud sync."));
                openDashboard(kit::DashboardDestination::packages);
            }
            authCallbackKeysInFlight_.erase(key);
            // Failed exchanges are recorded too, so the same link is not exchanged again until a
            // new start clears the set.
            handledAuthCallbackKeys_.insert(key);
            assign(isAuthenticating_, false);
        });
}

}  // namespace wharfside
