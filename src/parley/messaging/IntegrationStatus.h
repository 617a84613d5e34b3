#pragma once

#include <optional>
#include <set>
#include <string>

#include "parley/pairing/PairingRecord.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// What a provider reports of one pairing: the record's id, label, provider and scopes, and whether
// its server listens.
struct IntegrationStatus {
    enum class State {
        // The pairing's server listens on its port.
        ready,
        // The pairing is known, but its server did not start.
        unavailable,
        // Its server is stopped and the removal (or replacement) of its record is asked of the store,
        // not yet confirmed.
        revocationPending,
    };

    Uuid id;
    std::optional<std::string> label;
    std::string providerBundleID;
    std::set<std::string> scopes;
    State state = State::unavailable;

    static IntegrationStatus of(const PairingRecord& record, State state) {
        return {record.credential.id(), record.label, record.providerBundleID, record.scopes, state};
    }

    friend bool operator==(const IntegrationStatus&, const IntegrationStatus&) = default;
};

}  // namespace wharfside::parley

template <>
struct wharfside::EnumTraits<wharfside::parley::IntegrationStatus::State> {
    using E = wharfside::parley::IntegrationStatus::State;
    static constexpr std::string_view name = "IntegrationStatus.State";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::ready, "ready"},
        {E::unavailable, "unavailable"},
        {E::revocationPending, "revocationPending"},
    };
};
