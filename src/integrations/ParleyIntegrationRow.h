#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "parley/messaging/IntegrationStatus.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// Whether a saved access grant is being served.
enum class ParleyIntegrationRowState {
    ready,
    // Saved, but not served.
    unavailable,
    // Its removal has not been completed.
    revocationPending,
};

// One saved access grant as the integrations page lists it.
struct ParleyIntegrationRow {
    // The pairing's credential id.
    Uuid id;
    std::optional<std::string> label;
    // Sorted ascending.
    std::vector<std::string> scopes;
    ParleyIntegrationRowState state = ParleyIntegrationRowState::unavailable;
    // The saved record names the companion (its bundle identifier and team) as its consumer.
    bool isTidewalk = false;

    // The row of a provider's status. `records` are the saved pairings; without the one of the
    // status (none could be read) the row is not the companion's.
    static ParleyIntegrationRow of(const parley::IntegrationStatus& status,
                                   const std::vector<parley::PairingRecord>& records);

    friend bool operator==(const ParleyIntegrationRow&, const ParleyIntegrationRow&) = default;
};

// Whether the identity is the companion's: exactly its bundle identifier and its team.
bool isCompanionIdentity(const parley::AppIdentity& identity);

}  // namespace wharfside

template <>
struct wharfside::EnumTraits<wharfside::ParleyIntegrationRowState> {
    using E = wharfside::ParleyIntegrationRowState;
    static constexpr std::string_view name = "ParleyIntegrationRowState";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::ready, "ready"},
        {E::unavailable, "unavailable"},
        {E::revocationPending, "revocationPending"},
    };
};

template <>
struct std::hash<wharfside::ParleyIntegrationRow> {
    std::size_t operator()(const wharfside::ParleyIntegrationRow& row) const noexcept;
};
