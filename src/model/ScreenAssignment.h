#pragma once

#include <optional>
#include <string>

#include "displays/DisplayTopologyAnchor.h"
#include "platform/Date.h"
#include "platform/JsonFwd.h"

namespace wharfside {

// One screen a dock is bound to, named by its display fingerprint; the instance key tells
// identical displays apart.
struct ScreenAssignment {
    std::string fingerprint;
    std::optional<std::string> label;
    std::optional<std::string> preferredInstanceKey;
    std::optional<DisplayTopologyAnchor> topologyAnchor;
    std::optional<Date> userConfirmedAt;

    friend bool operator==(const ScreenAssignment&, const ScreenAssignment&) = default;
};

// "fingerprint" is always written and required; the other keys only when present.
template <>
struct Coder<ScreenAssignment> {
    static ScreenAssignment decode(JsonView v, const CodingPath& path);
    static Json encode(const ScreenAssignment& v);
};

}  // namespace wharfside
