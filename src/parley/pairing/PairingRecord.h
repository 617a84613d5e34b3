#pragma once

#include <iosfwd>
#include <optional>
#include <set>
#include <string>

#include "parley/core/JSONValue.h"
#include "parley/pairing/AppIdentity.h"
#include "parley/pairing/PairingCredential.h"

namespace wharfside::parley {

// One pairing as both sides remember it: its credential, the provider, what the consumer may do,
// who the consumer is and which earlier pairing this one replaces. Building or reading one checks
// nothing; every receiver runs validate() before trusting it.
struct PairingRecord {
    static constexpr std::size_t kMaximumLabelBytes = 128;
    static constexpr std::size_t kMaximumTeamBytes = 64;
    static constexpr std::size_t kMaximumProviderBytes = 255;
    static constexpr std::size_t kMaximumScopes = 64;
    static constexpr std::size_t kMaximumScopeBytes = 128;

    PairingCredential credential;
    std::string providerBundleID;
    std::optional<std::string> label;
    std::optional<Uuid> replacesID;
    std::set<std::string> scopes;
    std::optional<AppIdentity> consumerIdentity;

    // The credential's invalidInvitation first, then invalidMessage for the first broken rule: a
    // record that replaces itself, a label over 128 bytes, a consumer with a malformed bundle or team
    // identifier, a provider identifier outside 1 to 255 bytes, or other than 1 to 64 scopes of 1 to
    // 128 bytes each. Lengths are UTF-8 bytes.
    void validate() const;
    // Exact and case-sensitive.
    bool hasScope(std::string_view scope) const { return scopes.find(std::string(scope)) != scopes.end(); }

    friend bool operator==(const PairingRecord&, const PairingRecord&) = default;
    // The fields, with the credential redacted.
    friend std::ostream& operator<<(std::ostream& out, const PairingRecord& record);
};

// The record of a pairing reply's payload; the decoder's errors pass through unchanged.
PairingRecord decodePairingRecordPayload(const JSONValue& payload);

}  // namespace wharfside::parley

namespace wharfside {

// "credential", "providerBundleID", "label", "replacesID", "scopes" (an array) and
// "consumerIdentity"; absent optionals are left out and read as absent. Only the JSON types are
// checked.
template <>
struct Coder<parley::PairingRecord> {
    static parley::PairingRecord decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::PairingRecord& record);
};

}  // namespace wharfside
