// Feeds arbitrary bytes to the reader of the stored pairing archive, as the keyring item would hold
// them. Reading may only end in a Parley error; an archive that reads must pass the record check,
// write within the size limit and read back to the same records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/pairing/IntegrationArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::parley::IntegrationArchive;
    using wharfside::parley::PairingRecord;
    std::optional<std::vector<PairingRecord>> records;
    try {
        records = IntegrationArchive::decode(wharfside::Bytes(data, data + size));
    } catch (const wharfside::MCPHostError& error) {
        if (!wharfside::parley::parleyErrorOf(error)) std::abort();
        return 0;
    }
    if (size > IntegrationArchive::kMaximumBytes) std::abort();
    IntegrationArchive::checkRecords(*records);
    const auto written = IntegrationArchive::encode(*records);
    if (IntegrationArchive::decode(written) != *records) std::abort();
    return 0;
}
