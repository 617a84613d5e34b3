#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "parley/core/ParleyError.h"
#include "parley/pairing/IntegrationPersistence.h"
#include "parley/pairing/PairingCredential.h"
#include "parley/pairing/PairingRecord.h"

namespace wharfside::testing {

// A pairing record numbered `n`: its own credential, provider "corvane.wharfSide", the docks' read
// scope unless others are given, no consumer identity.
inline parley::PairingRecord numberedRecord(int n, std::set<std::string> scopes = {"wharfside.docks.read"}) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return parley::PairingRecord{
        .credential = parley::PairingCredential(*Uuid::parse(id), Bytes(32, std::uint8_t(n))),
        .providerBundleID = "corvane.wharfSide",
        .label = "Record " + std::to_string(n),
        .replacesID = std::nullopt,
        .scopes = std::move(scopes),
        .consumerIdentity = std::nullopt};
}

inline std::vector<parley::PairingRecord> numberedRecords(int count) {
    std::vector<parley::PairingRecord> records;
    for (int n = 1; n <= count; ++n) records.push_back(numberedRecord(n));
    return records;
}

// Pairings kept in memory. A load or save fails with the case set for it; while `holdSaves` or
// `holdLoads` is set a call waits until the test releases it, so a test can act while one is
// pending. Counts the calls.
class MemoryPersistence final : public parley::IntegrationPersistence {
  public:
    std::vector<parley::PairingRecord> load() override {
        std::unique_lock guard(lock_);
        ++loads_;
        wait(guard, holdLoads_);
        if (loadFailure) parley::fail(*loadFailure);
        return stored;
    }
    void save(const std::vector<parley::PairingRecord>& records) override {
        std::unique_lock guard(lock_);
        ++saves_;
        wait(guard, holdSaves_);
        if (saveFailure) parley::fail(*saveFailure);
        stored = records;
    }
    void delete_() override {
        const std::lock_guard guard(lock_);
        stored.clear();
    }

    void holdSaves() { hold(holdSaves_); }
    void holdLoads() { hold(holdLoads_); }
    // Lets every held call go on.
    void release() {
        const std::lock_guard guard(lock_);
        holdSaves_ = holdLoads_ = false;
        changed_.notify_all();
    }
    // Waits until a call is held.
    void awaitHeld() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return waiting_ > 0; });
    }
    int loads() const {
        const std::lock_guard guard(lock_);
        return loads_;
    }
    int saves() const {
        const std::lock_guard guard(lock_);
        return saves_;
    }

    // What is stored, and how the next calls fail; set while no call runs.
    std::vector<parley::PairingRecord> stored;
    std::optional<parley::ParleyError> loadFailure;
    std::optional<parley::ParleyError> saveFailure;

  private:
    void hold(bool& flag) {
        const std::lock_guard guard(lock_);
        flag = true;
    }
    void wait(std::unique_lock<std::mutex>& guard, const bool& flag) {
        if (!flag) return;
        ++waiting_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return !flag; });
        --waiting_;
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool holdSaves_ = false;
    bool holdLoads_ = false;
    int waiting_ = 0;
    int loads_ = 0;
    int saves_ = 0;
};

}  // namespace wharfside::testing
