#include "AuthManager.h"

#include <cctype>

#include "KitTasks.h"

namespace wharfside::kit {

namespace {}  // namespace

std::string pathSegment(std::string_view prefix, std::string_view id) {
    if (id.empty() || id == "." || id == "..")
        throw BrindleError::network("Invalid API URL for route " + std::string(prefix) + std::string(id) +
                                    ".");
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string segment(prefix);
    for (const char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            segment += ch;
        } else {
            segment += '%';
            segment += kDigits[c >> 4];
            segment += kDigits[c & 0xF];
        }
    }
    return segment;
}

std::vector<std::pair<std::string, std::optional<std::string>>> callbackQueryItems(const QUrl& url) {
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    if (!url.isValid() || !url.hasQuery()) return items;
    for (const QString& item : url.query(QUrl::FullyEncoded).split('&', Qt::SkipEmptyParts)) {
        const auto equals = item.indexOf('=');
        const QString name = equals < 0 ? item : item.left(equals);
        std::optional<std::string> value;
        if (equals >= 0) value = QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()).toStdString();
        items.emplace_back(QUrl::fromPercentEncoding(name.toUtf8()).toStdString(), std::move(value));
    }
    return items;
}

struct AuthManager::Parts {
    std::shared_ptr<APIClientProtocol> api;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<SessionState> session;
    std::shared_ptr<DeviceContextProviding> devices;

    DeviceFields device() const { return DeviceFields::from(devices->deviceContext()); }

    // The token is stored before the session says signed in.
    void completeSignIn(const AuthSuccess& success) {
        tokens->save({success.user.id, success.token.plainTextToken});
        runOnMainThread([&] { session->markAuthenticated(success.user, std::nullopt); });
    }

    // Only a stored sign-in is asked about: without a token the service cannot know the user, so any
    // answer it gives is nobody's account. A sign-out while the answer travels leaves it unused too.
    AccountProfile fetchProfile() {
        if (!tokens->load()) throw BrindleError(BrindleError::Kind::unauthenticated);
        const auto envelope = api->send<AccountProfileEnvelope>({HTTPMethod::get, "/me"});
        if (!tokens->load()) throw BrindleError(BrindleError::Kind::unauthenticated);
        runOnMainThread([&] { session->apply(envelope.data); });
        return envelope.data;
    }

    AccountProfile exchange(std::string code, std::optional<std::string> flowId) {
        const auto success = api->send<AuthSuccess>(
            {HTTPMethod::post,
             "/auth/browser/exchange",
             {},
             RequestBody(BrowserLoginExchangeRequest{std::move(code), std::move(flowId), device()})});
        completeSignIn(success);
        return fetchProfile();
    }

    void markPending(const std::string& email) {
        runOnMainThread([&] { session->markPendingVerification(email); });
    }
};

AuthManager::AuthManager(std::shared_ptr<APIClientProtocol> apiClient, std::shared_ptr<TokenStore> tokenStore,
                         std::shared_ptr<SessionState> session,
                         std::shared_ptr<DeviceContextProviding> deviceContextProvider)
    : parts_(std::make_shared<Parts>(Parts{std::move(apiClient), std::move(tokenStore), std::move(session),
                                           std::move(deviceContextProvider)})) {}

std::future<BrowserLoginStart> AuthManager::startBrowserLogin(const QUrl& callbackURL,
                                                              std::optional<std::string> email) {
    return runInBackground<BrowserLoginStart>([parts = parts_, callbackURL, email = std::move(email)] {
        return parts->api->send<BrowserLoginStart>(
            {HTTPMethod::post,
             "/auth/browser/start",
             {},
             RequestBody(BrowserLoginStartRequest{email, callbackURL, parts->device()})});
    });
}

std::future<AccountProfile> AuthManager::completeBrowserLogin(const QUrl& callbackURL) {
    return runInBackground<AccountProfile>([parts = parts_, callbackURL] {
        const auto items = callbackQueryItems(callbackURL);
        const auto first = [&](std::string_view name) -> std::optional<std::string> {
            for (const auto& [itemName, value] : items)
                if (itemName == name) return value;
            return std::nullopt;
        };
        const auto status = first("status");
        if (!status) throw BrindleError(BrindleError::Kind::invalidCallbackURL);
        if (*status == "failed") throw BrindleError::authFlowFailed(first("reason"));
        if (*status != "success") throw BrindleError(BrindleError::Kind::invalidCallbackURL);
        auto code = first("code");
        if (!code) throw BrindleError(BrindleError::Kind::invalidCallbackURL);
        return parts->exchange(std::move(*code), first("flow_id"));
    });
}

std::future<AccountProfile> AuthManager::exchangeBrowserLogin(std::string code,
                                                              std::optional<std::string> flowId) {
    return runInBackground<AccountProfile>(
        [parts = parts_, code = std::move(code), flowId = std::move(flowId)] {
            return parts->exchange(code, flowId);
        });
}

std::future<AccountProfile> AuthManager::fetchProfile() {
    return runInBackground<AccountProfile>([parts = parts_] { return parts->fetchProfile(); });
}

std::future<DashboardLoginLink> AuthManager::dashboardLink(std::optional<DashboardDestination> destination) {
    return runInBackground<DashboardLoginLink>([parts = parts_, destination] {
        return parts->api->send<DashboardLoginLink>({HTTPMethod::post,
                                                     "/auth/dashboard-link",
                                                     {},
                                                     RequestBody(DashboardLoginLinkRequest{destination})});
    });
}

std::future<RegistrationPending> AuthManager::registerAccount(std::string email,
                                                              std::optional<std::string> password,
                                                              std::optional<std::string> name,
                                                              std::string cfTurnstileResponse) {
    return runInBackground<RegistrationPending>([parts = parts_, email = std::move(email),
                                                 password = std::move(password), name = std::move(name),
                                                 turnstile = std::move(cfTurnstileResponse)] {
        const auto pending = parts->api->send<RegistrationPending>(
            {HTTPMethod::post,
             "/auth/register",
             {},
             RequestBody(RegisterRequest{email, password, name, turnstile, parts->device()})});
        parts->markPending(email);
        return pending;
    });
}

std::future<void> AuthManager::verifyEmail(std::string email, std::string code) {
    return runInBackground<void>([parts = parts_, email = std::move(email), code = std::move(code)] {
        parts->completeSignIn(
            parts->api->send<AuthSuccess>({HTTPMethod::post,
                                           "/auth/verify-email",
                                           {},
                                           RequestBody(VerifyEmailRequest{email, code, parts->device()})}));
    });
}

std::future<void> AuthManager::resendVerification(std::string email) {
    return runInBackground<void>([parts = parts_, email = std::move(email)] {
        parts->api->send({HTTPMethod::post,
                          "/auth/resend-verification",
                          {},
                          RequestBody(ResendVerificationRequest{email})});
    });
}

std::future<void> AuthManager::login(std::string email, std::string password) {
    return runInBackground<void>([parts = parts_, email = std::move(email), password = std::move(password)] {
        try {
            parts->completeSignIn(parts->api->send<AuthSuccess>(
                {HTTPMethod::post,
                 "/auth/login",
                 {},
                 RequestBody(LoginRequest{email, LoginRequest::Mode::password, password, parts->device()})}));
        } catch (const BrindleError& error) {
            if (error.kind() == BrindleError::Kind::emailUnverified) parts->markPending(email);
            throw;
        }
    });
}

std::future<void> AuthManager::requestLoginCode(std::string email) {
    return runInBackground<void>([parts = parts_, email = std::move(email)] {
        parts->api->send<EmailCodeIssued>(
            {HTTPMethod::post,
             "/auth/login",
             {},
             RequestBody(LoginRequest{email, LoginRequest::Mode::emailCode, std::nullopt, parts->device()})});
        parts->markPending(email);
    });
}

std::future<void> AuthManager::verifyLoginCode(std::string email, std::string code) {
    return runInBackground<void>([parts = parts_, email = std::move(email), code = std::move(code)] {
        const auto result =
            parts->api->send<LoginCodeResult>({HTTPMethod::post,
                                               "/auth/login/code",
                                               {},
                                               RequestBody(LoginCodeRequest{email, code, parts->device()})});
        if (const auto* success = std::get_if<AuthSuccess>(&result)) {
            parts->completeSignIn(*success);
        } else if (std::get<CodeRetry>(result).requiresCode) {
            throw BrindleError(BrindleError::Kind::verificationCodeInvalid);
        }
    });
}

std::future<void> AuthManager::logout() {
    return runInBackground<void>([parts = parts_] {
        std::exception_ptr sendFailure;
        try {
            parts->api->send({HTTPMethod::post, "/auth/logout"});
        } catch (...) {
            sendFailure = std::current_exception();
        }
        parts->tokens->clear();
        runOnMainThread([&] { parts->session->markSignedOut(); });
        if (sendFailure) std::rethrow_exception(sendFailure);
    });
}

std::future<BrindleJSONObject> AuthManager::passkeyLoginOptions(std::string email) {
    return runInBackground<BrindleJSONObject>([parts = parts_, email = std::move(email)] {
        return parts->api->send<BrindleJSONObject>({HTTPMethod::post,
                                                    "/auth/login/passkey/options",
                                                    {},
                                                    RequestBody(PasskeyLoginOptionsRequest{email})});
    });
}

std::future<void> AuthManager::loginWithPasskey(PasskeyLoginVerifyRequest request) {
    return runInBackground<void>([parts = parts_, request = std::move(request)] {
        parts->completeSignIn(parts->api->send<AuthSuccess>(
            {HTTPMethod::post, "/auth/login/passkey/verify", {}, RequestBody(request)}));
    });
}

std::future<std::vector<Passkey>> AuthManager::listPasskeys() {
    return runInBackground<std::vector<Passkey>>([parts = parts_] {
        return parts->api->send<PasskeyListEnvelope>({HTTPMethod::get, "/auth/passkeys"}).passkeys;
    });
}

std::future<BrindleJSONObject> AuthManager::passkeyRegistrationOptions(std::optional<std::string> name) {
    return runInBackground<BrindleJSONObject>([parts = parts_, name = std::move(name)] {
        return parts->api->send<BrindleJSONObject>(
            {HTTPMethod::post, "/auth/passkeys", {}, RequestBody(PasskeyRegistrationOptionsRequest{name})});
    });
}

std::future<Passkey> AuthManager::registerPasskey(PasskeyRegistrationVerifyRequest request) {
    return runInBackground<Passkey>([parts = parts_, request = std::move(request)] {
        return parts->api
            ->send<PasskeyRegisteredEnvelope>({HTTPMethod::post, "/auth/passkeys", {}, RequestBody(request)})
            .passkey;
    });
}

std::future<void> AuthManager::deletePasskey(std::string id) {
    return runInBackground<void>([parts = parts_, id = std::move(id)] {
        parts->api->send({HTTPMethod::delete_, pathSegment("/auth/passkeys/", id)});
    });
}

std::future<std::vector<Device>> AuthManager::listDevices() {
    return runInBackground<std::vector<Device>>([parts = parts_] {
        return parts->api->send<DeviceListEnvelope>({HTTPMethod::get, "/auth/devices"}).devices;
    });
}

std::future<void> AuthManager::revokeDevice(std::string id) {
    return runInBackground<void>([parts = parts_, id = std::move(id)] {
        const std::string path = pathSegment("/auth/devices/", id);
        std::optional<std::vector<Device>> devices;
        try {
            devices = parts->api->send<DeviceListEnvelope>({HTTPMethod::get, "/auth/devices"}).devices;
        } catch (...) {
            // Without the list the device cannot be known to be this one: nothing is signed out.
        }
        parts->api->send({HTTPMethod::delete_, path});
        if (!devices) return;
        for (const auto& device : *devices) {
            if (device.id != id) continue;
            if (device.current) {
                parts->tokens->clear();
                runOnMainThread([&] { parts->session->markSignedOut(); });
            }
            return;
        }
    });
}

}  // namespace wharfside::kit
