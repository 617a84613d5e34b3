#pragma once

#include <string>
#include <vector>

#include "platform/ProcessHandle.h"

namespace wharfside {

// Why a sender that runs the companion's program was not proved: it may run more code than its
// signature covers; with loader variables, which ones.
struct ParleyCompanionRefusal {
    platform::ForeignCode why = platform::ForeignCode::unknown;
    std::vector<std::string> variables;
    friend bool operator==(const ParleyCompanionRefusal&, const ParleyCompanionRefusal&) = default;
};

}  // namespace wharfside
