#pragma once

#include <QUrl>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "APIClient.h"
#include "DeviceContext.h"
#include "RequestBodies.h"
#include "ResponseEnvelopes.h"
#include "SessionState.h"
#include "TokenStore.h"

namespace wharfside::kit {

// An identifier as one path segment: everything but unreserved characters percent-encoded ("/"
// too). "", "." and ".." name no item of their own and are refused with the route's invalid-URL
// failure, before anything is sent.
std::string pathSegment(std::string_view prefix, std::string_view id);

// The query items of a sign-in callback in their order; an item written without "=" has no value,
// one written "code=" has an empty one.
std::vector<std::pair<std::string, std::optional<std::string>>> callbackQueryItems(const QUrl& url);

// The account kit's sign-in: every step is one route of the account service. A token from a
// sign-in is stored before the session shows it; the session is changed only on the main thread,
// after the token store's call of the same operation. Every operation runs on the shared pool and
// fails with the errors of the client, the token store or the step itself.
class AuthManager {
  public:
    AuthManager(std::shared_ptr<APIClientProtocol> apiClient, std::shared_ptr<TokenStore> tokenStore,
                std::shared_ptr<SessionState> session,
                std::shared_ptr<DeviceContextProviding> deviceContextProvider);

    std::future<BrowserLoginStart> startBrowserLogin(const QUrl& callbackURL,
                                                     std::optional<std::string> email = std::nullopt);
    // The address the browser sign-in came back to: exchanged when it reports success.
    std::future<AccountProfile> completeBrowserLogin(const QUrl& callbackURL);
    std::future<AccountProfile> exchangeBrowserLogin(std::string code, std::optional<std::string> flowId);
    std::future<AccountProfile> fetchProfile();
    std::future<DashboardLoginLink> dashboardLink(std::optional<DashboardDestination> destination);
    std::future<RegistrationPending> registerAccount(std::string email, std::optional<std::string> password,
                                                     std::optional<std::string> name,
                                                     std::string cfTurnstileResponse);
    std::future<void> verifyEmail(std::string email, std::string code);
    std::future<void> resendVerification(std::string email);
    std::future<void> login(std::string email, std::string password);
    std::future<void> requestLoginCode(std::string email);
    std::future<void> verifyLoginCode(std::string email, std::string code);
    // Signs out here also when the service cannot be reached.
    std::future<void> logout();

    // Passkeys: the kit does the service's side only; credentials are the caller's strings.
    std::future<BrindleJSONObject> passkeyLoginOptions(std::string email);
    std::future<void> loginWithPasskey(PasskeyLoginVerifyRequest request);
    std::future<std::vector<Passkey>> listPasskeys();
    std::future<BrindleJSONObject> passkeyRegistrationOptions(std::optional<std::string> name);
    std::future<Passkey> registerPasskey(PasskeyRegistrationVerifyRequest request);
    std::future<void> deletePasskey(std::string id);

    std::future<std::vector<Device>> listDevices();
    // Revoking this computer's own device signs it out.
    std::future<void> revokeDevice(std::string id);

  private:
    struct Parts;
    std::shared_ptr<Parts> parts_;  // shared with running operations
};

}  // namespace wharfside::kit
