// Feeds arbitrary bytes to the contract loader. A load may only end in a ContractDiagnostic; a
// contract that loads must export canonically and load back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "parley/schema/ContractSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::parley::ContractDiagnostic;
    using wharfside::parley::ContractSchema;
    ContractSchema schema;
    try {
        schema = ContractSchema::load(std::span(data, size));
    } catch (const ContractDiagnostic&) {
        return 0;
    }
    const auto canonical = schema.canonicalJSON();
    if (!(ContractSchema::load(std::span(canonical.data(), canonical.size())) == schema)) std::abort();
    return 0;
}
