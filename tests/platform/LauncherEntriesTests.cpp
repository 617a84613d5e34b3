// Launcher entry counts: which updates count, and the whole path over a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>

#include "ServiceTestSupport.h"
#include "TestPaths.h"
#include "platform/linux/DBusLauncherEntries.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::PrivateBus;
using Counts = std::map<std::string, std::int64_t>;
const QString kApp = QStringLiteral("application://org.example.App.desktop");

TEST(LauncherEntryTable, OnlyApplicationURIsOfDesktopEntriesName) {
    const struct {
        const char* uri;
        std::optional<std::string> id;
    } cases[] = {
        {"application://org.example.App.desktop", "org.example.App"},
        {"application://firefox-esr.desktop", "firefox-esr"},
        {"application://.desktop", std::nullopt},
        {"application://org.example.App", std::nullopt},
        {"file:///usr/share/applications/org.example.App.desktop", std::nullopt},
        {"application://sub/org.example.App.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LauncherEntryTable::desktopId(c.uri), c.id) << c.uri;
}

TEST(LauncherEntryTable, ACountShowsWhileItIsVisibleAndUpdatesChangeOnlyWhatTheyCarry) {
    LauncherEntryTable table;
    // update() returns whether counts() changed. The 5 is stored but hidden, so nothing changed
    // yet; the next update carries count-visible alone and brings the 5 out.
    EXPECT_FALSE(table.update(":1.5", kApp, {{"count", qint64(5)}}));
    EXPECT_TRUE(table.counts().empty()) << "not visible yet";
    EXPECT_TRUE(table.update(":1.5", kApp, {{"count-visible", true}}));
    EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 5}}));
    EXPECT_TRUE(table.update(":1.5", kApp, {{"count", qint64(7)}, {"progress", 0.5}}));
    EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 7}}));
    EXPECT_TRUE(table.update(":1.5", kApp, {{"count-visible", false}}));
    EXPECT_TRUE(table.counts().empty());
    EXPECT_TRUE(table.update(":1.5", kApp, {{"count-visible", true}}));
    EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 7}})) << "the count was kept";
}

TEST(LauncherEntryTable, OtherValueTypesAndURIsAreIgnored) {
    LauncherEntryTable table;
    table.update(":1.5", kApp, {{"count", qint64(3)}, {"count-visible", true}});
    // The values fail by type or range: 9.0 is a double although it is whole, and 1 << 63 is one
    // more than a qint64 can hold, so a plain conversion would turn it negative. The 0 would hide
    // the entry if it were taken for false.
    const struct {
        const char* what;
        QString uri;
        QVariantMap properties;
    } ignored[] = {
        {"a text count", kApp, {{"count", QStringLiteral("9")}}},
        {"a fractional count", kApp, {{"count", 9.0}}},
        {"an unsigned count past 64 bits", kApp, {{"count", qulonglong(1) << 63}}},
        {"a number for count-visible", kApp, {{"count-visible", 0}}},
        {"another URI",
         QStringLiteral("file:///tmp/x.desktop"),
         {{"count", qint64(9)}, {"count-visible", true}}},
        {"no known property", kApp, {{"urgent", true}}},
    };
    // The cases share one table, so the count of 3 must come through each of them unchanged.
    for (const auto& c : ignored) {
        EXPECT_FALSE(table.update(":1.5", c.uri, c.properties)) << c.what;
        EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 3}})) << c.what;
    }
    // Any integer width is a count.
    table.update(":1.5", kApp, {{"count", int(4)}});
    EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 4}}));
    table.update(":1.5", kApp, {{"count", uint(6)}});
    EXPECT_EQ(table.counts(), (Counts{{"org.example.App", 6}}));
}

TEST(LauncherEntryTable, ASenderThatLeavesTakesOnlyTheEntriesItSentLast) {
    LauncherEntryTable table;
    table.update(":1.5", kApp, {{"count", qint64(1)}, {"count-visible", true}});
    table.update(":1.5", QStringLiteral("application://org.example.Mail.desktop"),
                 {{"count", qint64(2)}, {"count-visible", true}});
    // A second copy of the mail application takes its entry over.
    table.update(":1.9", QStringLiteral("application://org.example.Mail.desktop"), {{"count", qint64(3)}});
    // Mail was first sent by :1.5, but :1.9 updated it last and now owns it. That update carried a
    // count alone, so the visibility set by :1.5 has to survive the change of owner. Here
    // org.example.App goes and Mail stays.
    EXPECT_TRUE(table.senderLeft(":1.5"));
    EXPECT_EQ(table.counts(), (Counts{{"org.example.Mail", 3}}));
    EXPECT_FALSE(table.senderLeft(":1.7"));
    EXPECT_TRUE(table.senderLeft(":1.9"));
    EXPECT_TRUE(table.counts().empty());
}

template <class Predicate>
bool waitUntil(Predicate done) {
    // D-Bus signals are delivered by the Qt event loop, so waiting has to run it rather than
    // sleep. Each pass handles events for up to 10 ms, and the wait gives up after 5 seconds.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(DBusLauncherEntries, FollowsUpdatesOnTheBusAndForgetsASenderThatLeaves) {
    PrivateBus bus;
    if (bus.address().isEmpty()) {
        // A missing daemon is a failure where CI is set and a skip elsewhere, so a build server
        // cannot pass without running this.
        if (std::getenv("CI")) FAIL() << "dbus-daemon cannot start";
        GTEST_SKIP() << "dbus-daemon cannot start";
    }
    DBusLauncherEntries entries(QDBusConnection::connectToBus(bus.address(), "wharfside-listener"));
    ASSERT_TRUE(entries.isListening());
    {
        // This handle lives in a block of its own because Qt closes a named connection only when
        // no QDBusConnection refers to it any more. Were it still in scope at disconnectFromBus,
        // the sender would not leave the bus.
        QDBusConnection application = QDBusConnection::connectToBus(bus.address(), "example-application");
        ASSERT_TRUE(application.isConnected());
        QDBusMessage update =
            QDBusMessage::createSignal("/org/example/App", DBusLauncherEntries::kInterface, "Update");
        // The values are wrapped in QDBusVariant, unlike the bare ones given to the table above,
        // and must be unwrapped before their type is judged.
        update << kApp
               << QVariantMap{{"count", QVariant::fromValue(QDBusVariant(qint64(5)))},
                              {"count-visible", QVariant::fromValue(QDBusVariant(true))}};
        ASSERT_TRUE(application.send(update));
        ASSERT_TRUE(waitUntil([&] { return !entries.counts().empty(); }));
        EXPECT_EQ(entries.counts(), (Counts{{"org.example.App", 5}}));
    }
    QDBusConnection::disconnectFromBus("example-application");
    EXPECT_TRUE(waitUntil([&] { return entries.counts().empty(); }));
    QDBusConnection::disconnectFromBus("wharfside-listener");
}

TEST(DBusLauncherEntries, ACountOfAnotherProcessGoesWhenTheProcessEnds) {
    PrivateBus bus;
    if (bus.address().isEmpty()) {
        if (std::getenv("CI")) FAIL() << "dbus-daemon cannot start";
        GTEST_SKIP() << "dbus-daemon cannot start";
    }
    // Qt keeps connections by name and connectToBus returns the existing one for a name in use, so
    // this listener has a name of its own.
    DBusLauncherEntries entries(QDBusConnection::connectToBus(bus.address(), "wharfside-listener-2"));
    QProcess sender;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    sender.setProcessEnvironment(environment);
    sender.start(LAUNCHER_ENTRY_SENDER, {kApp, "12"});
    ASSERT_TRUE(sender.waitForReadyRead(5000)) << sender.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !entries.counts().empty(); }));
    EXPECT_EQ(entries.counts(), (Counts{{"org.example.App", 12}}));
    // A killed process cannot withdraw its count, so the count can go only through the bus
    // noticing that the sender left.
    sender.kill();
    sender.waitForFinished(5000);
    EXPECT_TRUE(waitUntil([&] { return entries.counts().empty(); }));
    QDBusConnection::disconnectFromBus("wharfside-listener-2");
}

TEST(DBusLauncherEntries, WithoutABusThereAreNoCounts) {
    // The connection fails, yet the object must still be built and answer with an empty map.
    DBusLauncherEntries entries(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "wharfside-nowhere"));
    EXPECT_FALSE(entries.isListening());
    EXPECT_TRUE(entries.counts().empty());
    QDBusConnection::disconnectFromBus("wharfside-nowhere");
}

}  // namespace
}  // namespace wharfside::platform
