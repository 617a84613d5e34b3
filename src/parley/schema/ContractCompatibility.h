#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "parley/schema/ContractSchema.h"

namespace wharfside::parley {

// Whether a provider's copy of a contract can serve what a client needs of it. Structural and
// directional: a value's sender must only produce what its receiver decodes; DTO names do not matter.
namespace ContractCompatibility {

inline constexpr int kMaximumComparisons = 4096;

// Every reason the provider cannot serve the client, in the order found (empty: compatible). Absent
// sets mean every action or event of the client's schema; required ids are compared in ascending
// order. Fails with the validation's ContractDiagnostic of the client's schema, then the provider's,
// before comparing anything. At most 4096 type comparisons; the first beyond is reported once.
std::vector<ContractDiagnostic> check(
    const ContractSchema& client, const ContractSchema& provider,
    const std::optional<std::set<std::string>>& requiredActions = std::nullopt,
    const std::optional<std::set<std::string>>& requiredEvents = std::nullopt, std::int64_t minimumMinor = 0);

}  // namespace ContractCompatibility

}  // namespace wharfside::parley
