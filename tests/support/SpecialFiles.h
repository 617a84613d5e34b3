#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace wharfside::testing {

// A named pipe that nobody writes to, opened for writing two seconds on unless the object goes
// first: a reader that waits on the pipe is set free then, so a fault shows as a slow answer
// instead of a test that never ends.
class UnwrittenPipe {
  public:
    static constexpr int kReleaseMilliseconds = 2000;

    explicit UnwrittenPipe(std::filesystem::path path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        thread_ = std::thread([this] {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kReleaseMilliseconds);
            while (!stop_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (int tries = 0; !stop_ && tries < 500; ++tries) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) return (void)::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~UnwrittenPipe() {
        stop_ = true;
        thread_.join();
    }
    UnwrittenPipe(const UnwrittenPipe&) = delete;
    UnwrittenPipe& operator=(const UnwrittenPipe&) = delete;

    bool made() const { return made_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// A listening socket at a short path of its own under /tmp (a socket's name is limited), removed
// with the object.
class SocketFile {
  public:
    explicit SocketFile(const std::string& name)
        : path_(std::filesystem::path("/tmp") / (name + "-" + std::to_string(::getpid()))),
          fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ::unlink(path_.c_str());
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SocketFile() {
        ::close(fd_);
        if (bound_) ::unlink(path_.c_str());
    }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

    bool bound() const { return bound_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_;
    bool bound_ = false;
};

}  // namespace wharfside::testing
