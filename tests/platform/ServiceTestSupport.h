#pragma once

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../support/Spin.h"
#include "TestSupport.h"

namespace wharfside::testing {

// A D-Bus daemon of our own for one test, with its socket in a private folder, so services can be
// faked under their real names without touching the machine's buses.
class PrivateBus {
  public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        daemon_.setProgram(daemon);
        daemon_.setArguments({"--session", "--nofork", "--nopidfile", "--print-address=1",
                              "--address=unix:dir=" + QString::fromStdString(folder_.path().string())});
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) return;
        QElapsedTimer clock;
        clock.start();
        while (!daemon_.canReadLine() && !clock.hasExpired(5000)) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(2000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // For other programs that join the bus.
    const QString& address() const { return address_; }

    // A new connection to the bus under a name unique in this process.
    QDBusConnection connect(const QString& name) {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    TempFolder folder_{"/tmp/wharfside-bus-XXXXXX"};
    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
};

// gnome-keyring serving the Secret Service on the session bus of this test program (a
// dbus-run-session of its own, started by the test's CTest entry). Its login keyring and control
// socket live in a private folder; the keyring is made and unlocked with a fixed password, so no
// prompt appears. secret-tool reads and writes its items from outside.
class GnomeKeyring {
  public:
    GnomeKeyring() { start(); }
    ~GnomeKeyring() { end(); }
    GnomeKeyring(const GnomeKeyring&) = delete;
    GnomeKeyring& operator=(const GnomeKeyring&) = delete;

    // The daemon's process, for a test that stops it from answering (SIGSTOP) and lets it go on.
    qint64 processId() const { return daemon_.processId(); }

    static bool isRunning() {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered("org.freedesktop.secrets")
            .value();
    }

    // Locks the login keyring, as a screen lock or the user would; no prompt is involved.
    static bool lock() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kLoginCollection)});
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() ==
               QDBusMessage::ReplyMessage;
    }
    static bool isLocked() {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", kLoginCollection,
                                                           "org.freedesktop.DBus.Properties", "Get");
        call << QString("org.freedesktop.Secret.Collection") << QString("Locked");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().front().value<QDBusVariant>().variant().toBool();
    }
    // Opens the login keyring again the way a login does, with its password: the daemon starts anew
    // with the same keyring (without a prompter on the bus, an unlock could not be asked for).
    void restartUnlocked() {
        end();
        spinUntil([] { return !isRunning(); }, 5000);
        start();
    }

    // What secret-tool prints and reports for these arguments, given `input` on its standard input.
    static std::string secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start("secret-tool", arguments);
        tool.write(input);
        tool.closeWriteChannel();
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput().toStdString() + tool.readAllStandardError().toStdString();
    }

    static int count(const std::string& text, const std::string& part) {
        int found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    }

  private:
    static constexpr const char* kLoginCollection = "/org/freedesktop/secrets/collection/login";

    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString((folder_ / "data").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.path().string()));
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Ended with this program however it ends, stopped (SIGSTOP) or not: a daemon left behind
        // would keep the test's output open.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start("gnome-keyring-daemon", {"--foreground", "--components=secrets", "--unlock"});
        daemon_.write("test-keyring-password");
        daemon_.closeWriteChannel();
        spinUntil([] { return isRunning(); }, 10000);
    }
    void end() {
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }

    // Its control socket is made in it.
    TempFolder folder_{"/tmp/wharfside-keyring-XXXXXX"};
    QProcess daemon_;
};

// Stands in for the desktop's prompter on the session bus: gnome-keyring asks it to show every
// unlock prompt. It counts the prompts begun and refuses each, so a test sees whether anything asked
// the user, and an unlock fails at once instead of waiting for a window.
class PromptWatch : public QDBusVirtualObject {
  public:
    PromptWatch() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "prompt-watch")) {
        connection_.registerVirtualObject("/", this, QDBusConnection::SubPath);
        registered_ = connection_.registerService("org.gnome.keyring.SystemPrompter");
    }
    ~PromptWatch() override {
        connection_.unregisterService("org.gnome.keyring.SystemPrompter");
        connection_.unregisterObject("/", QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus("prompt-watch");
    }
    bool isRegistered() const { return registered_; }
    int promptsBegun() const { return prompts_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == "BeginPrompting") ++prompts_;
        connection.send(
            message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "No prompts here"));
        return true;
    }

  private:
    QDBusConnection connection_;
    bool registered_ = false;
    int prompts_ = 0;
};

// A suite of tests against gnome-keyring. They run only where the suite's own CTest entry starts the
// program under dbus-run-session with WHARFSIDE_KEYRING_TESTS set, and skip elsewhere. Each suite
// has a keyring of its own, made when the suite starts and ended with it.
class GnomeKeyringSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::getenv("WHARFSIDE_KEYRING_TESTS")) keyring() = std::make_unique<GnomeKeyring>();
    }
    static void TearDownTestSuite() { keyring().reset(); }

    void SetUp() override {
        if (!keyring()) GTEST_SKIP() << "runs in its keyring test, under dbus-run-session";
        ASSERT_TRUE(GnomeKeyring::isRunning()) << "gnome-keyring did not start";
    }
    static GnomeKeyring& runningKeyring() { return *keyring(); }

  private:
    static std::unique_ptr<GnomeKeyring>& keyring() {
        static std::unique_ptr<GnomeKeyring> running;
        return running;
    }
};

}  // namespace wharfside::testing
