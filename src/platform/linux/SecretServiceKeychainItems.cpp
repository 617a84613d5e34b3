#include "platform/linux/SecretServiceKeychainItems.h"

#include <algorithm>
#include <map>

namespace wharfside::platform {

namespace {

std::map<std::string, std::string> query(const KeychainItemAddress& address) {
    return {{SecretServiceKeychainItems::kServiceAttribute, address.service},
            {SecretServiceKeychainItems::kAccountAttribute, address.account},
            {SecretServiceKeychainItems::kAccessGroupAttribute, address.accessGroup}};
}

template <class Operation>
auto perform(Operation operation) {
    try {
        return operation();
    } catch (const SecretServiceError& error) {
        throw keychainFailure(error);
    }
}

}  // namespace

SecretServiceKeychainItems::SecretServiceKeychainItems()
    : keyring_(kSchemaName, {kServiceAttribute, kAccountAttribute, kAccessGroupAttribute},
               {.matchSchemaName = false, .mayAskUser = false}) {}

std::optional<Bytes> SecretServiceKeychainItems::read(const KeychainItemAddress& address) {
    return perform([&]() -> std::optional<Bytes> {
        const auto items = keyring_.search(query(address));
        if (items.empty()) return std::nullopt;
        const auto open =
            std::find_if(items.begin(), items.end(), [](const auto& item) { return !item.locked; });
        if (open == items.end()) throw SecretServiceError(-1, "The keyring item is locked", true);
        if (!open->secret) throw SecretServiceError(-1, "The keyring gave no data for the item");
        return bytesFromString(*open->secret);
    });
}

bool SecretServiceKeychainItems::update(const KeychainItemAddress& address, const Bytes& data) {
    return perform([&] { return keyring_.replaceSecrets(query(address), stringFromBytes(data)) > 0; });
}

void SecretServiceKeychainItems::add(const KeychainItemAddress& address, const Bytes& data) {
    perform([&] {
        keyring_.store(query(address), address.service, stringFromBytes(data));
        return true;
    });
}

bool SecretServiceKeychainItems::remove(const KeychainItemAddress& address) {
    return perform([&] { return keyring_.clear(query(address)); });
}

}  // namespace wharfside::platform
