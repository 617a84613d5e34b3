#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "parley/apps/ParleyApplications.h"
#include "platform/RawEnum.h"

namespace wharfside::parley::IntegrationDiscovery {

// The role of the peer looked for; it fixes the URL scheme the peer must declare.
enum class Role { provider, consumer };

enum class Availability { available, notInstalled, updateRequired, ambiguousInstallation, unverified };

// The verdict on one peer, with the location of the copy it speaks of: none exactly for
// notInstalled and ambiguousInstallation.
struct Installation {
    Availability availability = Availability::notInstalled;
    std::optional<std::filesystem::path> applicationURL;

    friend bool operator==(const Installation&, const Installation&) = default;
};

std::string_view scheme(Role role);

// Whether the peer is installed, which copy is meant, whether it speaks connection version 1 and
// declares its role's scheme, and whether its team signed it. A running copy is the one meant;
// without one, a single copy in the search folders, else the single copy anywhere. Never throws.
Installation installation(const ParleyApplications& applications, std::string_view bundleID,
                          std::string_view teamID, Role role);

}  // namespace wharfside::parley::IntegrationDiscovery

namespace wharfside {

template <>
struct EnumTraits<parley::IntegrationDiscovery::Availability> {
    using E = parley::IntegrationDiscovery::Availability;
    static constexpr std::string_view name = "IntegrationDiscovery.Availability";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::available, "available"},           {E::notInstalled, "notInstalled"},
        {E::updateRequired, "updateRequired"}, {E::ambiguousInstallation, "ambiguousInstallation"},
        {E::unverified, "unverified"},
    };
};

}  // namespace wharfside
