#pragma once

// A PulseAudio server of the test program's own, and a recording of what its one sink plays.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <sys/prctl.h>

#include "Spin.h"

namespace wharfside::testing {

// A sound server of the test's own with one silent sink, whose monitor the test records.
class PrivateSoundServer {
  public:
    PrivateSoundServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !folder_.isValid()) return;
        socket_ = folder_.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(environment);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server_.start(
            program,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=suite norewinds=1"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket_)});
        ready_ = server_.waitForStarted(5000) &&
                 spinUntil([this] { return pactl({QStringLiteral("info")}).has_value(); }, 10000);
    }
    ~PrivateSoundServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }

    // The server of the whole test program. Qt's sound engine, once connected, stays connected
    // until the program ends; a server that ended first would leave the engine handling the lost
    // server on its own thread while the program's exit tears it down, which aborts. So the server
    // ends after the engine: at exit, in the order of registration, the engine (created later)
    // first; and with the program, should it end otherwise.
    static PrivateSoundServer& ofThisProgram() {
        static PrivateSoundServer* const server = [] {
            auto* made = new PrivateSoundServer;
            std::atexit([] {
                if (const qint64 pid = server->server_.processId()) ::kill(pid_t(pid), SIGKILL);
                std::error_code ignored;
                std::filesystem::remove_all(server->folder_.path().toStdString(), ignored);
            });
            return made;
        }();
        return *server;
    }

    bool isReady() const { return ready_; }
    QString address() const { return QStringLiteral("unix:") + socket_; }
    // The source that hears what the silent sink plays.
    QString monitor() const { return QStringLiteral("suite.monitor"); }

    std::optional<QByteArray> pactl(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), address()} + arguments);
        if (!tool.waitForFinished(5000) || tool.exitCode() != 0) return std::nullopt;
        return tool.readAllStandardOutput();
    }
    int streams() {
        const auto listed =
            pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        return listed ? int(listed->count('\n')) : -1;
    }

  private:
    QTemporaryDir folder_;
    QString socket_;
    QProcess server_;
    bool ready_ = false;
};

// What the server's sink plays from the moment this is made, as mono float samples at 44.1 kHz.
class SinkRecording {
  public:
    static constexpr int kRate = 44100;

    explicit SinkRecording(const PrivateSoundServer& server) {
        recorder_.start(
            QStringLiteral("parec"),
            {QStringLiteral("-s"), server.address(), QStringLiteral("-d"), server.monitor(),
             QStringLiteral("--raw"), QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
             QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=20")});
        started_ = recorder_.waitForStarted(5000);
    }
    ~SinkRecording() {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }

    bool isRecording() const { return started_; }
    // Everything recorded so far.
    const std::vector<float>& samples() {
        recorded_ += recorder_.readAllStandardOutput();
        samples_.resize(std::size_t(recorded_.size()) / sizeof(float));
        std::memcpy(samples_.data(), recorded_.constData(), samples_.size() * sizeof(float));
        return samples_;
    }

  private:
    QProcess recorder_;
    bool started_ = false;
    QByteArray recorded_;
    std::vector<float> samples_;
};

}  // namespace wharfside::testing
