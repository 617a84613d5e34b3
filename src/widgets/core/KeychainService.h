#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace wharfside {

namespace platform {
class Keychain;
}

// Why a keychain operation failed. The operations of KeychainService raise only `unhandledError`,
// carrying the keyring's status, and `invalidData`; a missing item is never an error.
class KeychainError : public std::exception {
  public:
    enum class Code { unhandledError, itemNotFound, duplicateItem, invalidData };

    static KeychainError unhandledError(int status) { return KeychainError(Code::unhandledError, status); }
    static KeychainError invalidData() { return KeychainError(Code::invalidData, 0); }

    Code code() const { return code_; }
    // The keyring's status of an `unhandledError`; 0 for the other cases.
    int status() const { return status_; }
    // The case's name.
    const char* what() const noexcept override;

  private:
    KeychainError(Code code, int status) : code_(code), status_(status) {}
    Code code_;
    int status_;
};

// Short secrets that the user types in (API keys), one keyring item per account name, read back as
// text. Keeps nothing itself and never logs or shows a secret. Each call blocks its caller until
// the keyring answered.
class KeychainService {
  public:
    explicit KeychainService(platform::Keychain& keychain) : keychain_(keychain) {}

    // The one service of the program, over the keyring given by setSharedKeychain; throws
    // std::logic_error before that.
    static KeychainService& shared();
    static void setSharedKeychain(std::shared_ptr<platform::Keychain> keychain);

    // Whether the account's item can be read now; any failure, a locked keyring included, is false.
    bool exists(const std::string& account) const;
    // Asks the keyring to open a locked item of the account (it may ask the user); whether the item
    // can be read then. Any failure is false. Blocks until the user answered: never on the main
    // thread.
    bool unlock(const std::string& account) const;
    // The account's secret; none when it has no item (an empty item gives ""). Throws `invalidData`
    // for data that is not UTF-8 text and `unhandledError` when the keyring failed.
    std::optional<std::string> loadString(const std::string& account) const;
    // Stores the secret as the account's one item, replacing the data of an item it has. Throws
    // `invalidData` for a secret that is not UTF-8 text and `unhandledError` when the keyring failed.
    void save(const std::string& secret, const std::string& account) const;
    // Removes the account's item; an account without one is no failure. Throws `unhandledError`.
    void delete_(const std::string& account) const;

  private:
    platform::Keychain& keychain_;
};

}  // namespace wharfside
