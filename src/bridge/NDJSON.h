#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonFwd.h"
#include "platform/JsonText.h"

namespace wharfside::bridge {

// A frame whose compact text would hold a line feed; the writer escapes them, so this guards the
// frame format rather than ordinary data.
class NDJSONCodecError : public std::runtime_error {
  public:
    NDJSONCodecError() : std::runtime_error("encodedValueContainsNewline") {}
};

// One message per line: compact JSON with sorted keys and "/" unescaped, then one line feed.
namespace NDJSONCodec {

// Throws EncodeError (a number that is not finite) or NDJSONCodecError.
std::string encodeFrame(const Json& value);

// One line, with or without its line feed and a carriage return before it. Throws DecodeError,
// also for input nested deeper than the reader's limit.
Json parseFrame(std::string_view line);

template <class Message>
Message decodeFrame(std::string_view line) {
    return Message::fromJson(parseFrame(line));
}

template <class Message>
std::string encodeFrame(const Message& message) {
    return encodeFrame(message.toJson());
}

}  // namespace NDJSONCodec

// Cuts one byte stream into lines. It sets no limit of its own: its user bounds pendingByteCount.
class NDJSONLineDecoder {
  public:
    // The complete, non-empty lines now available, in order, without their line endings.
    std::vector<std::string> feed(std::string_view bytes);
    std::size_t pendingByteCount() const { return buffer_.size(); }
    void reset() { buffer_.clear(); }

  private:
    std::string buffer_;
};

}  // namespace wharfside::bridge
