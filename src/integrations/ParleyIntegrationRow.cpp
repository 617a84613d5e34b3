/*
 * Turns a provider's status and the saved pairings into one list row, and hashes rows. Equal rows
 * hash alike because the hash draws on the same fields that the defaulted equality compares.
 */
#include "ParleyIntegrationRow.h"

#include "parley/contracts/WharfsideParley.h"

namespace wharfside {

using parley::contracts::WharfsideDocks::WharfsideParley;

bool isCompanionIdentity(const parley::AppIdentity& identity) {
    return identity.bundleID == WharfsideParley::companionBundleIdentifier &&
           identity.teamID == WharfsideParley::companionTeamIdentifier;
}

ParleyIntegrationRow ParleyIntegrationRow::of(const parley::IntegrationStatus& status,
                                              const std::vector<parley::PairingRecord>& records) {
    ParleyIntegrationRow row;
    row.id = status.id;
    row.label = status.label;
    // A set is already in ascending order of plain comparison.
    row.scopes.assign(status.scopes.begin(), status.scopes.end());
    // The state crosses over by its raw name, so a name with no counterpart among the row's states
    // becomes unavailable.
    row.state = fromRaw<ParleyIntegrationRowState>(toRaw(status.state))
                    .value_or(ParleyIntegrationRowState::unavailable);
    for (const auto& record : records) {
        // The first record with the status's id decides, and a record without a consumer identity
        // leaves the row not the companion's.
        if (record.credential.id() != status.id) continue;
        row.isTidewalk = record.consumerIdentity && isCompanionIdentity(*record.consumerIdentity);
        break;
    }
    return row;
}

}  // namespace wharfside

std::size_t std::hash<wharfside::ParleyIntegrationRow>::operator()(
    const wharfside::ParleyIntegrationRow& row) const noexcept {
    std::size_t seed = std::hash<wharfside::Uuid>{}(row.id);
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // Mixing in the presence flag keeps a missing label apart from an empty one.
    mix(row.label.has_value());
    if (row.label) mix(std::hash<std::string>{}(*row.label));
    for (const auto& scope : row.scopes) mix(std::hash<std::string>{}(scope));
    mix(std::hash<std::string_view>{}(wharfside::toRaw(row.state)));
    mix(row.isTidewalk);
    return seed;
}
