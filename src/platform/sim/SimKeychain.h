#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Keychain.h"

namespace wharfside::platform {

// A keyring held in memory, one item per account. While `failure` holds a status every call fails
// with it; `locked` items are kept but can be neither found unlocked nor read.
class SimKeychain final : public Keychain {
  public:
    bool contains(const std::string& account) override {
        check();
        return items.count(account) > 0 && !locked;
    }
    std::optional<std::string> read(const std::string& account) override {
        check();
        const auto item = items.find(account);
        if (item == items.end()) return std::nullopt;
        if (locked)
            throw KeychainFailure(kLockedStatus, "The keyring is locked", KeychainFailure::Kind::locked);
        return item->second;
    }
    bool update(const std::string& account, const std::string& data) override {
        check();
        const auto item = items.find(account);
        if (item == items.end()) return false;
        item->second = data;
        return true;
    }
    void add(const std::string& account, const std::string& data) override {
        check();
        items[account] = data;
    }
    bool remove(const std::string& account) override {
        check();
        return items.erase(account) > 0;
    }
    // The user is asked and opens the keyring when `opensWhenAsked`.
    bool unlock(const std::string& account) override {
        check();
        ++unlockRequests;
        if (opensWhenAsked) locked = false;
        return contains(account);
    }

    static constexpr int kLockedStatus = 2;

    std::map<std::string, std::string> items;
    std::optional<int> failure;
    bool locked = false;
    bool opensWhenAsked = true;
    int unlockRequests = 0;

  private:
    void check() const {
        if (failure) throw KeychainFailure(*failure, "The keyring failed");
    }
};

}  // namespace wharfside::platform
