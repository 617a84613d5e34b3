/*
 * Builds a Unix socket address for one bind or connect call, going through an open folder
 * descriptor when the path is too long. The address object owns that descriptor, so it has to
 * outlive the system call. The two public functions get this from a shared helper, which also
 * turns the constructor's exceptions into -1 and errno.
 */
#include "platform/UnixSocketAddress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

UnixSocketAddress::UnixSocketAddress(const std::filesystem::path& socket) {
    address_.sun_family = AF_UNIX;
    std::string text = socket.native();
    // Equality counts as too long because the terminating null needs a byte: with 108 bytes of
    // room, 107 characters fit.
    if (text.size() >= sizeof address_.sun_path) {
        const auto folder = socket.parent_path();
        folder_ =
            ::open(folder.empty() ? "." : platform::fileCallPath(folder), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot open the folder of " + text);
        // With descriptor 7 and the name "control.sock" this gives "/proc/self/fd/7/control.sock",
        // 28 characters however deep the folder lies.
        text = "/proc/self/fd/" + std::to_string(folder_) + "/" + socket.filename().string();
    }
    if (text.empty() || text.size() >= sizeof address_.sun_path) {
        // A constructor that throws gets no destructor call, so the descriptor is closed here.
        if (folder_ >= 0) ::close(folder_);
        throw std::system_error(ENAMETOOLONG, std::generic_category(),
                                "The socket's name is too long: " + text);
    }
    std::memcpy(address_.sun_path, text.c_str(), text.size() + 1);
}

UnixSocketAddress::~UnixSocketAddress() {
    if (folder_ >= 0) ::close(folder_);
}

namespace {

// The call's result with its errno, which closing the folder's descriptor after it leaves alone.
template <class Call>
int withAddress(const std::filesystem::path& socket, Call call) {
    int result = -1, error = 0;
    try {
        const UnixSocketAddress address(socket);
        result = call(address);
        // Saved before the address goes out of scope, whose close could overwrite it.
        error = errno;
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    }
    errno = error;
    return result;
}

}  // namespace

int bindUnixSocket(int descriptor, const std::filesystem::path& socket) {
    return withAddress(socket, [descriptor](const UnixSocketAddress& address) {
        return ::bind(descriptor, address.address(), address.size());
    });
}

int connectUnixSocket(int descriptor, const std::filesystem::path& socket) {
    return withAddress(socket, [descriptor](const UnixSocketAddress& address) {
        int result;
        do {
            result = ::connect(descriptor, address.address(), address.size());
        } while (result != 0 && errno == EINTR);
        return result;
    });
}

}  // namespace wharfside::platform
