#include "platform/linux/SecretServiceKeychain.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <algorithm>
#include <map>

namespace wharfside::platform {

namespace {

// libsecret's code for an item that stays locked (SECRET_ERROR_IS_LOCKED).
constexpr int kIsLocked = 2;

std::map<std::string, std::string> query(const std::string& account) {
    return {{SecretServiceKeychain::kAccountAttribute, account}};
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain()
    : keyring_(kSchemaName, {kAccountAttribute}), worker_(std::make_unique<SerialWorker>()) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

void SecretServiceKeychain::schedule(std::function<void()> calls) {
    worker_->post(std::move(calls));
}

void SecretServiceKeychain::whenAvailable(std::function<void()> arrived) {
    if (!arrivals_)
        arrivals_ =
            std::make_unique<QDBusServiceWatcher>("org.freedesktop.secrets", QDBusConnection::sessionBus(),
                                                  QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(arrivals_.get(), &QDBusServiceWatcher::serviceRegistered, arrivals_.get(),
                     [arrived = std::move(arrived)] { arrived(); });
}

template <class Operation>
auto SecretServiceKeychain::perform(Operation operation) {
    try {
        return operation();
    } catch (const SecretServiceError& error) {
        throw keychainFailure(error);
    }
}

bool SecretServiceKeychain::contains(const std::string& account) {
    return perform([&] {
        const auto items = keyring_.search(query(account), SecretService::Search::lookOnly);
        return std::any_of(items.begin(), items.end(), [](const auto& item) { return !item.locked; });
    });
}

std::optional<std::string> SecretServiceKeychain::read(const std::string& account) {
    return perform([&]() -> std::optional<std::string> {
        const auto items = keyring_.search(query(account), SecretService::Search::load);
        if (items.empty()) return std::nullopt;
        const auto open =
            std::find_if(items.begin(), items.end(), [](const auto& item) { return !item.locked; });
        // Left locked: only an unlock the user asked for opens it.
        if (open == items.end())
            throw KeychainFailure(kIsLocked, "The keyring item is locked", KeychainFailure::Kind::locked);
        if (!open->secret) throw KeychainFailure(-1, "The keyring gave no data for the item");
        return open->secret;
    });
}

bool SecretServiceKeychain::update(const std::string& account, const std::string& data) {
    return perform([&] { return keyring_.replaceSecrets(query(account), data) > 0; });
}

void SecretServiceKeychain::add(const std::string& account, const std::string& data) {
    perform([&] {
        keyring_.store(query(account), account, data);
        return true;
    });
}

bool SecretServiceKeychain::unlock(const std::string& account) {
    return perform([&] {
        // The Secret Service's Unlock, with its prompt where the keyring wants one.
        const auto items = keyring_.search(query(account), SecretService::Search::unlockAndLoad);
        return std::any_of(items.begin(), items.end(),
                           [](const auto& item) { return item.secret.has_value(); });
    });
}

bool SecretServiceKeychain::remove(const std::string& account) {
    return perform([&] { return keyring_.clear(query(account)); });
}

}  // namespace wharfside::platform
