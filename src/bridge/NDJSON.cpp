/*
 * Turns JSON values into newline-terminated frames and a byte stream back into lines. The decoder
 * keeps an unfinished line in its buffer between feeds.
 */
#include "bridge/NDJSON.h"

namespace wharfside::bridge {

std::string NDJSONCodec::encodeFrame(const Json& value) {
    std::string frame = writeJson(value, {.pretty = false, .escapeSlashes = false});
    if (frame.find('\n') != std::string::npos) throw NDJSONCodecError();
    frame += '\n';
    return frame;
}

Json NDJSONCodec::parseFrame(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return parseJson(line);
}

std::vector<std::string> NDJSONLineDecoder::feed(std::string_view bytes) {
    buffer_.append(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search begins in the new bytes: the held ones were searched when they arrived.
    std::size_t from = buffer_.size() - bytes.size();
    // Feeding "a\r\n\nb" yields the line "a", skips the empty second one and leaves "b" held. One
    // carriage return before the line feed is cut, even if it came with an earlier feed.
    for (std::size_t end; (end = buffer_.find('\n', from)) != std::string::npos; start = from = end + 1) {
        std::size_t length = end - start;
        if (length > 0 && buffer_[end - 1] == '\r') --length;
        if (length > 0) lines.emplace_back(buffer_, start, length);
    }
    buffer_.erase(0, start);
    return lines;
}

}  // namespace wharfside::bridge
