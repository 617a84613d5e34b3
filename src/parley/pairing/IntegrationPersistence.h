#pragma once

#include <vector>

#include "parley/pairing/PairingRecord.h"

namespace wharfside::parley {

// Where a provider's pairings are kept: the whole list is read and replaced at once. Every call may
// block for a while; failures are thrown.
class IntegrationPersistence {
  public:
    virtual ~IntegrationPersistence() = default;

    // The stored records in their stored order; empty when nothing is stored.
    virtual std::vector<PairingRecord> load() = 0;
    // Replaces what is stored by these records.
    virtual void save(const std::vector<PairingRecord>& records) = 0;
    // Removes everything stored; nothing stored is no failure.
    virtual void delete_() = 0;
};

}  // namespace wharfside::parley
