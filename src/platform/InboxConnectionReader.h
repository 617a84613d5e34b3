#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wharfside::platform {

// What one connection to an application's inbox carries: a 4-byte big-endian length from 1 to 8192,
// that many bytes of one URL, and then the end of the connection. Anything else (a length out of
// range, bytes after the URL, an end before it) refuses the whole connection.
class InboxConnectionReader {
  public:
    static constexpr std::size_t kMaximumURLBytes = 8192;

    enum class State { reading, complete, refused };

    // Takes the next bytes of the connection.
    State read(std::string_view bytes);
    // The connection has ended: only a URL read whole with nothing after it counts.
    State end();

    State state() const { return state_; }
    // Once complete and ended: the URL as sent.
    const std::string& url() const { return url_; }

    // The bytes that carry `url`; empty for a URL of no byte or of more than 8192.
    static std::string frame(std::string_view url);

  private:
    State state_ = State::reading;
    std::string header_;
    std::size_t length_ = 0;
    std::string url_;
};

}  // namespace wharfside::platform
