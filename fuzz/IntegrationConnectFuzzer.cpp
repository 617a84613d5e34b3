// Feeds arbitrary text to the connection host's reading of an integration-connect, as another
// application's message would reach it: the six items, the key's Base64 and the scopes' Base64 and
// JSON. Nothing may crash; what reads must hold a 32-byte key and a scope set that encodes, read from
// the "scopes" text exactly as it came.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parley/apps/IntegrationConnectionHost.h"
#include "parley/pairing/IntegrationMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AuthenticatedAppMessage message{std::string(text),
                                          {{"com.example.consumer", "TEAMA1"}, {}, 1, nullptr}};
    const auto connect = IntegrationConnectionHost::readConnect(message, "com.example.provider");
    if (!connect) return 0;
    if (connect->consumerKey.size() != 32 || connect->request.scopes.empty() ||
        decodeScopes(connect->scopesText) != connect->request.scopes)
        std::abort();
    // The set is one encodeScopes takes, and its canonical text reads back to it.
    if (decodeScopes(encodeScopes(connect->request.scopes)) != connect->request.scopes) std::abort();
    // Another provider identifier that breaks the rules reads nothing.
    if (IntegrationConnectionHost::readConnect(message, "com.example_provider")) std::abort();
    return 0;
}
