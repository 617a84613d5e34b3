#include "BrindleServices.h"

#include <QtGlobal>
#include <atomic>

#include "KitTasks.h"

namespace wharfside::kit {

namespace {

// What one configuration made; never changed once in the slot.
struct BrindleContainer {
    BrindleConfiguration configuration;
    std::shared_ptr<SessionState> session;
    std::shared_ptr<AuthManager> auth;
    std::shared_ptr<StorageManager> storage;
    std::shared_ptr<AccountManager> account;
};

std::atomic<std::shared_ptr<const BrindleContainer>>& slot() {
    static std::atomic<std::shared_ptr<const BrindleContainer>> container;
    return container;
}

std::shared_ptr<const BrindleContainer> current() {
    auto container = slot().load();
    if (!container) qFatal("The account kit was used before BrindleServices::configure");
    return container;
}

}  // namespace

void BrindleServices::configure(std::string appKey, AppIdentifier appIdentifier,
                                const Environment& environment, std::shared_ptr<TokenStore> tokenStore,
                                std::shared_ptr<HTTPTransport> transport) {
    BrindleConfiguration configuration(std::move(appKey), appIdentifier, environment);
    auto session = std::make_shared<SessionState>();
    if (!tokenStore)
        tokenStore = std::make_shared<KeychainTokenStore>(kKeychainService, configuration.baseURL);
    if (!transport) transport = std::make_shared<URLSessionTransport>(HTTPSession::shared());
    auto client = std::make_shared<APIClient>(configuration, tokenStore, transport, [session] {
        runOnMainThread([&] { session->markSignedOut(); });
    });
    auto container = std::make_shared<const BrindleContainer>(
        BrindleContainer{configuration, session,
                         std::make_shared<AuthManager>(
                             client, tokenStore, session,
                             std::make_shared<DefaultDeviceContextProvider>(configuration.appIdentifier)),
                         std::make_shared<StorageManager>(client), std::make_shared<AccountManager>(client)});
    slot().store(std::move(container));
}

BrindleConfiguration BrindleServices::configuration() {
    return current()->configuration;
}

std::shared_ptr<SessionState> BrindleServices::session() {
    return current()->session;
}

std::shared_ptr<AuthManager> BrindleServices::auth() {
    return current()->auth;
}

std::shared_ptr<StorageManager> BrindleServices::storage() {
    return current()->storage;
}

std::shared_ptr<AccountManager> BrindleServices::account() {
    return current()->account;
}

}  // namespace wharfside::kit
