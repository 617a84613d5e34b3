#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wharfside {

namespace platform {
class Keychain;
enum class KeychainPresence;
}  // namespace platform

// Why a keychain operation failed. The operations of KeychainService raise only `unhandledError`,
// carrying the keyring's status, and `invalidData`; a missing item is never an error. An
// `unhandledError` also tells a keyring that stayed locked, or did not answer in time, from others.
class KeychainError : public std::exception {
  public:
    enum class Code { unhandledError, itemNotFound, duplicateItem, invalidData };
    enum class Cause { other, locked, unavailable };

    static KeychainError unhandledError(int status, Cause cause = Cause::other) {
        return KeychainError(Code::unhandledError, status, cause);
    }
    static KeychainError invalidData() { return KeychainError(Code::invalidData, 0, Cause::other); }

    Code code() const { return code_; }
    // The keyring's status of an `unhandledError`; 0 for the other cases.
    int status() const { return status_; }
    Cause cause() const { return cause_; }
    // The case's name.
    const char* what() const noexcept override;

  private:
    KeychainError(Code code, int status, Cause cause) : code_(code), status_(status), cause_(cause) {}
    Code code_;
    int status_;
    Cause cause_;
};

// Short secrets that the user types in (API keys), one keyring item per account name, read back as
// text. Keeps nothing itself and never logs or shows a secret. Each call blocks its caller until
// the keyring answered: the main thread reaches them only through `perform`. Nothing but `unlock`
// opens a locked keyring.
class KeychainService {
  public:
    explicit KeychainService(platform::Keychain& keychain) : keychain_(keychain) {}

    // The one service of the program, over the keyring given by setSharedKeychain; throws
    // std::logic_error before that.
    static KeychainService& shared();
    static void setSharedKeychain(std::shared_ptr<platform::Keychain> keychain);

    // Runs `call` where the keyring's calls may block (a thread of the keyring's own, after the calls
    // asked before), then `done` with its result on the main thread; a call that throws gives a
    // default result. Neither waits: the main thread asks and goes on. The service outlives the call.
    template <class Result>
    void perform(std::function<Result(const KeychainService&)> call, std::function<void(Result)> done) const {
        schedule([this, call = std::move(call), done = std::move(done)]() mutable {
            Result result{};
            try {
                result = call(*this);
            } catch (const std::exception&) {
                result = Result{};
            }
            deliver([done = std::move(done), result = std::move(result)]() mutable {
                if (done) done(std::move(result));
            });
        });
    }

    // Whether the account's item can be read now; any failure, a locked keyring included, is false.
    bool exists(const std::string& account) const;
    // Whether the account's item is there and can be read now, is there but locked, is not there,
    // or is not known (the keyring failed or did not answer): never "absent" for a failure.
    platform::KeychainPresence presence(const std::string& account) const;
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
    void schedule(std::function<void()> calls) const;
    // Runs `work` on the main thread: at once when this is it.
    static void deliver(std::function<void()> work);

    platform::Keychain& keychain_;
};

}  // namespace wharfside
