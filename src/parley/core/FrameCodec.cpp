/*
 * Converts a message to one length-prefixed frame and a frame body back to a message. A reader
 * first takes the header, gets the body's length from bodyLength, reads that many bytes and hands
 * them to decode, which checks size and nesting before it parses. Messages are validated in both
 * directions.
 */
#include "parley/core/FrameCodec.h"

#include <string_view>

#include "platform/JsonCoding.h"
#include "bridge/MCPHostError.h"

namespace wharfside::parley::FrameCodec {

Bytes encode(const ParleyMessage& message) {
    message.validate();
    const std::string body = writeJson(encodeJson(message), {.pretty = false, .escapeSlashes = false});
    if (body.size() > kMaximumBodyBytes) fail(ParleyError::invalidFrame);
    // The size check above makes this narrowing lossless. A body of 300 bytes gives the header 0,
    // 0, 1, 44, which bodyLength folds back as 1 * 256 + 44.
    const auto length = static_cast<std::uint32_t>(body.size());
    Bytes frame;
    frame.reserve(kHeaderBytes + body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<std::uint8_t>(length >> shift));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::uint32_t bodyLength(std::span<const std::uint8_t> header) {
    if (header.size() != kHeaderBytes) fail(ParleyError::invalidFrame);
    std::uint32_t length = 0;
    for (const std::uint8_t byte : header) length = (length << 8) | byte;
    if (length == 0 || length > kMaximumBodyBytes) fail(ParleyError::invalidFrame);
    return length;
}

void checkNestingDepth(std::span<const std::uint8_t> body) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const std::uint8_t byte : body) {
        if (inString) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string and brackets behind it stay text.
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"')
                inString = false;
            continue;
        }
        switch (byte) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaximumNesting) fail(ParleyError::invalidMessage);
                break;
            case ']':
            case '}':
                --depth;  // unbalanced text is the parser's to refuse
                break;
            default:
                break;
        }
    }
}

ParleyMessage decode(std::span<const std::uint8_t> body) {
    if (body.empty() || body.size() > kMaximumBodyBytes) fail(ParleyError::invalidFrame);
    checkNestingDepth(body);
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    std::optional<ParleyMessage> message;
    try {
        message.emplace(decodeJsonText<ParleyMessage>(text));
    } catch (const DecodeError&) {
        fail(ParleyError::invalidMessage);
    }
    // Outside the try, so a validation failure keeps its own case instead of becoming
    // invalidMessage.
    message->validate();
    return std::move(*message);
}

}  // namespace wharfside::parley::FrameCodec
