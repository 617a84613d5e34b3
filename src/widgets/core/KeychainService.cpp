/*
 * Runs keyring operations for short secrets and turns the platform's failures into KeychainError
 * or a plain answer. Loading, saving and deleting report failures by throwing, while the calls
 * that ask about or unlock an item fold them into their result. Scheduled work runs through the
 * keyring, and its results come back on the main thread. The shared service is made on first use,
 * so the program must hand over the keyring before that.
 */
#include "widgets/core/KeychainService.h"

#include <QUtf8StringView>
#include <mutex>
#include <stdexcept>

#include "platform/Keychain.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace {

KeychainError::Cause causeOf(const platform::KeychainFailure& failure) {
    switch (failure.kind()) {
        case platform::KeychainFailure::Kind::locked:
            return KeychainError::Cause::locked;
        case platform::KeychainFailure::Kind::unavailable:
            return KeychainError::Cause::unavailable;
        case platform::KeychainFailure::Kind::failed:
            break;
    }
    return KeychainError::Cause::other;
}

KeychainError unhandled(const platform::KeychainFailure& failure) {
    return KeychainError::unhandledError(failure.status(), causeOf(failure));
}

bool isUtf8(const std::string& bytes) {
    return QUtf8StringView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

// The service holds only a reference to the keyring; the shared_ptr beside it keeps that keyring
// alive.
struct SharedKeychain {
    std::mutex lock;
    std::shared_ptr<platform::Keychain> keychain;
    std::unique_ptr<KeychainService> service;
};

SharedKeychain& sharedKeychain() {
    // Never deleted, so the service and its keyring still exist for calls that run while the
    // program's static objects are being destroyed.
    static SharedKeychain* shared = new SharedKeychain();
    return *shared;
}

}  // namespace

const char* KeychainError::what() const noexcept {
    switch (code_) {
        case Code::unhandledError:
            return "unhandledError";
        case Code::itemNotFound:
            return "itemNotFound";
        case Code::duplicateItem:
            return "duplicateItem";
        case Code::invalidData:
            return "invalidData";
    }
    return "unhandledError";
}

KeychainService& KeychainService::shared() {
    auto& shared = sharedKeychain();
    // Held through both the check and the creation, so two threads that ask first get the same
    // service.
    const std::lock_guard guard(shared.lock);
    if (!shared.keychain)
        throw std::logic_error("The keychain service is used before the program gave it a keyring");
    if (!shared.service) shared.service = std::make_unique<KeychainService>(*shared.keychain);
    return *shared.service;
}

// The keyring can be replaced until shared() has made the service; from then on each further call
// throws, even with the same keyring.
void KeychainService::setSharedKeychain(std::shared_ptr<platform::Keychain> keychain) {
    auto& shared = sharedKeychain();
    const std::lock_guard guard(shared.lock);
    // The service refers to the keyring it was made with.
    if (shared.service) throw std::logic_error("The keychain service already has its keyring");
    shared.keychain = std::move(keychain);
}

void KeychainService::schedule(std::function<void()> calls) const {
    keychain_.schedule(std::move(calls));
}

void KeychainService::deliver(std::function<void()> work) {
    if (platform::MainQueue::isMainThread())
        work();
    else
        platform::MainQueue::async(std::move(work));
}

bool KeychainService::exists(const std::string& account) const {
    try {
        return keychain_.contains(account);
    } catch (const platform::KeychainFailure&) {
        return false;
    }
}

platform::KeychainPresence KeychainService::presence(const std::string& account) const {
    using Presence = platform::KeychainPresence;
    try {
        if (keychain_.contains(account)) return Presence::readable;
        // Not readable now: no item, or a locked one, which the read tells apart.
        return keychain_.read(account).has_value() ? Presence::readable : Presence::absent;
    } catch (const platform::KeychainFailure& failure) {
        // A keyring that failed says nothing of the item: it is not taken to be missing.
        return causeOf(failure) == KeychainError::Cause::locked ? Presence::locked : Presence::unavailable;
    }
}

bool KeychainService::unlock(const std::string& account) const {
    try {
        return keychain_.unlock(account);
    } catch (const platform::KeychainFailure&) {
        return false;
    }
}

std::optional<std::string> KeychainService::loadString(const std::string& account) const {
    std::optional<std::string> data;
    try {
        data = keychain_.read(account);
    } catch (const platform::KeychainFailure& failure) {
        throw unhandled(failure);
    }
    // A missing item passes through as none; only data that is there is checked, and an empty
    // string is valid text.
    if (data && !isUtf8(*data)) throw KeychainError::invalidData();
    return data;
}

void KeychainService::save(const std::string& secret, const std::string& account) const {
    // Checked before the keyring is touched, so a refused secret leaves the stored item as it was.
    if (!isUtf8(secret)) throw KeychainError::invalidData();
    try {
        // An item that cannot be found now (absent, locked, or the keyring failing) gets a new one.
        if (exists(account) && keychain_.update(account, secret)) return;
        // Also reached when update() returns false. Since exists() hides a keyring failure, one
        // that persists surfaces here and is passed on as an unhandledError.
        keychain_.add(account, secret);
    } catch (const platform::KeychainFailure& failure) {
        throw unhandled(failure);
    }
}

void KeychainService::delete_(const std::string& account) const {
    try {
        keychain_.remove(account);
    } catch (const platform::KeychainFailure& failure) {
        throw unhandled(failure);
    }
}

}  // namespace wharfside
