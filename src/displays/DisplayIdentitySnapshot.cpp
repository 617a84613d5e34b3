#include "DisplayIdentitySnapshot.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <cstring>

namespace wharfside {

ScreenIdentityConfidence sourceConfidenceOf(const std::optional<std::string>& fingerprint) {
    if (fingerprint && fingerprint->starts_with("edid-v1:"))
        return ScreenIdentityConfidence::authoritativeEDID;
    if (fingerprint && fingerprint->starts_with("heuristic-"))
        return ScreenIdentityConfidence::uniqueHeuristic;
    return ScreenIdentityConfidence::lowConfidenceHeuristic;
}

}  // namespace wharfside
