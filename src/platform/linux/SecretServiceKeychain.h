#pragma once

#include "platform/Keychain.h"
#include "platform/linux/SecretService.h"

namespace wharfside::platform {

// The application's secrets in the desktop's keyring (the Secret Service): items of the schema
// "com.wharfside.Keychain", each found by its "account" attribute and labelled with the account
// name. Without a keyring on the session bus every call fails; nothing is ever kept elsewhere.
class SecretServiceKeychain final : public Keychain {
  public:
    static constexpr const char* kSchemaName = "com.wharfside.Keychain";
    static constexpr const char* kAccountAttribute = "account";

    SecretServiceKeychain();

    bool contains(const std::string& account) override;
    std::optional<std::string> read(const std::string& account) override;
    bool update(const std::string& account, const std::string& data) override;
    void add(const std::string& account, const std::string& data) override;
    bool remove(const std::string& account) override;
    bool unlock(const std::string& account) override;

  private:
    template <class Operation>
    auto perform(Operation operation);

    SecretService keyring_;
};

}  // namespace wharfside::platform
