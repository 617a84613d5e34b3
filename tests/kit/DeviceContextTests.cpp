/*
 * Checks how the device context is put together: which name it takes, which digest it carries, and
 * that the app identifier passes through. Tests that need the host name service call startService
 * first, which launches the mock on the fixture's private bus and waits for it to take its bus
 * name. contextWith then asks a provider over its own connection to that same bus, with a fixed
 * host name as the fallback. A test skips when its bus or mock is not available. The last test
 * needs no bus, as it checks the digest function alone.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

#include "TestPaths.h"
#include "../platform/ServiceTestSupport.h"
#include "services/kit/DeviceContext.h"

namespace wharfside::kit {
namespace {

using wharfside::testing::PrivateBus;
using wharfside::testing::spinUntil;

// The host name service faked by python3-dbusmock on a bus of the test's own.
class HostnameServiceTest : public ::testing::Test {
  protected:
    PrivateBus bus;
    // Declared after the bus, so it is destroyed first and the mock does not outlive the bus it is
    // connected to.
    QProcess service;

    // Runs after a skipped or failed test too, so it first looks whether a process was started at
    // all.
    void TearDown() override {
        if (service.state() != QProcess::NotRunning) {
            service.terminate();
            service.waitForFinished(3000);
        }
    }

    static QString python() {
        // Debian's python3-dbusmock belongs to the system's interpreter.
        const QString system = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        // An interpreter found earlier on PATH, such as one from a virtual environment, may lack
        // the module, so PATH is searched only when /usr/bin has no python3.
        return system.isEmpty() ? QStandardPaths::findExecutable("python3") : system;
    }

    // Starts the service with these properties; false (with the test skipped or failed) when it
    // cannot run here.
    bool startService(const QString& prettyHostname) {
        // The import is tried in a process of its own: a nonzero result covers both a missing
        // module and an interpreter that could not be run.
        if (!bus.isRunning() || python().isEmpty() ||
            QProcess::execute(python(), {"-c", "import dbusmock"}) != 0) {
            // On a build server a missing tool counts as a failure, so these tests cannot drop out
            // unnoticed; elsewhere the caller just skips.
            if (std::getenv("CI")) ADD_FAILURE() << "dbus-daemon or python3-dbusmock is missing";
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child process sees this address. It makes the mock take the private bus for the
        // system bus, so the machine's real host name service is not involved.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        service.setProcessEnvironment(environment);
        // The static name is a decoy: if it were ever used, the fallback test would get
        // "ignored-static-name" where it expects "build-box".
        const QJsonObject parameters{{"PrettyHostname", prettyHostname}, {"Hostname", "ignored-static-name"}};
        service.start(python(),
                      {"-m", "dbusmock", "--template", KIT_HOSTNAME_TEMPLATE, "-p",
                       QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        QDBusConnection watcher = bus.connect("hostname-watcher");
        // A started process is not yet a registered service. Without this wait a test could ask
        // too early and see the fallback name.
        const bool up = spinUntil(
            [&] { return watcher.interface()->isServiceRegistered("org.freedesktop.hostname1").value(); },
            10000);
        if (!up)
            ADD_FAILURE() << "the faked host name service did not start: "
                          << service.readAllStandardError().toStdString();
        return up;
    }

    DeviceContext contextWith(const std::string& hostName, AppIdentifier app = AppIdentifier::wharfside) {
        // The lambda holds its own copy of the host name and stands in for the machine's real one,
        // so results do not depend on where the tests run.
        const ComputerName name(bus.connect("device-context"), [hostName] { return hostName; });
        return DefaultDeviceContextProvider(app, name).deviceContext();
    }
};

TEST_F(HostnameServiceTest, ThePrettyNameNamesTheDevice) {
    if (!startService("Studio")) GTEST_SKIP() << "no private bus with python3-dbusmock";
    const DeviceContext context = contextWith("build-box");
    EXPECT_EQ(context.deviceName, "Studio");
    // printf Studio | sha256sum
    EXPECT_EQ(context.deviceFingerprint, "0aa91af2ec4c1fd761cc39b838088c06ef2190a5f72ab1e4f6fe7e7487bce5b7");
    EXPECT_EQ(context.abilities, std::vector<std::string>{"*"});
}

TEST_F(HostnameServiceTest, WithoutANameTheFingerprintIsOfUnknownDevice) {
    if (!startService("")) GTEST_SKIP() << "no private bus with python3-dbusmock";
    // The second app identifier is used here, so a provider that ignored its argument and kept to
    // wharfside would be noticed.
    const DeviceContext context = contextWith("", AppIdentifier::bramlet);
    // With both sources empty the name is absent, not an empty string, while the fingerprint is
    // still a full digest, taken of a fixed text.
    EXPECT_EQ(context.deviceName, std::nullopt);
    // printf unknown-device | sha256sum
    EXPECT_EQ(context.deviceFingerprint, "e6fae08cefcec70139f951709607e490c5f3c7efd2aa0a8587e4d3b996810d9d");
    EXPECT_EQ(context.appIdentifier, AppIdentifier::bramlet);
    EXPECT_EQ(context.abilities, std::vector<std::string>{"*"});
}

TEST_F(HostnameServiceTest, AnEmptyPrettyNameFallsBackToTheHostName) {
    if (!startService("")) GTEST_SKIP() << "no private bus with python3-dbusmock";
    EXPECT_EQ(contextWith("build-box").deviceName, "build-box");
}

// The bus runs but nobody owns the service's name, so the lookup itself fails; in the test before,
// it succeeds with an empty answer. Both must end at the host name.
TEST_F(HostnameServiceTest, WithoutTheServiceTheHostNameIsUsed) {
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    EXPECT_EQ(contextWith("build-box").deviceName, "build-box");
    EXPECT_EQ(contextWith("").deviceName, std::nullopt);
}

// The apostrophe is U+2019, three bytes in UTF-8, so the 13 characters are hashed as 15 bytes.
// Hashing another encoding of the text would give another digest.
TEST(DeviceFingerprint, IsTheDigestOfTheNamesUTF8Bytes) {
    // printf '%s' "Lena’s Laptop" | sha256sum
    EXPECT_EQ(sha256Hex("Lena\u2019s Laptop"),
              "fe802e6cfcc8efcc79fb9bf580920f4cf98e962128f7dc321311dad0c4636ecb");
}

}  // namespace
}  // namespace wharfside::kit
