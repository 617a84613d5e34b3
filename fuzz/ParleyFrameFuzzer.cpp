// Feeds arbitrary bytes to the Parley frame reader: the first four as a frame header, all of them as
// a frame body. Malformed input may only end in one of the codec's own cases; anything else (a
// crash, another exception, a hang, memory without bound) is a finding. A body that reads must
// write again, unless its canonical form outgrows a frame, and read back to an equal message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "parley/core/FrameCodec.h"
#include "bridge/MCPHostError.h"

namespace {

using wharfside::parley::ParleyError;

// The case of a Parley failure; aborts on any other exception.
template <class Action>
std::optional<ParleyError> failureOf(Action&& action) {
    try {
        action();
    } catch (const wharfside::MCPHostError& error) {
        const auto parleyError = wharfside::parley::parleyErrorOf(error);
        if (!parleyError) std::abort();
        return parleyError;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside::parley;
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= FrameCodec::kHeaderBytes) {
        const auto failure =
            failureOf([&] { (void)FrameCodec::bodyLength(bytes.first(FrameCodec::kHeaderBytes)); });
        if (failure && failure != ParleyError::invalidFrame) std::abort();
    }

    std::optional<ParleyMessage> message;
    const auto failure = failureOf([&] { message.emplace(FrameCodec::decode(bytes)); });
    if (failure) {
        if (failure != ParleyError::invalidFrame && failure != ParleyError::invalidMessage &&
            failure != ParleyError::unsupportedVersion)
            std::abort();
        return 0;
    }

    wharfside::Bytes frame;
    const auto writeFailure = failureOf([&] { frame = FrameCodec::encode(*message); });
    if (writeFailure) {
        // Normalised keys and whole numbers may write longer than they were read.
        if (writeFailure != ParleyError::invalidFrame) std::abort();
        return 0;
    }
    if (FrameCodec::bodyLength(std::span(frame).first(FrameCodec::kHeaderBytes)) != frame.size() - 4)
        std::abort();
    if (!(FrameCodec::decode(std::span(frame).subspan(FrameCodec::kHeaderBytes)) == *message)) std::abort();
    return 0;
}
