// Feeds arbitrary text to the strict reader of URL messages, as an endpoint or discoverable-pairing
// message from another application would reach it. Nothing may crash; what reads must stay within
// the reader's limits and read back equal once written again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parley/pairing/IntegrationMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::set<std::string> names = {"callback", "pairing", "request"};
    const auto fields = parseURLMessage(text, "parley-spike-provider", "connect", names);
    if (!fields) return 0;
    if (text.size() > IntegrationMessages::kMaximumStrictURLBytes) std::abort();
    for (const auto& [name, value] : *fields)
        if (value.size() > IntegrationMessages::kMaximumStrictValueBytes) std::abort();
    const auto written = messageURL("parley-spike-provider", "connect", *fields);
    if (written.size() <= IntegrationMessages::kMaximumStrictURLBytes &&
        parseURLMessage(written, "parley-spike-provider", "connect", names) != fields)
        std::abort();
    return 0;
}
