/*
 * Holds a checked list of pairing records in memory and writes changes through to a persistence
 * object. Add and remove edit a copy, save takes the caller's list, and all three hand it to
 * persist, which stores it first and adopts it in memory afterwards. One mutex guards the list and
 * flags but is released around the slow storage calls, where the busy flag keeps other loads and
 * saves out.
 */
#include "parley/pairing/IntegrationStore.h"

#include <algorithm>

#include "parley/core/ParleyError.h"
#include "parley/pairing/IntegrationArchive.h"

namespace wharfside::parley {

namespace {

// Two absent identities match, one absent and one present do not; otherwise bundle and team must
// both be equal.
bool sameConsumer(const std::optional<AppIdentity>& one, const std::optional<AppIdentity>& other) {
    if (!one || !other) return !one && !other;
    return one->bundleID == other->bundleID && one->teamID == other->teamID;
}

}  // namespace

IntegrationStore::IntegrationStore(std::shared_ptr<IntegrationPersistence> persistence)
    : persistence_(std::move(persistence)) {}

const std::vector<PairingRecord>& IntegrationStore::usableRecords() const {
    if (!loaded_ || unresolved_) fail(ParleyError::credentialOperationPending);
    return records_;
}

std::vector<PairingRecord> IntegrationStore::load() {
    {
        const std::lock_guard guard(lock_);
        if (busy_) fail(ParleyError::busy);
        busy_ = true;
    }
    std::vector<PairingRecord> loaded;
    try {
        loaded = persistence_->load();
        // Checked while still a local, so a bad list never replaces the one held, and an
        // unresolved store stays unresolved.
        IntegrationArchive::checkRecords(loaded);
    } catch (...) {
        const std::lock_guard guard(lock_);
        busy_ = false;
        throw;
    }
    const std::lock_guard guard(lock_);
    records_ = loaded;
    loaded_ = true;
    unresolved_ = false;
    busy_ = false;
    return loaded;
}

std::vector<PairingRecord> IntegrationStore::allRecords() const {
    const std::lock_guard guard(lock_);
    return usableRecords();
}

void IntegrationStore::add(const PairingRecord& record) {
    std::unique_lock guard(lock_);
    auto next = usableRecords();
    const auto holds = [&](const Uuid& id) {
        return std::find_if(next.begin(), next.end(),
                            [&](const PairingRecord& held) { return held.credential.id() == id; });
    };
    if (holds(record.credential.id()) != next.end()) fail(ParleyError::busy);
    if (record.replacesID) {
        if (const auto replaced = holds(*record.replacesID); replaced != next.end()) {
            // A record can only push out one of the same provider and consumer.
            if (replaced->providerBundleID != record.providerBundleID ||
                !sameConsumer(replaced->consumerIdentity, record.consumerIdentity))
                fail(ParleyError::permissionDenied);
            std::erase_if(
                next, [&](const PairingRecord& held) { return held.credential.id() == *record.replacesID; });
        }
    }
    next.push_back(record);
    persist(guard, std::move(next));
}

void IntegrationStore::remove(const Uuid& id) {
    std::unique_lock guard(lock_);
    auto next = usableRecords();
    std::erase_if(next, [&](const PairingRecord& held) { return held.credential.id() == id; });
    persist(guard, std::move(next));
}

void IntegrationStore::save(const std::vector<PairingRecord>& records) {
    std::unique_lock guard(lock_);
    persist(guard, records);
}

void IntegrationStore::persist(std::unique_lock<std::mutex>& guard, std::vector<PairingRecord> records) {
    // Add and remove have built their list under this same lock, so one built during another save
    // is refused here instead of overwriting its result.
    if (busy_) fail(ParleyError::busy);
    IntegrationArchive::checkRecords(records);
    busy_ = true;
    guard.unlock();
    try {
        persistence_->save(records);
    } catch (...) {
        guard.lock();
        unresolved_ = true;
        busy_ = false;
        throw;
    }
    guard.lock();
    // Adopted only once stored. The loaded and unresolved flags stay as they were, so a save
    // before the first load does not make the list readable.
    records_ = std::move(records);
    busy_ = false;
}

bool IntegrationStore::isLoaded() const {
    const std::lock_guard guard(lock_);
    return loaded_;
}

bool IntegrationStore::isBusy() const {
    const std::lock_guard guard(lock_);
    return busy_;
}

bool IntegrationStore::isUnresolved() const {
    const std::lock_guard guard(lock_);
    return unresolved_;
}

}  // namespace wharfside::parley
