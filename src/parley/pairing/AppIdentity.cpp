/*
 * Checks the two identifier strings by length and byte, and converts an identity to and from JSON;
 * neither conversion runs the checks, so validity takes a separate call.
 */
#include "parley/pairing/AppIdentity.h"

#include <algorithm>

namespace wharfside::parley {

bool isValidBundleIdentifier(std::string_view identifier) {
    // The empty test is needed because all_of is true for an empty range.
    if (identifier.empty() || identifier.size() > 255) return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        // Explicit ranges ignore the locale, and bytes from 0x80 up fall outside them whether char
        // is signed or not.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
}

bool isValidTeamIdentifier(std::string_view team) {
    if (team.empty() || team.size() > 64) return false;
    return std::all_of(team.begin(), team.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace wharfside::parley

namespace wharfside {

parley::AppIdentity Coder<parley::AppIdentity>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    // Filled by position: both members are strings, so a swapped order would still compile.
    return {reader.required<std::string>("bundleID"), reader.required<std::string>("teamID")};
}

Json Coder<parley::AppIdentity>::encode(const parley::AppIdentity& identity) {
    return JsonObject().set("bundleID", identity.bundleID).set("teamID", identity.teamID);
}

}  // namespace wharfside
