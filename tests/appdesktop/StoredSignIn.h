#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

#include "../support/Spin.h"

namespace wharfside::testing {

// A session bus of the run's own with an unlocked keyring that holds a sign-in for the account
// service at `origin`, as a run after a sign-in finds it: only a stored sign-in is restored.
class StoredSignIn {
  public:
    explicit StoredSignIn(const std::string& origin) {
        bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                   "--address=unix:dir=" + folder_.path()});
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        environment.insert("XDG_DATA_HOME", folder_.path() + "/data");
        environment.insert("XDG_RUNTIME_DIR", folder_.path());
        // On a display the keyring waits for a session that would make its login keyring.
        environment.remove("DISPLAY");
        keyring_.setProcessEnvironment(environment);
        keyring_.start("gnome-keyring-daemon", {"--foreground", "--components=secrets", "--unlock"});
        if (!keyring_.waitForStarted(5000)) return;
        // The password, then the end of its input: the keyring makes its login keyring with it.
        keyring_.write("test-keyring-password");
        keyring_.waitForBytesWritten(5000);
        keyring_.closeWriteChannel();
        // The bus would start a keyring of its own for a tool that asks before this one has taken
        // its name, and that keyring waits for a prompt to make its login keyring: the tool hung
        // on it for every try.
        {
            const QString connection = "stored-sign-in-" + folder_.path();
            {
                QDBusConnection bus = QDBusConnection::connectToBus(address_, connection);
                spinUntil(
                    [&] {
                        return bus.interface() &&
                               bus.interface()->isServiceRegistered("org.freedesktop.secrets").value();
                    },
                    10000);
            }
            QDBusConnection::disconnectFromBus(connection);
        }
        // Stored once the keyring answers.
        for (int attempt = 0; attempt < 20 && !stored_; ++attempt) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(
                "secret-tool",
                {"store", "--label=sign-in", "xdg:schema", "com.brindle.services.sdk.Token", "service",
                 "com.brindle.services.sdk", "account", "u1", "origin", QString::fromStdString(origin)});
            tool.write(R"({"plainTextToken":"tok-1","userID":"u1"})");
            tool.waitForBytesWritten(5000);
            tool.closeWriteChannel();
            stored_ = tool.waitForFinished(5000) && tool.exitCode() == 0;
            failure_ = tool.readAllStandardError().toStdString();
            if (!stored_) spinFor(100);
        }
    }
    ~StoredSignIn() {
        for (QProcess* process : {&keyring_, &bus_}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }
    bool stored() const { return stored_; }
    // What the keyring tool said last, when it stored nothing.
    const std::string& failure() const { return failure_; }
    const QString& busAddress() const { return address_; }

  private:
    // Under /tmp, not $TMPDIR: the keyring's control socket in it must fit a socket's address.
    QTemporaryDir folder_{"/tmp/wharfside-sign-in-XXXXXX"};
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    bool stored_ = false;
    std::string failure_;
};

}  // namespace wharfside::testing
