// Feeds arbitrary text to the reader of Parley's JSON value. Text that is not a JSON value of whole
// 64-bit integers may only end in a typed decoding error; what reads must write and read back to an
// equal value, and writing that value again must give the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "parley/core/JSONValue.h"
#include "platform/DecodeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::parley::JSONValue;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JSONValue value;
    try {
        value = JSONValue::parse(text);
    } catch (const wharfside::DecodeError&) {
        return 0;
    }
    // An EncodeError escaping here is a finding: a value that was read could not be written.
    const std::string written = value.text();
    const JSONValue again = JSONValue::parse(written);
    if (!(again == value) || !(value == again)) std::abort();
    if (again.text() != written) std::abort();
    return 0;
}
