/*
 * Reads text as the plain-text entry's bytes, unchecked for encoding; an empty entry still counts.
 */
#include "Clipboard.h"

namespace wharfside::platform {

Clipboard::~Clipboard() = default;

std::optional<std::string> Clipboard::text() const {
    const auto bytes = data(kTextType);
    if (!bytes) return std::nullopt;
    return stringFromBytes(*bytes);
}

}  // namespace wharfside::platform
