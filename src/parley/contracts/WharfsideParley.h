#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/contracts/WharfsideParleyContract.h"

namespace wharfside::parley::contracts::WharfsideDocks {

// The program's Parley identity beside its generated docks contract: the bundle identifiers of both
// generations and of the companion, the scope names the program shows and checks, and the limits of
// a snapshot.
struct WharfsideParley {
    WharfsideParley() = delete;

    // This generation's bundle identifier; the provider's own when the program knows no other.
    static constexpr std::string_view legacyServiceName = "corvane.wharfSide";
    static constexpr std::string_view appBundleIdentifier = "com.brindleworks.Wharfside";
    static constexpr std::string_view companionBundleIdentifier = "com.brindle.Tidewalk";
    // The team that signs the companion: its identifier together with this team is the companion.
    static constexpr std::string_view companionTeamIdentifier = "TX4Q7LM2HZ";
    // The next generation's first.
    static const std::vector<std::string>& appBundleIdentifiers();

    static constexpr std::size_t maximumSnapshotDocks = 24;
    static constexpr std::size_t maximumItemsPerDock = 8;
    // A longer item path is sent as absent.
    static constexpr std::size_t maximumPathLength = 512;

    // The scopes the contract's read, visibility and observe actions require, looked up once.
    static const std::string& readScope();
    static const std::string& controlScope();
    static const std::string& observeScope();

    // The generation of an application by its exact bundle identifier; none for any other.
    static std::optional<WharfsideGeneration> generation(std::string_view bundleIdentifier);
    // "Wharfside 4", "Wharfside 5".
    static std::string displayName(WharfsideGeneration generation);
};

}  // namespace wharfside::parley::contracts::WharfsideDocks
