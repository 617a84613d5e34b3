/*
 * Parses a connection's bytes in pieces of whatever size they arrive, gathering the header first
 * and then the URL, with the progress kept between calls. A refusal is final, while a complete URL
 * can still be refused by later bytes. `frame` builds the same layout for the sending side.
 */
#include "InboxConnectionReader.h"

namespace wharfside::platform {

InboxConnectionReader::State InboxConnectionReader::read(std::string_view bytes) {
    while (state_ == State::reading && !bytes.empty()) {
        if (header_.size() < 4) {
            const std::size_t taken = std::min<std::size_t>(4 - header_.size(), bytes.size());
            header_.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            if (header_.size() < 4) break;
            length_ = 0;
            // The header bytes 00 00 01 02 give 258. The cast keeps a byte above 0x7F from being
            // sign-extended.
            for (const char c : header_) length_ = length_ << 8 | static_cast<unsigned char>(c);
            if (length_ == 0 || length_ > kMaximumURLBytes) state_ = State::refused;
            continue;
        }
        // Takes no more than the announced length, so surplus bytes remain for the check after the
        // loop.
        const std::size_t taken = std::min(length_ - url_.size(), bytes.size());
        url_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (url_.size() == length_) state_ = State::complete;
    }
    // One URL per connection: anything after it is no part of a message.
    if (!bytes.empty()) state_ = State::refused;
    return state_;
}

InboxConnectionReader::State InboxConnectionReader::end() {
    if (state_ == State::reading) state_ = State::refused;
    return state_;
}

std::string InboxConnectionReader::frame(std::string_view url) {
    if (url.empty() || url.size() > kMaximumURLBytes) return {};
    std::string frame;
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((url.size() >> shift) & 0xFF);
    frame.append(url);
    return frame;
}

}  // namespace wharfside::platform
