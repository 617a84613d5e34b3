#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "parley/core/JSONValue.h"
#include "parley/schema/ContractSchema.h"

namespace wharfside::parley {

// What a consumer needs of a provider's contract: its own copy of the contract, the actions and
// events it uses and the lowest minor version it accepts. It travels as the negotiation payload.
class ContractRequirement {
  public:
    static constexpr std::size_t kMaximumIDs = 128;

    // Absent sets mean every action or event of the schema; given sets are taken as they are.
    explicit ContractRequirement(ContractSchema schema,
                                 std::optional<std::set<std::string>> actions = std::nullopt,
                                 std::optional<std::set<std::string>> events = std::nullopt,
                                 std::int64_t minimumMinor = 0);

    const ContractSchema& schema() const { return schema_; }
    const std::set<std::string>& actions() const { return actions_; }
    const std::set<std::string>& events() const { return events_; }
    std::int64_t minimumMinor() const { return minimumMinor_; }

    // The compatibility findings of the provider's schema against this requirement (empty: it
    // serves). invalidMessage, before any comparison, for more than 128 actions or events; the
    // check's own failures pass through.
    std::vector<ContractDiagnostic> check(const ContractSchema& provider) const;

    friend bool operator==(const ContractRequirement&, const ContractRequirement&) = default;

  private:
    ContractSchema schema_;
    std::set<std::string> actions_;
    std::set<std::string> events_;
    std::int64_t minimumMinor_;
};

// Whether payloads conform to the types a contract names.
namespace ContractValueValidator {

// Returns when `value` conforms to the type expression `type` ("String?", "[Item]", a DTO name) of
// `schema`; invalidMessage otherwise, without saying which part failed.
void validate(const JSONValue& value, std::string_view type, const ContractSchema& schema);

}  // namespace ContractValueValidator

// The typed readings of the negotiation payloads; the decoder's errors pass through unchanged.
ContractSchema decodeNegotiationReply(const JSONValue& payload);
ContractRequirement decodeNegotiationRequest(const JSONValue& payload);

}  // namespace wharfside::parley

namespace wharfside {

// {"schema": ..., "actions": [...], "events": [...], "minimumMinor": n}; all four required, other
// keys ignored, repeated ids collapse.
template <>
struct Coder<parley::ContractRequirement> {
    static parley::ContractRequirement decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractRequirement& requirement);
};

}  // namespace wharfside
