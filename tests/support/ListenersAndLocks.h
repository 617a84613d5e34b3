#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace wharfside::testing {

// The inodes of the sockets that listen, from the kernel's tables: Unix sockets marked as accepting
// connections, TCP ones in the listening state.
inline std::set<std::string> listeningSocketInodes() {
    std::set<std::string> found;
    {
        std::ifstream table("/proc/net/unix");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, references, protocol, flags, type, state, inode;
            if (fields >> slot >> references >> protocol >> flags >> type >> state >> inode &&
                flags == "00010000")
                found.insert(inode);
        }
    }
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(name);
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode;
            if (fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >>
                    timeout >> inode &&
                state == "0A")
                found.insert(inode);
        }
    }
    return found;
}

// What the descriptors of process `pid` hold that tells other processes it runs: each listening
// socket ("listens <descriptor>") and each locked file that another can still open ("locks
// <descriptor> <path>"; a removed one stands in no one's way). Read through the
// process's threads, as a process whose main thread ended while others are held in the kernel shows
// its descriptors only there.
inline std::set<std::string> listenersAndLocksOf(pid_t pid) {
    namespace fs = std::filesystem;
    const std::set<std::string> listening = listeningSocketInodes();
    std::set<std::string> found;
    std::error_code error;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    for (fs::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
        std::error_code listed;
        for (fs::directory_iterator fd(task->path() / "fd", listed); !listed && fd != end;
             fd.increment(listed)) {
            std::error_code unread;
            const std::string target = fs::read_symlink(fd->path(), unread).string();
            const std::string descriptor = fd->path().filename().string();
            if (target.rfind("socket:[", 0) == 0 && listening.count(target.substr(8, target.size() - 9)) != 0)
                found.insert("listens " + descriptor);
            std::ifstream info(task->path() / "fdinfo" / descriptor);
            const std::string removed = " (deleted)";
            const bool gone = target.size() > removed.size() &&
                              target.compare(target.size() - removed.size(), removed.size(), removed) == 0;
            for (std::string line; !gone && std::getline(info, line);)
                if (line.rfind("lock:", 0) == 0) found.insert("locks " + descriptor + " " + target);
        }
    }
    return found;
}

}  // namespace wharfside::testing
