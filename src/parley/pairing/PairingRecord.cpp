/*
 * Checks, prints and converts pairing records to and from JSON. Decoding fills a record without
 * judging its values, and validate() is the separate step that applies the limits. Scopes live in
 * a sorted set, so printing and encoding give them in sorted order, whatever order they arrived
 * in.
 */
#include "parley/pairing/PairingRecord.h"

#include <algorithm>
#include <ostream>

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

void PairingRecord::validate() const {
    credential.validate();
    // A record without replacesID passes; one that names its own credential's ID would replace
    // itself.
    if (replacesID && *replacesID == credential.id()) fail(ParleyError::invalidMessage);
    // Only an upper limit: a missing label and an empty one both pass.
    if (label && label->size() > kMaximumLabelBytes) fail(ParleyError::invalidMessage);
    if (consumerIdentity && (!isValidBundleIdentifier(consumerIdentity->bundleID) ||
                             !isValidTeamIdentifier(consumerIdentity->teamID)))
        fail(ParleyError::invalidMessage);
    if (providerBundleID.empty() || providerBundleID.size() > kMaximumProviderBytes)
        fail(ParleyError::invalidMessage);
    // Counts distinct scopes, since the set has already merged repeated ones.
    if (scopes.empty() || scopes.size() > kMaximumScopes) fail(ParleyError::invalidMessage);
    for (const auto& scope : scopes)
        if (scope.empty() || scope.size() > kMaximumScopeBytes) fail(ParleyError::invalidMessage);
}

std::ostream& operator<<(std::ostream& out, const PairingRecord& record) {
    out << "PairingRecord(" << record.credential << ", id " << record.credential.id().toString()
        << ", provider \"" << record.providerBundleID << "\"";
    if (record.label) out << ", label \"" << *record.label << "\"";
    if (record.replacesID) out << ", replaces " << record.replacesID->toString();
    out << ", scopes [";
    // exchange returns the old separator and stores ", " for the next round, so nothing is printed
    // before the first scope: ["a", "b"].
    const char* separator = "";
    for (const auto& scope : record.scopes) out << std::exchange(separator, ", ") << '"' << scope << '"';
    out << "]";
    if (record.consumerIdentity)
        out << ", consumer " << record.consumerIdentity->bundleID << " of "
            << record.consumerIdentity->teamID;
    return out << ")";
}

PairingRecord decodePairingRecordPayload(const JSONValue& payload) {
    return payload.decode<PairingRecord>();
}

}  // namespace wharfside::parley

namespace wharfside {

parley::PairingRecord Coder<parley::PairingRecord>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    // Members in braces are read from top to bottom, so with several bad members the credential's
    // error is the one thrown; the scopes are read last, after this record exists.
    parley::PairingRecord record{
        .credential = reader.required<parley::PairingCredential>("credential"),
        .providerBundleID = reader.required<std::string>("providerBundleID"),
        .label = reader.optional<std::string>("label"),
        .replacesID = reader.optional<Uuid>("replacesID"),
        .scopes = {},
        .consumerIdentity = reader.optional<parley::AppIdentity>("consumerIdentity"),
    };
    // A set of texts: the order carries no meaning and a repeated scope is one scope.
    for (auto& scope : reader.required<std::vector<std::string>>("scopes"))
        record.scopes.insert(std::move(scope));
    return record;
}

Json Coder<parley::PairingRecord>::encode(const parley::PairingRecord& record) {
    // Absent optionals leave no member behind, which decode reads back as absent. Scopes read as
    // "b","a","b" are written as "a","b", so equal records give the same array.
    return JsonObject()
        .set("credential", record.credential)
        .set("providerBundleID", record.providerBundleID)
        .setIfPresent("label", record.label)
        .setIfPresent("replacesID", record.replacesID)
        .set("scopes", std::vector<std::string>(record.scopes.begin(), record.scopes.end()))
        .setIfPresent("consumerIdentity", record.consumerIdentity);
}

}  // namespace wharfside
