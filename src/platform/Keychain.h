#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace wharfside::platform {

// The keyring could not do what was asked. `status` is the keyring's own failure code; the text
// never holds a secret. `kind` tells a keyring that is locked, which its user can still open, and one
// that did not answer in time, which may answer later, from every other failure.
class KeychainFailure : public std::runtime_error {
  public:
    enum class Kind { failed, locked, unavailable };

    KeychainFailure(int status, const std::string& message, Kind kind = Kind::failed)
        : std::runtime_error(message), status_(status), kind_(kind) {}
    int status() const { return status_; }
    Kind kind() const { return kind_; }

  private:
    int status_;
    Kind kind_;
};

// What the keyring says of an account's item: there and readable now; there, but locked until its
// user opens the keyring; not there; or nothing known, the keyring having failed or not answered in
// time (it may answer later). Only `absent` means there is no item; a call that could not be made at
// all gives the first, `unavailable`.
enum class KeychainPresence { unavailable, readable, locked, absent };

// The application's short secrets in the desktop's keyring: one generic password per account name,
// its data as bytes. Every call blocks until the keyring answered and throws KeychainFailure when it
// could not; a missing item is no failure. Only `unlock` asks the user anything, and only where
// the keyring must be opened for the other calls: those run where `schedule` puts them.
class Keychain {
  public:
    virtual ~Keychain() = default;

    // Runs `calls` where this keyring's calls may block: at once for a keyring in memory, on a thread
    // of its own, after the calls scheduled before, for the desktop's.
    virtual void schedule(std::function<void()> calls) { calls(); }
    // Runs `arrived` on the main thread whenever the keyring's service comes up, so that what it did
    // not answer before can be asked again; a keyring in memory is always there.
    virtual void whenAvailable(std::function<void()> arrived) { (void)arrived; }

    // Whether the account has an item that can be read now, without asking the user to unlock it.
    virtual bool contains(const std::string& account) = 0;
    // The data of the account's item; none when there is no item. A locked item stays locked: a
    // failure of kind `locked`.
    virtual std::optional<std::string> read(const std::string& account) = 0;
    // Replaces the data of the account's items; false, changing nothing, when it has none.
    virtual bool update(const std::string& account, const std::string& data) = 0;
    // A new item for the account.
    virtual void add(const std::string& account, const std::string& data) = 0;
    // Removes the account's items; false when it had none.
    virtual bool remove(const std::string& account) = 0;
    // Asks the keyring to open the account's locked items, which may ask the user for the keyring's
    // password; whether an item can be read then. A keyring that never locks has nothing to open.
    virtual bool unlock(const std::string& account) { return contains(account); }
};

}  // namespace wharfside::platform
