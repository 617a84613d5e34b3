#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace wharfside::testing {

// Clients that keep coming to a Unix socket: each of `count` threads connects, does with the
// connection what `each` does (which returns once the other end closed it or `stopping` is set),
// closes it and connects again, until the flood ends with its owner, however the test ends.
class ConnectionFlood {
  public:
    using Each = std::function<void(int connection, const std::atomic<bool>& stopping)>;

    ConnectionFlood(std::size_t count, const std::filesystem::path& socket, Each each) {
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this, socket, each] {
                while (!stopping_) {
                    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    socket.string().copy(address.sun_path, sizeof address.sun_path - 1);
                    // A full queue keeps a connect waiting; a moment at a time, to see the end.
                    const timeval moment{0, 100'000};
                    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &moment, sizeof moment);
                    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                        0) {
                        ++connections_;
                        each(connection, stopping_);
                    }
                    ::close(connection);
                }
            });
    }
    ~ConnectionFlood() {
        stopping_ = true;
        for (auto& thread : threads_) thread.join();
    }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;

    // The connections made so far.
    int connections() const { return connections_; }

  private:
    std::atomic<bool> stopping_ = false;
    std::atomic<int> connections_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace wharfside::testing
