/*
 * Finds the socket at the other end of a Unix connection and the processes that have a socket
 * open. Sockets are known by inode number throughout: netlink socket diagnostics give the peer's
 * number, and the walk through /proc looks for such a number among the links of each process's
 * descriptor table. An empty optional means that the question could not be answered, which callers
 * must keep apart from a peer of 0 or from two false flags.
 */
#include "platform/SocketHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

// Closes its descriptor on every way out of a function. Copying is off because two owners would
// close the same number twice; a negative value stands for a failed open and is left alone.
struct Descriptor {
    int value;
    explicit Descriptor(int value) : value(value) {}
    ~Descriptor() {
        if (value >= 0) ::close(value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Takes a name only when all of it is a positive decimal number that fits an int: "123" gives 123,
// while "self", "12a" and "0" give nothing. This sorts process folders from the other entries of
// /proc, and thread folders from "." and "..".
std::optional<int> processIdentifier(const char* name) {
    int pid = 0;
    const char* end = name + std::strlen(name);
    const auto [last, error] = std::from_chars(name, end, pid);
    if (error != std::errc() || last != end || pid < 1) return std::nullopt;
    return pid;
}

// The real user of a process (/proc/PID/status), readable whatever else of it is not.
std::optional<uid_t> realUser(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:")) continue;
        // The line lists the real, effective, saved and file system user in that order, so the
        // first number is the real one.
        std::istringstream fields(line.substr(4));
        long long real = -1;
        if (fields >> real && real >= 0) return static_cast<uid_t>(real);
        return std::nullopt;
    }
    return std::nullopt;
}

// `unreadable` is kept apart from `lacks` because a refused look leaves open whether the socket is
// there.
enum class Table { holds, lacks, unreadable };

// Whether the descriptor table of a folder like /proc/PID/fd names the socket.
Table tableOf(int proc, const std::string& folder, const std::string& link) {
    const int opened = ::openat(proc, platform::fileCallPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a refusal counts as unreadable. Other failures, such as the folder of a process that
    // has just ended, count as not having the socket.
    if (opened < 0) return errno == EACCES || errno == EPERM ? Table::unreadable : Table::lacks;
    DIR* entries = ::fdopendir(opened);
    if (!entries) {
        ::close(opened);
        return Table::lacks;
    }
    Table found = Table::lacks;
    // The longest link looked for has 29 characters: "socket:[", up to 20 digits and "]". A longer
    // target may be cut at 64, but its length then still differs from the link's.
    char target[64];
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_name[0] == '.') continue;
        const ssize_t length = ::readlinkat(::dirfd(entries), entry->d_name, target, sizeof target);
        // readlinkat() writes no terminating NUL, so the length is compared first and bounds the
        // text comparison.
        if (length == static_cast<ssize_t>(link.size()) &&
            link.compare(0, link.size(), target, length) == 0) {
            found = Table::holds;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

// Whether the process or one of its threads has a table of its own that names the socket. Threads
// mostly share the process's table; one that unshared it has its own.
Table processTable(int proc, int pid, const std::string& link, bool threads) {
    const std::string folder = std::to_string(pid);
    const Table leader = tableOf(proc, folder + "/fd", link);
    // A leader that holds the socket or cannot be read settles the answer; the threads are looked
    // at only when its table lacks the socket.
    if (leader != Table::lacks || !threads) return leader;
    const int tasks =
        ::openat(proc, platform::fileCallPath(folder + "/task"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return leader;
    DIR* entries = ::fdopendir(tasks);
    if (!entries) {
        ::close(tasks);
        return leader;
    }
    Table found = Table::lacks;
    while (const dirent* entry = ::readdir(entries)) {
        const auto thread = processIdentifier(entry->d_name);
        // The main thread's folder bears the process's own number, and its table was read above.
        if (!thread || *thread == pid) continue;
        const Table table = tableOf(proc, folder + "/task/" + entry->d_name + "/fd", link);
        // An unreadable table is remembered but the search goes on, as a later thread may plainly
        // hold the socket; that finding replaces it and ends the loop.
        if (table != Table::lacks) {
            found = table;
            if (table == Table::holds) break;
        }
    }
    ::closedir(entries);
    return found;
}

}  // namespace

std::optional<ino_t> socketInode(int socket) {
    struct stat info {};
    if (::fstat(socket, &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
    return info.st_ino;
}

std::optional<ino_t> connectedPeerSocket(int socket) {
    const auto own = socketInode(socket);
    // The request has 32 bits for the inode; a larger number would be cut by the cast below and
    // could name a different socket.
    if (!own || *own > 0xFFFFFFFFu) return std::nullopt;
    const Descriptor diagnostics(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diagnostics.value < 0) return std::nullopt;
    // The kernel answers at once; a second is the bound on a kernel that does not.
    const timeval patience{1, 0};
    ::setsockopt(diagnostics.value, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } asked{};
    asked.header.nlmsg_len = sizeof asked;
    asked.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without the dump flag this asks for the one socket named by `udiag_ino`, not for a list of
    // all.
    asked.header.nlmsg_flags = NLM_F_REQUEST;
    asked.request.sdiag_family = AF_UNIX;
    asked.request.udiag_states = ~0u;
    asked.request.udiag_ino = static_cast<__u32>(*own);
    asked.request.udiag_show = UDIAG_SHOW_PEER;
    // The caller knows the inode but not the kernel's cookie for the socket, so the cookie check
    // is turned off in both halves.
    asked.request.udiag_cookie[0] = INET_DIAG_NOCOOKIE;
    asked.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    // The port id stays 0, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diagnostics.value, &asked, sizeof asked, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof asked))
        return std::nullopt;
    alignas(nlmsghdr) char answer[8192];
    ssize_t received = ::recv(diagnostics.value, answer, sizeof answer, 0);
    // A timeout comes back as -1 and ends here too.
    if (received <= 0) return std::nullopt;
    for (auto* header = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(header, received);
         header = NLMSG_NEXT(header, received)) {
        // A refusal by the kernel arrives as a message of another type, so it gives no answer
        // instead of a peer of 0.
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
            return std::nullopt;
        const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
        if (message->udiag_ino != *own) continue;
        // What is left after the fixed part is the room for attributes; RTA_NEXT counts it down as
        // the loop advances.
        int length = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
        // No peer attribute: the other end is gone.
        ino_t peer = 0;
        for (auto* attribute = reinterpret_cast<rtattr*>(const_cast<unix_diag_msg*>(message) + 1);
             RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length))
            if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof(__u32))
                peer = *static_cast<const __u32*>(RTA_DATA(attribute));
        return peer;
    }
    return std::nullopt;
}

std::optional<SocketHolders> socketHolders(ino_t socket, const ProcessHandle& process) {
    const auto started = processStartTime(process.pid());
    if (!started) return std::nullopt;
    const Descriptor proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.value < 0) return std::nullopt;
    // fdopendir() takes over the descriptor it is given and closedir() closes it. The duplicate
    // goes there, so that `proc` stays open for the lookups relative to it during the walk.
    const int listed = ::dup(proc.value);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0) ::close(listed);
        return std::nullopt;
    }
    const std::string link = "socket:[" + std::to_string(socket) + "]";
    const uid_t self = ::geteuid();
    SocketHolders holders;
    while (const dirent* entry = ::readdir(entries)) {
        const auto pid = processIdentifier(entry->d_name);
        if (!pid) continue;
        const bool proved = *pid == process.pid();
        const auto since = proved ? started : processStartTime(*pid);
        if (!since) continue;  // gone meanwhile
        // One started before the process can have got the socket only over a socket, into its own
        // table; threads with tables of their own are looked at in the others.
        const bool later = *since >= *started;
        // If `process` started at 500, one from 400 has only its main table searched, while one
        // from 500 or 700 has its threads' tables searched too.
        const Table table = processTable(proc.value, *pid, link, proved || later);
        if (table == Table::holds) (proved ? holders.byProcess : holders.byOthers) = true;
        // Doubt counts against the others only for a process of this user that started no earlier;
        // an unreadable older one, or one of another user, leaves the flag as it is.
        if (table == Table::unreadable && !proved && later && realUser(*pid) == self) holders.byOthers = true;
    }
    ::closedir(entries);
    // Asked after the walk because the process may end during it, and findings under its number
    // would then no longer speak for it.
    if (!process.isAlive()) return std::nullopt;
    return holders;
}

}  // namespace wharfside::platform
