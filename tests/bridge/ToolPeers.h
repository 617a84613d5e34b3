/*
 * Helpers for tests that run a program as a separate process while the bridge it talks to may live
 * in the test itself. Because such a bridge is served by the test's own event loop, await and
 * runProgram wait in slices of a few milliseconds and process events in between, with a deadline
 * that turns a hang into a failure. FakeBridge is the other kind of peer, a script in its own
 * process that shares only files with the test: a socket, a token and a log that is read back to
 * see what was asked of it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "platform/JsonText.h"

namespace wharfside::bridge::testing {

// Waits for a future while the main loop keeps turning (a bridge in this process answers there).
template <class T>
T await(std::future<T>& future, std::chrono::seconds limit = std::chrono::seconds(40)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        // The deadline is looked at after the events were handled, so even a limit of zero gives
        // the loop one turn.
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the call did not end");
    }
    // get rethrows an exception stored in the future and leaves the future invalid, so each future
    // can be awaited once.
    return future.get();
}

// The python stand-in for the application's socket (peer/fake_bridge.py).
class FakeBridge {
  public:
    FakeBridge(const std::filesystem::path& folder, const char* mode)
        : socket((folder / "mcp.sock").string()), token((folder / "mcp.token").string()),
          log((folder / "seen.log").string()) {
        process.start("python3", {FAKE_BRIDGE_SCRIPT, QString::fromStdString(socket), QString::fromStdString(token),
                                  QString::fromStdString(log), mode});
        // The script's first output counts as the sign that it is ready. A timeout is recorded as
        // a failure but does not end the constructor, so the test still runs on.
        if (!process.waitForReadyRead(10000)) ADD_FAILURE() << "the fake bridge did not start";
    }
    ~FakeBridge() {
        // The end of its input asks the script to finish; one still running after five seconds is
        // killed.
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
    }
    // The lines received, hellos and requests, in order.
    std::vector<Json> seen() const {
        std::vector<Json> lines;
        QFile file(QString::fromStdString(log));
        // Without a log the list is empty, the same as for a peer that received nothing.
        if (!file.open(QIODevice::ReadOnly)) return lines;
        for (const auto& line : file.readAll().split('\n'))
            if (!line.isEmpty()) lines.push_back(parseJson(line.toStdString()));
        return lines;
    }
    std::vector<std::string> requestedTools() const {
        std::vector<std::string> tools;
        // Hellos carry no tool and are left out. A repeated request stays in the list twice, which
        // is how a test counts resends.
        for (const auto& line : seen())
            if (line.contains("tool")) tools.push_back(line["tool"]);
        return tools;
    }

    std::string socket;
    std::string token;
    std::string log;
    QProcess process;
};

struct ToolRun {
    // Stays -1 when the program could not be started or did not exit normally; a normal exit
    // status lies between 0 and 255.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with the main loop turning; standard input is written and closed.
inline ToolRun runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                          int seconds = 60, const QString& workingDirectory = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // waitForFinished answers false once the main loop has seen the end, so the state is what counts.
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(5)) break;
        QCoreApplication::processEvents();
        if (std::chrono::steady_clock::now() > deadline) {
            // Reading the error output here takes it out of the buffer, so the returned err holds
            // only what comes afterwards.
            ADD_FAILURE() << program.toStdString() << " did not end; its standard error so far:\n"
                          << process.readAllStandardError().toStdString();
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

}  // namespace wharfside::bridge::testing
