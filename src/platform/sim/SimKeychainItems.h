#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "platform/KeychainItems.h"

namespace wharfside::platform {

// Keyring items held in memory. While `failure` holds a status every call fails with it; while
// `locked`, existing items can be neither read nor changed and none can be added. Calls may come
// from any thread; tests change the fields while no call runs.
class SimKeychainItems final : public KeychainItems {
  public:
    static constexpr int kLockedStatus = 2;

    std::optional<Bytes> read(const KeychainItemAddress& address) override {
        const std::lock_guard guard(lock_);
        check();
        const auto item = items.find(address);
        if (item == items.end()) return std::nullopt;
        checkUnlocked();
        return item->second;
    }
    bool update(const KeychainItemAddress& address, const Bytes& data) override {
        const std::lock_guard guard(lock_);
        check();
        const auto item = items.find(address);
        if (item == items.end()) return false;
        checkUnlocked();
        item->second = data;
        return true;
    }
    void add(const KeychainItemAddress& address, const Bytes& data) override {
        const std::lock_guard guard(lock_);
        check();
        checkUnlocked();
        items[address] = data;
    }
    bool remove(const KeychainItemAddress& address) override {
        const std::lock_guard guard(lock_);
        check();
        if (!items.contains(address)) return false;
        checkUnlocked();
        return items.erase(address) > 0;
    }

    std::map<KeychainItemAddress, Bytes> items;
    std::optional<int> failure;
    bool locked = false;

  private:
    void check() const {
        if (failure) throw KeychainFailure(*failure, "The keyring failed");
    }
    void checkUnlocked() const {
        if (locked)
            throw KeychainFailure(kLockedStatus, "The keyring is locked", KeychainFailure::Kind::locked);
    }

    std::mutex lock_;
};

}  // namespace wharfside::platform
