/*
 * Parses a verdict's text into an availability: "available" passes through, while "checking"
 * parses too but is turned into unverified.
 */
#include "ParleyLibraryAvailability.h"

namespace wharfside {

ParleyLibraryAvailability libraryAvailability(std::string_view lookupVerdict) {
    const auto availability = fromRaw<ParleyLibraryAvailability>(lookupVerdict);
    if (!availability || *availability == ParleyLibraryAvailability::checking)
        return ParleyLibraryAvailability::unverified;
    return *availability;
}

}  // namespace wharfside
