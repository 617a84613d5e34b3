#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "parley/core/ParleyError.h"
#include "platform/Bytes.h"
#include "bridge/MCPHostError.h"

namespace wharfside::testing {

// The Parley case an action fails with; nothing when it succeeds. Other exceptions pass.
template <class Action>
std::optional<parley::ParleyError> parleyFailureOf(Action&& action) {
    try {
        action();
    } catch (const MCPHostError& error) {
        const auto parleyError = parley::parleyErrorOf(error);
        if (!parleyError) throw;
        return parleyError;
    }
    return std::nullopt;
}

inline Bytes bytes(std::string_view text) {
    return bytesFromString(text);
}

}  // namespace wharfside::testing
