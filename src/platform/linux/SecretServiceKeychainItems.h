#pragma once

#include "platform/KeychainItems.h"
#include "platform/linux/SecretService.h"

namespace wharfside::platform {

// Keyring items in the desktop's Secret Service, found by their "service", "account" and
// "accessGroup" attributes, whichever program stored them, and labelled with the service. Nothing is
// ever unlocked and the user is never asked: a locked item or default collection fails as locked.
// Without a keyring on the session bus every call fails; nothing is kept elsewhere.
class SecretServiceKeychainItems final : public KeychainItems {
  public:
    static constexpr const char* kSchemaName = "com.wharfside.KeychainItem";
    static constexpr const char* kServiceAttribute = "service";
    static constexpr const char* kAccountAttribute = "account";
    static constexpr const char* kAccessGroupAttribute = "accessGroup";

    SecretServiceKeychainItems();

    std::optional<Bytes> read(const KeychainItemAddress& address) override;
    bool update(const KeychainItemAddress& address, const Bytes& data) override;
    void add(const KeychainItemAddress& address, const Bytes& data) override;
    bool remove(const KeychainItemAddress& address) override;

  private:
    SecretService keyring_;
};

}  // namespace wharfside::platform
