#include "parley/transport/LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace wharfside::parley {

namespace {

sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int failed(int socket, int& error) {
    error = errno;
    if (socket >= 0) ::close(socket);
    return -1;
}

}  // namespace

void setNoDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int connectLoopback(std::uint16_t port, int& error) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return failed(descriptor, error);
    setNoDelay(descriptor);
    const sockaddr_in local = loopbackAddress(0);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return failed(descriptor, error);
    const sockaddr_in remote = loopbackAddress(port);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 &&
        errno != EINPROGRESS)
        return failed(descriptor, error);
    return descriptor;
}

int listenLoopback(int backlog, std::uint16_t& port, int& error, bool untilSpoken) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return failed(descriptor, error);
    const int deferSeconds = 1;
    if (untilSpoken &&
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds) != 0)
        return failed(descriptor, error);
    sockaddr_in local = loopbackAddress(0);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(descriptor, backlog) != 0)
        return failed(descriptor, error);
    socklen_t length = sizeof local;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return failed(descriptor, error);
    port = ntohs(local.sin_port);
    return descriptor;
}

}  // namespace wharfside::parley
