#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <string>

namespace wharfside::platform {

// The address of a Unix socket at a path of any length. A path that fits an address (107 bytes) is
// the address itself. A longer one, under a long home or runtime folder, is reached through a
// descriptor of its own folder, "/proc/self/fd/<n>/<name>", held while the address lives: the socket
// stays in its private folder, and no short name in a shared place stands in for it, which another
// user could take first or fill. Throws std::system_error when the folder cannot be opened or the
// name alone does not fit (ENAMETOOLONG). Any thread.
class UnixSocketAddress {
  public:
    explicit UnixSocketAddress(const std::filesystem::path& socket);
    ~UnixSocketAddress();
    UnixSocketAddress(const UnixSocketAddress&) = delete;
    UnixSocketAddress& operator=(const UnixSocketAddress&) = delete;

    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }
    // The path the address names, as the system is given it.
    std::string text() const { return address_.sun_path; }

  private:
    sockaddr_un address_{};
    int folder_ = -1;
};

// bind(2) and connect(2) of the descriptor at the socket's path, however long; 0, or -1 with errno
// set, as the calls themselves.
int bindUnixSocket(int descriptor, const std::filesystem::path& socket);
int connectUnixSocket(int descriptor, const std::filesystem::path& socket);

}  // namespace wharfside::platform
