#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/ProcessHandle.h"

namespace wharfside::platform {

// The number naming a socket among open files: "socket:[N]" in /proc/PID/fd. Nothing when `socket`
// is no socket.
std::optional<ino_t> socketInode(int socket);

// The socket at the other end of a connected Unix stream socket, as the kernel's socket diagnostics
// tell: the listening process's end once it accepted the connection; 0 before that, and once no
// process has it open any more. Nothing when the diagnostics cannot be asked.
std::optional<ino_t> connectedPeerSocket(int socket);

// Who has a socket open, among the processes this user can see into. A descriptor reaches another
// process by inheritance, which only a process started later gets, or over a socket: a process of
// this user that started no earlier than `process` and whose descriptors cannot be read (one that
// made itself undumpable) counts among the others, as it may hold it.
struct SocketHolders {
    bool byProcess = false;
    bool byOthers = false;
};
// Nothing when `process` has ended or the processes cannot be listed.
std::optional<SocketHolders> socketHolders(ino_t socket, const ProcessHandle& process);

}  // namespace wharfside::platform
