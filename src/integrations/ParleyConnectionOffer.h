#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/Date.h"
#include "platform/Uuid.h"

namespace wharfside {

// What the program offers the companion when the user connects it: the companion quotes `id` back
// as the origin of its connect request.
struct ParleyConnectionOffer {
    Uuid id;
    // Always the read scope, and the control and observe scopes as chosen.
    std::set<std::string> scopes;
    // The companion's older grant that the new one replaces.
    std::optional<Uuid> replacing;
    Date expiresAt;
};

}  // namespace wharfside
