#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "ToolPeers.h"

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

inline QByteArray hello(const std::string& token, const char* version = "1") {
    return QByteArray::fromStdString(std::string(R"({"hello":{"protocolVersion":)") + version +
                                     R"(,"shimVersion":"0.1","token":")" + token + "\"}}\n");
}

}  // namespace wharfside::bridge::testing
