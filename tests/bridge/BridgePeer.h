#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "ToolPeers.h"
#include "platform/SocketHolders.h"

namespace wharfside::bridge::testing {

// Runs a program to its end while the main loop keeps turning (the bridge answers there); its
// standard output split into lines.
inline std::vector<std::string> runPeer(const QString& program, const QStringList& arguments,
                                        const QByteArray& input = {}) {
    const auto run = runProgram(program, arguments, input);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "the peer failed: " << run.err;
        return {};
    }
    std::vector<std::string> lines;
    for (const auto& line : QByteArray::fromStdString(run.out).split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

// The python3 client of tests/bridge/peer.
inline std::vector<std::string> runClient(const QStringList& arguments, const QByteArray& input = {}) {
    return runPeer("python3", QStringList{BRIDGE_CLIENT_SCRIPT} + arguments, input);
}

// A connection of the test's own: it says what it is told to and tells whether the listener closed it.
class RawClient {
  public:
    explicit RawClient(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        EXPECT_EQ(::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~RawClient() { ::close(socket_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void say(const QByteArray& bytes) { EXPECT_EQ(sayIfOpen(bytes), bytes.size()); }
    // What the socket took of the bytes; -1 once the listener closed it.
    ssize_t sayIfOpen(const QByteArray& bytes) {
        return ::send(socket_, bytes.constData(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Reads what the listener has sent so far.
    std::string drain() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t count; (count = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(count));
        return bytes;
    }
    // The listener has taken the connection.
    bool accepted() const {
        const auto peer = platform::connectedPeerSocket(socket_);
        return peer && *peer != 0;
    }
    // Says no more; the listener sees the end of the stream.
    void finish() { ::shutdown(socket_, SHUT_WR); }
    // Once taken (0 before, as after): the listener has closed its end.
    bool endedByListener() const {
        const auto peer = platform::connectedPeerSocket(socket_);
        return peer && *peer == 0;
    }
    // The listener closed it within the time: a read finds the end instead of waiting.
    bool closed(int milliseconds = 5000) {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) != 1) return false;
        char byte;
        return ::recv(socket_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }

  private:
    int socket_;
};

inline QByteArray hello(const std::string& token, const char* version = "1") {
    return QByteArray::fromStdString(std::string(R"({"hello":{"protocolVersion":)") + version +
                                     R"(,"shimVersion":"0.1","token":")" + token + "\"}}\n");
}

}  // namespace wharfside::bridge::testing
