/*
 * Turns stored numbers into confidence levels and back, and maps each resolution context to the
 * level that serves as its fallback policy. Decoding accepts exact levels only, while encoding
 * writes the enumerator's number unchecked.
 */
#include "ScreenIdentityConfidence.h"
#include "platform/JsonCoding.h"

namespace wharfside {

std::optional<ScreenIdentityConfidence> screenIdentityConfidence(int raw) {
    using C = ScreenIdentityConfidence;
    // This list must hold every enumerator: a level missing here would still encode but fail to
    // decode. Numbers between levels are not rounded, so 65 matches nothing.
    for (C c : {C::authoritativeEDID, C::userConfirmed, C::uniqueHeuristic, C::topologyRecovered,
                C::legacyRecovered, C::lowConfidenceHeuristic, C::ambiguous, C::unsettled})
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

ScreenIdentityConfidence fallbackPolicy(ScreenResolutionContext context) {
    using C = ScreenResolutionContext;
    switch (context) {
        case C::startup:
        case C::positionValidation:
            return ScreenIdentityConfidence::legacyRecovered;
        case C::displayReconfiguration:
            return ScreenIdentityConfidence::topologyRecovered;
        case C::dragEnded:
            return ScreenIdentityConfidence::userConfirmed;
        case C::general:
        case C::statusQuery:
            break;
    }
    // General lookups and status queries leave the switch and share this lowest policy.
    return ScreenIdentityConfidence::lowConfidenceHeuristic;
}

ScreenIdentityConfidence Coder<ScreenIdentityConfidence>::decode(JsonView v, const CodingPath& path) {
    const int raw = Coder<int>::decode(v, path);
    auto confidence = screenIdentityConfidence(raw);
    if (!confidence)
        throw DecodeError::dataCorrupted(
            path, "Cannot initialize ScreenIdentityConfidence from invalid Int value " + std::to_string(raw));
    return *confidence;
}

Json Coder<ScreenIdentityConfidence>::encode(ScreenIdentityConfidence c) {
    return rawValue(c);
}
}  // namespace wharfside
