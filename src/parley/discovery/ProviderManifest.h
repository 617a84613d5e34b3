#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside::parley {

// What a consumer shows of a provider's contract before it connects: its identity, version and the
// identifiers of its actions in the order of the contract file.
struct ProviderManifest {
    std::int64_t schemaVersion = 1;
    std::string contractID;
    std::string contractVersion;
    std::vector<std::string> actions;

    ProviderManifest() = default;
    // From the bytes of a contract file, loaded with every check of the contract schema; its
    // ContractDiagnostic otherwise.
    explicit ProviderManifest(std::span<const std::uint8_t> contractData);

    friend bool operator==(const ProviderManifest&, const ProviderManifest&) = default;
};

}  // namespace wharfside::parley

namespace wharfside {

// {"schemaVersion", "contractID", "contractVersion", "actions"}, nothing else.
template <>
struct Coder<parley::ProviderManifest> {
    static parley::ProviderManifest decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ProviderManifest& manifest);
};

}  // namespace wharfside
