/*
 * Reduces a contract file to the short summary in `ProviderManifest`, and converts that summary to
 * and from JSON with the same four keys.
 */
#include "parley/discovery/ProviderManifest.h"

#include "parley/schema/ContractSchema.h"

namespace wharfside::parley {

ProviderManifest::ProviderManifest(std::span<const std::uint8_t> contractData) {
    // The whole contract is loaded before a member is set, so a contract that fails its checks
    // yields no manifest.
    const auto schema = ContractSchema::load(contractData);
    schemaVersion = schema.schemaVersion;
    contractID = schema.contractID;
    contractVersion = schema.contractVersion;
    // Only the identifiers are kept, in the schema's order.
    for (const auto& action : schema.actions) actions.push_back(action.id);
}

}  // namespace wharfside::parley

namespace wharfside {

parley::ProviderManifest Coder<parley::ProviderManifest>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    parley::ProviderManifest manifest;
    // Each key is required when decoding: the member's default of 1 does not stand in for an
    // absent "schemaVersion".
    manifest.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    manifest.contractID = reader.required<std::string>("contractID");
    manifest.contractVersion = reader.required<std::string>("contractVersion");
    manifest.actions = reader.required<std::vector<std::string>>("actions");
    return manifest;
}

Json Coder<parley::ProviderManifest>::encode(const parley::ProviderManifest& manifest) {
    return JsonObject()
        .set("schemaVersion", manifest.schemaVersion)
        .set("contractID", manifest.contractID)
        .set("contractVersion", manifest.contractVersion)
        .set("actions", manifest.actions);
}

}  // namespace wharfside
