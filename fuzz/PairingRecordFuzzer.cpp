// Feeds arbitrary text to the reader of a pairing record, as a peer's pairing answer or a stored
// archive would reach it. Reading may only end in a typed decoding error and the record check in a
// Parley error; a record that reads must write and read back equal, whether or not it passes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "parley/core/ParleyError.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/DecodeError.h"
#include "bridge/MCPHostError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::parley::PairingRecord;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<PairingRecord> record;
    try {
        record = wharfside::decodeJsonText<PairingRecord>(text);
    } catch (const wharfside::DecodeError&) {
        return 0;
    }
    try {
        record->validate();
    } catch (const wharfside::MCPHostError& error) {
        if (!wharfside::parley::parleyErrorOf(error)) std::abort();
    }
    const PairingRecord again = wharfside::decodeJson<PairingRecord>(wharfside::encodeJson(*record));
    if (!(again == *record)) std::abort();
    return 0;
}
