#pragma once

#include <cstddef>
#include <vector>

#include "parley/pairing/PairingRecord.h"
#include "platform/Bytes.h"

namespace wharfside::parley {

// The stored form of a provider's pairings: one JSON object {"version": 2, "records": [...]} of at
// most 131072 bytes holding at most 16 records, no two with one credential id. Reading and writing
// apply the same checks, so what is written can always be read back.
struct IntegrationArchive {
    static constexpr std::size_t kMaximumBytes = 131072;
    static constexpr std::size_t kMaximumRecords = 16;
    static constexpr std::int64_t kVersion = 2;

    IntegrationArchive() = delete;

    // The records in their stored order. credentialStorage for more than 131072 bytes (not parsed),
    // for anything that is not such an object (the reader's own error is not kept, since it may
    // quote the data) and for another version; then the failures of checkRecords, unchanged. Other
    // keys are ignored.
    static std::vector<PairingRecord> decode(const Bytes& data);
    // credentialStorage for more than 16 records or a repeated credential id; then each record's
    // own check in order, whose first failure passes through.
    static void checkRecords(const std::vector<PairingRecord>& records);
    // The archive of these records as compact JSON. Checks nothing; a record that cannot be written
    // (a text that is not UTF-8) is credentialStorage.
    static Bytes encode(const std::vector<PairingRecord>& records);
};

}  // namespace wharfside::parley
