#pragma once

#include <filesystem>
#include <string>

#include "parley/pairing/AppIdentity.h"

namespace wharfside::parley {

// A running application whose signature was proved.
struct VerifiedApplication {
    AppIdentity identity;
    std::filesystem::path applicationURL;
    int processIdentifier = 0;
};

// A URL message another application wrote into this one's inbox, with its proved sender.
struct AuthenticatedAppMessage {
    std::string url;
    VerifiedApplication sender;
};

}  // namespace wharfside::parley
