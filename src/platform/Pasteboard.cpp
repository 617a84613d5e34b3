/*
 * Builds the default text reading on the virtual data call, passing on its absence.
 */
#include "Pasteboard.h"

namespace wharfside::platform {

Pasteboard::~Pasteboard() = default;

std::optional<std::string> Pasteboard::text() const {
    const auto bytes = data(kTextType);
    if (!bytes) return std::nullopt;
    return stringFromBytes(*bytes);
}

}  // namespace wharfside::platform
