// Feeds arbitrary text to the reader of the connect handshake's URL messages, as an integration-connect
// from another application would reach it, and reads its scopes as the host does. Nothing may crash;
// a message that reads must write a URL that reads back equal, and scopes that read must encode to a
// text that reads back to the same set.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parley/pairing/IntegrationMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::set<std::string> keys = {"consumer", "key", "origin", "replacing", "request", "scopes"};
    const auto fields = messageFields(text, "parley-spike-provider", "integration-connect", keys);
    if (!fields) return 0;
    const auto written = messageURL("parley-spike-provider", "integration-connect", *fields);
    if (messageFields(written, "parley-spike-provider", "integration-connect", keys) != fields) std::abort();
    const auto scopes = decodeScopes(fields->at("scopes"));
    if (scopes && decodeScopes(encodeScopes(*scopes)) != scopes) std::abort();
    return 0;
}
