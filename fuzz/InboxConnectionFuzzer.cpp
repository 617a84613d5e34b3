// Feeds arbitrary bytes, in pieces of the sizes the input's first byte chooses, to the reader of one
// inbox connection, as a sender could write them. Nothing may crash; the outcome must not depend on
// how the bytes were split, and what completes is a URL of 1 to 8192 bytes whose frame is the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/InboxConnectionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wharfside::platform::InboxConnectionReader;
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    InboxConnectionReader whole;
    whole.read(bytes);
    InboxConnectionReader pieces;
    for (std::size_t at = 0; at < bytes.size(); at += piece) pieces.read(bytes.substr(at, piece));
    const auto state = whole.end();
    if (pieces.end() != state) std::abort();
    if (state == InboxConnectionReader::State::complete) {
        if (whole.url().empty() || whole.url().size() > InboxConnectionReader::kMaximumURLBytes) std::abort();
        if (whole.url() != pieces.url() || InboxConnectionReader::frame(whole.url()) != bytes) std::abort();
    }
    return 0;
}
