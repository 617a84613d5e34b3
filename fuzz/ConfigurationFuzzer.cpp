// Feeds arbitrary bytes to the reader of stored dock configurations. Malformed input may only end in
// a typed decoding or persistence error; anything else (a crash, another exception, a hang, memory
// without bound) is a finding. What does read must write, and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/ConfigurationDecoding.h"
#include "model/PersistenceError.h"
#include "platform/DecodeError.h"

namespace {

const wharfside::Date kNow{736250400.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)formatVersion(bytes);
    DockDataV5 decoded;
    try {
        decoded = decodeConfiguration(bytes, kNow);
    } catch (const DecodeError&) {
        return 0;
    } catch (const PersistenceError&) {
        return 0;
    }
    // An EncodeError escaping here is a finding: a configuration that was read could not be saved.
    const std::string written = encodeDockDataV5(decoded);
    const std::string again = encodeDockDataV5(decodeConfiguration(written, kNow));
    if (again != written) std::abort();
    return 0;
}
