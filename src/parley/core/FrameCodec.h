#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "parley/core/ParleyMessage.h"
#include "platform/Bytes.h"

namespace wharfside::parley {

// A frame on the byte stream: the body's length in 4 bytes, most significant first, then the body,
// one message's compact JSON text. Pure functions: a failure leaves nothing behind, and every
// failure is thrown as a ParleyError case.
namespace FrameCodec {

inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::uint32_t kMaximumBodyBytes = 65536;
inline constexpr int kMaximumNesting = 32;

// The whole frame of a valid message, to be written in one piece. Fails with the message's
// validation failure, or invalidFrame when the body would be longer than 65536 bytes; text that is
// not UTF-8 fails the writer (EncodeError).
Bytes encode(const ParleyMessage& message);

// The body length announced by a 4-byte header: 1...65536, else invalidFrame.
std::uint32_t bodyLength(std::span<const std::uint8_t> header);

// The validated message of one frame body. invalidFrame for an empty or over-long body,
// invalidMessage for nesting deeper than 32 or a body that is not a message, and the validation
// failure of a message that reads.
ParleyMessage decode(std::span<const std::uint8_t> body);

// One pass over the raw bytes before any parsing: more than 32 open arrays and objects (strings
// skipped) is invalidMessage. It does not check that the text is JSON.
void checkNestingDepth(std::span<const std::uint8_t> body);

}  // namespace FrameCodec

}  // namespace wharfside::parley
