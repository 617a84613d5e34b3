#pragma once

#include <string_view>

#include "platform/RawEnum.h"

namespace wharfside {

// Whether the companion application can be connected, as the integrations page and the provider
// service tell it.
enum class ParleyLibraryAvailability {
    // Not looked up yet.
    checking,
    // One copy was chosen that is current and signed by its team.
    available,
    notInstalled,
    // The chosen copy is too old or not built for the connection.
    updateRequired,
    // More than one copy qualifies and none is preferred.
    ambiguousInstallation,
    // The chosen copy fails its signature check.
    unverified,
};

// The availability a lookup of the companion gives, by the case name of the lookup's verdict. A
// verdict this side does not know counts as unverified; a lookup never gives checking.
ParleyLibraryAvailability libraryAvailability(std::string_view lookupVerdict);

}  // namespace wharfside

template <>
struct wharfside::EnumTraits<wharfside::ParleyLibraryAvailability> {
    using E = wharfside::ParleyLibraryAvailability;
    static constexpr std::string_view name = "ParleyLibraryAvailability";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::checking, "checking"},
        {E::available, "available"},
        {E::notInstalled, "notInstalled"},
        {E::updateRequired, "updateRequired"},
        {E::ambiguousInstallation, "ambiguousInstallation"},
        {E::unverified, "unverified"},
    };
};
