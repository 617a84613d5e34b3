// Whose terminal a message is for: a dock command that fails tells the terminal that ran it and
// leaves the running copy's silent, and a start that repairs its dock file only notes it in the log.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "ProgramOnX.h"
#include "WindowsOnX.h"

namespace wharfside::testing {
namespace {

// A session bus of the test's own, on which the running copy offers its dock commands.
class StreamsTestBus {
  public:
    StreamsTestBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                      "--address=unix:dir=" + folder_.path()});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~StreamsTestBus() {
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    const QString& address() const { return address_; }

  private:
    // Short, for the bus's socket: a long TMPDIR would put it past a socket's address.
    QTemporaryDir folder_{"/tmp/wharfside-bus-XXXXXX"};
    QProcess daemon_;
    QString address_;
};

struct DockCommandAnswer {
    int status = -1;
    std::string out;
    std::string err;
};

class TerminalStreams : public ProgramOnX {
  protected:
    // The program's environment as a terminal of the session gives it: nothing asks for more lines.
    QProcessEnvironment environment(const StreamsTestBus& bus) const {
        auto environment = Program(home()).environment();
        environment.remove("WHARFSIDE_VERBOSE");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        return environment;
    }
    DockCommandAnswer command(const StreamsTestBus& bus, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment(bus));
        process.start(WHARFSIDE_PROGRAM, arguments);
        // The event loop turns while the command waits: the running copy answers on this thread's bus.
        const bool ended = spinUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
        if (!ended) process.kill();
        process.waitForFinished();
        return {ended ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
};

TEST_F(TerminalStreams, AFailedDockCommandIsToldToItsCallerAndARepairedIdOnlyLogged) {
    StreamsTestBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    data.docks[0].elements = threeItems();
    // Two items of one id, which the start gives a fresh one.
    std::get<DockDataV5::DockItem>(data.docks[0].elements[1].value).id = data.docks[0].elements[0].item()->id;
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());

    QProcess running;
    running.setProcessEnvironment(environment(bus));
    fs::create_directories(home() / "runtime");
    fs::permissions(home() / "runtime", fs::perms::owner_all);
    running.start(WHARFSIDE_PROGRAM, {});
    ASSERT_TRUE(running.waitForStarted(10000));
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << running.readAllStandardError().toStdString();

    const DockCommandAnswer missing = command(bus, {"--show-dock", "Nope"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Dock not found: 'Nope'\n");
    // A focus filter with a mistyped name changes nothing and says which name it was.
    const DockCommandAnswer filtered =
        command(bus, {"--apply-focus-filter", "--hide", "Alpha", "--show", "Nope"});
    EXPECT_EQ(filtered.status, 1);
    EXPECT_EQ(filtered.out, "");
    EXPECT_EQ(filtered.err, "Dock not found: 'Nope'; no dock was changed\n");
    spinFor(500);
    EXPECT_EQ(visibleWindows("Alpha").size(), 1u) << "the dock was not hidden";
    const DockCommandAnswer listed = command(bus, {"--list-docks"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Alpha\n");

    running.terminate();
    if (!running.waitForFinished(15000)) {
        running.kill();
        running.waitForFinished();
    }
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_EQ(running.readAllStandardError().toStdString(), "") << "nothing for the running copy's terminal";
    const std::string log = readText(home() / "state" / "Wharfside" / "wharfside.log");
    EXPECT_NE(log.find("[notice] [com.wharfSide] [Intents] ShowDockIntent: Dock 'Nope' not found"),
              std::string::npos)
        << log.substr(0, 4000);
    EXPECT_NE(log.find("[notice] [com.wharfSide] [AppDelegate] Item 'Applications' of dock "
                       "'Alpha' shares the id "),
              std::string::npos);
}

}  // namespace
}  // namespace wharfside::testing
