/*
 * Checks that sleep, waking and power-off are reported from logind's signals, and that a delay
 * lock is held until the observers have run. FakeLogind hands out locks over a private bus and
 * sees through pipes when they are given back; the fixture registers it before a test creates its
 * LogindPowerEvents. Calls, replies and signals travel through the event loop, so the tests spin
 * it until a state is reached instead of checking at once. The last test needs no bus at all.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include "ServiceTestSupport.h"
#include "platform/Log.h"
#include "platform/linux/LogindPowerEvents.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::PrivateBus;
using wharfside::testing::spinFor;
using wharfside::testing::spinUntil;

// The part of logind's manager that the events use: delay locks as pipes whose other end we keep,
// so a closed lock shows as the end of the pipe.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

  public:
    ~FakeLogind() override {
        for (int fd : readEnds_) ::close(fd);
    }

    // One entry per call, in the order what, who, why, mode; the tests read the first and the
    // last.
    std::vector<QStringList> inhibitCalls;

    // Whether every lock handed out so far has been given back.
    bool allLocksReleased() const {
        // A zero timeout makes this a question, not a wait. The end of a pipe is reported once no
        // write end is open, so a single lock still held gives false. With no lock handed out the
        // answer is true, so a test has to see a lock taken first.
        for (int fd : readEnds_) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) != 1 || !(entry.revents & POLLHUP)) return false;
        }
        return true;
    }

  public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        inhibitCalls.push_back({what, who, why, mode});
        int ends[2];
        if (::pipe(ends) != 0) return {};
        readEnds_.push_back(ends[0]);
        // The object keeps a duplicate of the descriptor. The original has to be closed here, or
        // this process would hold the pipe open itself and no lock would ever appear released.
        QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        return lock;
    }

  private:
    std::vector<int> readEnds_;
};

class LogindPowerEventsTest : public ::testing::Test {
  protected:
    // Declared first so that it is destroyed last, after the connection and the object that use
    // it.
    PrivateBus bus;
    // A placeholder that is not connected; SetUp replaces it once the bus is known to run.
    QDBusConnection logindConnection{QString()};
    FakeLogind logind;

    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
        logindConnection = bus.connect("fake-logind");
        // Owning this name is what makes signals sent over this connection count as logind's.
        ASSERT_TRUE(logindConnection.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(logindConnection.registerObject("/org/freedesktop/login1", &logind,
                                                    QDBusConnection::ExportAllSlots));
    }

    static void emitFrom(QDBusConnection& connection, const char* name, bool starting) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", name);
        // The single argument is true before the event and false once it is over.
        signal << starting;
        connection.send(signal);
    }
};

TEST_F(LogindPowerEventsTest, ObserversRunWhileTheDelayLockHoldsTheSystemBack) {
    LogindPowerEvents events(bus.connect("events"));
    // The lock comes as the reply to a call over the bus, so it is not there yet when the
    // constructor returns.
    ASSERT_TRUE(spinUntil([&] { return events.holdsDelayLock(); }));
    ASSERT_EQ(logind.inhibitCalls.size(), 1u);
    EXPECT_EQ(logind.inhibitCalls[0][0], "sleep:shutdown");
    EXPECT_EQ(logind.inhibitCalls[0][3], "delay");

    std::vector<std::string> seen;
    bool lockedDuringSleep = false, lockedDuringPowerOff = false;
    QObject::connect(&events, &PowerEvents::willSleep, [&] {
        seen.push_back("sleep");
        // Both sides are asked while the observer is still running: the events say they hold a
        // lock, and the pipe shows that it is really open.
        lockedDuringSleep = events.holdsDelayLock() && !logind.allLocksReleased();
    });
    QObject::connect(&events, &PowerEvents::didWake, [&] { seen.push_back("wake"); });
    QObject::connect(&events, &PowerEvents::willPowerOff, [&] {
        seen.push_back("power off");
        lockedDuringPowerOff = events.holdsDelayLock();
    });

    emitFrom(logindConnection, "PrepareForSleep", true);
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(lockedDuringSleep);
    EXPECT_TRUE(spinUntil([&] { return logind.allLocksReleased(); })) << "the lock must be given back";
    EXPECT_FALSE(events.holdsDelayLock());

    // After waking a new lock is taken for the next time.
    emitFrom(logindConnection, "PrepareForSleep", false);
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2 && events.holdsDelayLock(); }));
    // The second call is the new lock taken on waking; the one given back before sleep cannot be
    // used again.
    EXPECT_EQ(logind.inhibitCalls.size(), 2u);

    emitFrom(logindConnection, "PrepareForShutdown", true);
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 3; }));
    EXPECT_TRUE(lockedDuringPowerOff);
    // This covers both locks, the one from before sleep and the one taken after waking.
    EXPECT_TRUE(spinUntil([&] { return logind.allLocksReleased(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"sleep", "wake", "power off"}));
}

TEST_F(LogindPowerEventsTest, IgnoresTheSameSignalsFromAnyoneButLogind) {
    LogindPowerEvents events(bus.connect("events"));
    ASSERT_TRUE(spinUntil([&] { return events.holdsDelayLock(); }));
    int reports = 0, wakes = 0;
    QObject::connect(&events, &PowerEvents::willSleep, [&] { ++reports; });
    QObject::connect(&events, &PowerEvents::willPowerOff, [&] { ++reports; });
    QObject::connect(&events, &PowerEvents::didWake, [&] { ++wakes; });
    // It sends the same path, interface and signal names, but does not own logind's name on the
    // bus.
    QDBusConnection impostor = bus.connect("impostor");
    emitFrom(impostor, "PrepareForSleep", true);
    emitFrom(impostor, "PrepareForShutdown", true);
    spinFor(100);
    // Logind's own signal still arrives, so the others reached the events and were passed over.
    emitFrom(logindConnection, "PrepareForSleep", false);
    ASSERT_TRUE(spinUntil([&] { return wakes == 1; }));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(events.holdsDelayLock());
}

TEST(LogindPowerEvents, WithoutASystemBusItSaysSoAndStaysQuiet) {
    // Must exist before the events, because the message is logged while they are being
    // constructed.
    LogCapture capture;
    LogindPowerEvents events(QDBusConnection(QString("never connected")));
    EXPECT_TRUE(capture.contains("No system bus: sleep and power-off will not be reported", "Power"));
    EXPECT_FALSE(events.holdsDelayLock());
}

}  // namespace
}  // namespace wharfside::platform

#include "PowerEventsTests.moc"
