// Reads arbitrary text as the payload of a negotiation request, as a consumer would send it, and
// checks the requirement it gives against the docks contract. Reading may only end in a typed decoding
// error (the value or the requirement), the check in invalidMessage or a ContractDiagnostic; a
// requirement that reads must write and read back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "ContractFuzzSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/schema/ContractRequirement.h"
#include "platform/DecodeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<ContractRequirement> requirement;
    try {
        requirement = decodeNegotiationRequest(JSONValue::parse(text));
    } catch (const wharfside::DecodeError&) {
        return 0;
    }
    if (!(decodeNegotiationRequest(JSONValue::encoding(*requirement)) == *requirement)) std::abort();
    try {
        requirement->check(docksContract());
    } catch (const ContractDiagnostic&) {
    } catch (const wharfside::MCPHostError& error) {
        if (parleyErrorOf(error) != ParleyError::invalidMessage) std::abort();
    }
    return 0;
}
