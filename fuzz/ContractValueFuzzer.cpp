// Validates arbitrary JSON values against every type of the docks contract and the wrappers a
// payload may carry. A value may only fail to read (a decoding error) or fail validation with
// invalidMessage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ContractFuzzSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/schema/ContractRequirement.h"
#include "platform/DecodeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<JSONValue> value;
    try {
        value = JSONValue::parse(text);
    } catch (const wharfside::DecodeError&) {
        return 0;
    }
    const auto& schema = docksContract();
    const auto check = [&](const std::string& type) {
        try {
            ContractValueValidator::validate(*value, type, schema);
        } catch (const wharfside::MCPHostError& error) {
            if (parleyErrorOf(error) != ParleyError::invalidMessage) std::abort();
        }
    };
    for (const auto& type : schema.types) {
        check(type.name);
        check("[" + type.name + "]?");
    }
    for (const char* primitive : {"String", "Bool", "Int64", "UUID", "Void", "[String?]", "Undeclared"})
        check(primitive);
    return 0;
}
