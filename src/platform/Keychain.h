#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace wharfside::platform {

// The keyring could not do what was asked. `status` is the keyring's own failure code; the text
// never holds a secret.
class KeychainFailure : public std::runtime_error {
  public:
    KeychainFailure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

// The application's short secrets in the desktop's keyring: one generic password per account name,
// its data as bytes. Every call blocks until the keyring answered and throws KeychainFailure when it
// could not; a missing item is no failure.
class Keychain {
  public:
    virtual ~Keychain() = default;

    // Whether the account has an item that can be read now, without asking the user to unlock it.
    virtual bool contains(const std::string& account) = 0;
    // The data of the account's item; none when there is no item.
    virtual std::optional<std::string> read(const std::string& account) = 0;
    // Replaces the data of the account's items; false, changing nothing, when it has none.
    virtual bool update(const std::string& account, const std::string& data) = 0;
    // A new item for the account.
    virtual void add(const std::string& account, const std::string& data) = 0;
    // Removes the account's items; false when it had none.
    virtual bool remove(const std::string& account) = 0;
};

}  // namespace wharfside::platform
