#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "parley/pairing/IntegrationPersistence.h"

namespace wharfside::parley {

// A provider's pairings in memory, over the persistence that keeps them, and whether the two agree.
// One load or save runs at a time; a second one is refused with busy rather than queued. While a
// save runs, the list from before it is what every reader sees. A save that failed may or may not
// have reached the persistence, so the store is unresolved and serves nothing until a load
// succeeds. Safe from any thread; the persistence is called without the store's lock held.
class IntegrationStore {
  public:
    explicit IntegrationStore(std::shared_ptr<IntegrationPersistence> persistence);

    // Reads the list afresh and checks it. busy while a load or save runs; the persistence's or the
    // check's failure passes through and changes nothing. Success makes the store loaded and resolved.
    std::vector<PairingRecord> load();
    // The current list; credentialOperationPending unless loaded and resolved.
    std::vector<PairingRecord> allRecords() const;
    // Appends the record, dropping the one its replacesID names, and saves. credentialOperationPending
    // unless loaded and resolved; busy when its credential id is held; permissionDenied when the
    // replaced record has another provider or another consumer identity. A replacesID that names no
    // held record is ignored.
    void add(const PairingRecord& record);
    // Drops the records of this credential id and saves the rest; no match still saves.
    // credentialOperationPending unless loaded and resolved.
    void remove(const Uuid& id);
    // Replaces the whole list. busy while a load or save runs; the list's check fails before anything
    // changes; a failed save keeps the old list and leaves the store unresolved.
    void save(const std::vector<PairingRecord>& records);

    bool isLoaded() const;
    bool isBusy() const;
    bool isUnresolved() const;

  private:
    // The list to build on; credentialOperationPending unless loaded and resolved. Under the lock.
    const std::vector<PairingRecord>& usableRecords() const;
    // Checks and saves the list, taking busy under the same lock as the list it was built from, so
    // no save can slip in between. Called and left with `guard` locked; unlocked while saving.
    void persist(std::unique_lock<std::mutex>& guard, std::vector<PairingRecord> records);

    const std::shared_ptr<IntegrationPersistence> persistence_;
    mutable std::mutex lock_;
    std::vector<PairingRecord> records_;
    bool loaded_ = false;
    bool busy_ = false;
    bool unresolved_ = false;
};

}  // namespace wharfside::parley
