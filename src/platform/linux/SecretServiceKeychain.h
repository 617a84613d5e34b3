#pragma once

#include <memory>

class QDBusServiceWatcher;

#include "platform/Keychain.h"
#include "platform/SerialWorker.h"
#include "platform/linux/SecretService.h"

namespace wharfside::platform {

// The application's secrets in the desktop's keyring (the Secret Service): items of the schema
// "com.wharfside.Keychain", each found by its "account" attribute and labelled with the account
// name. Without a keyring on the session bus every call fails; nothing is ever kept elsewhere. Only
// `unlock` opens a locked item; scheduled calls run on a thread of the keyring's own, one at a time.
class SecretServiceKeychain final : public Keychain {
  public:
    static constexpr const char* kSchemaName = "com.wharfside.Keychain";
    static constexpr const char* kAccountAttribute = "account";

    SecretServiceKeychain();

    ~SecretServiceKeychain() override;

    void schedule(std::function<void()> calls) override;
    void whenAvailable(std::function<void()> arrived) override;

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
    std::unique_ptr<SerialWorker> worker_;
    std::unique_ptr<QDBusServiceWatcher> arrivals_;
};

}  // namespace wharfside::platform
