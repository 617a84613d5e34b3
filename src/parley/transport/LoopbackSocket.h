#pragma once

#include <cstdint>

namespace wharfside::parley {

// Sockets of Parley's transport: IPv4 TCP, non-blocking, close-on-exec, no delay, and bound to
// 127.0.0.1 at both ends: an address is never a name and never another interface.

// A socket connecting from 127.0.0.1 to 127.0.0.1:port; -1 with `error` set (an errno value) when the
// connection failed at once. The connection may still be in progress.
int connectLoopback(std::uint16_t port, int& error);
// A socket listening on 127.0.0.1 on a port the system chose, with its port; -1 and `error` on failure.
// With `untilSpoken`, the system keeps a connection to itself until its first bytes come, or for a
// second when none do: what the listener accepts has spoken.
int listenLoopback(int backlog, std::uint16_t& port, int& error, bool untilSpoken = false);
// Sets no delay on an accepted socket.
void setNoDelay(int socket);

}  // namespace wharfside::parley
