#pragma once

#include <string>
#include <vector>

#include "platform/Uuid.h"

namespace wharfside {

// The question the consent window asks about an application other than the companion.
struct ParleyConsentRequest {
    Uuid id;
    // The name the grant will be saved under, unique among the other grants.
    std::string label;
    // The asking application as its proved signature names it.
    std::string bundleID;
    std::string teamID;
    // Sorted ascending.
    std::vector<std::string> scopes;
    // The request replaces a grant the same application holds.
    bool isReplacement = false;

    friend bool operator==(const ParleyConsentRequest&, const ParleyConsentRequest&) = default;
};

}  // namespace wharfside
