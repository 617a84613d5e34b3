#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesFromString(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
inline std::string stringFromBytes(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Standard Base64 with padding.
std::string base64Encode(const Bytes& bytes);
// Strict: the standard alphabet, length a multiple of four, padding only at the end; no whitespace.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace wharfside
