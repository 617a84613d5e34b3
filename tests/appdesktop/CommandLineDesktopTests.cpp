// The real program's command line: the help, the version and a wrong switch answered at once without
// an X server, and a start that keeps standard error for what needs the user's eye unless asked.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../desktop/DesktopTestSupport.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "app/CommandLine.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

struct CommandLineRun {
    int status = -1;
    std::string out;
    std::string err;
    qint64 milliseconds = 0;
};

// A home of its own, no display and no session bus: nothing the answer may need.
QProcessEnvironment bareEnvironment(const QString& home) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "WHARFSIDE_VERBOSE"})
        environment.remove(name);
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_STATE_HOME", home + "/state");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    return environment;
}

// `display`: a DISPLAY that names a server nobody serves, where no DISPLAY is not meant.
CommandLineRun runWithoutDisplay(const QStringList& arguments, const std::optional<QString>& display = {}) {
    QTemporaryDir home;
    QProcess process;
    auto environment = bareEnvironment(home.path());
    if (display) environment.insert("DISPLAY", *display);
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(WHARFSIDE_PROGRAM, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    CommandLineRun run;
    run.milliseconds = timer.elapsed();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    // Nothing of a run was started: no state folder, no log file.
    EXPECT_FALSE(fs::exists(fs::path(home.path().toStdString()) / "state"))
        << arguments.join(' ').toStdString();
    return run;
}

TEST(ProgramCommandLine, HelpVersionAndAWrongSwitchAnswerWithoutADisplay) {
    const auto help = runWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, commandLineHelp());
    EXPECT_EQ(help.err, "");
    // Far below the time a start takes even with the sanitizers on a loaded machine.
    EXPECT_LT(help.milliseconds, 5000);

    const auto version = runWithoutDisplay({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, commandLineVersion());

    const auto wrong = runWithoutDisplay({"--recover-docks", "--nonsense"});
    EXPECT_EQ(wrong.status, kUsageExitStatus);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("unknown option '--nonsense'"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("--help"), std::string::npos) << wrong.err;

    // A scripting command's own wrong arguments are a usage error too.
    const auto script = runWithoutDisplay({"--hide-dock", "a", "b"});
    EXPECT_EQ(script.status, kUsageExitStatus);
    EXPECT_EQ(script.err.rfind("Usage: wharfside --show-dock", 0), 0u) << script.err;
}

// What needs a display and finds none says so on one line and ends 1: a start, and the scripting
// commands that answer in windows, without a display or with one that nobody serves.
TEST(ProgramCommandLine, WithoutADisplayAStartAndADialogSayWhyAndEnd) {
    QString unserved;
    for (int number = 65000; unserved.isEmpty(); ++number)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            unserved = ":" + QString::number(number);
    for (const auto& display :
         {std::optional<QString>{}, std::optional<QString>{""}, std::optional{unserved}})
        for (const QStringList& arguments : {QStringList{"--list-docks", "--dialog"},
                                             QStringList{"--show-dock", "--dialog"}, QStringList{}}) {
            const std::string asked =
                arguments.join(' ').toStdString() + " on '" + display.value_or("(none)").toStdString() + "'";
            const auto run = runWithoutDisplay(arguments, display);
            EXPECT_EQ(run.status, 1) << asked << ": " << run.err;
            EXPECT_EQ(run.out, "") << asked;
            EXPECT_EQ(run.err.rfind("wharfside: cannot connect to the X display", 0), 0u)
                << asked << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << asked << ": " << run.err;
        }
}

// A dock of each widget that needs no network, its configuration the defaults.
DockDataV5::DockConfiguration dockOfWidgets(const std::string& name, double x, double y,
                                            std::initializer_list<const char*> types) {
    auto dock = floatingDock(name, x, y);
    for (const char* type : types) {
        DockDataV5::WidgetData widget;
        widget.id = Uuid::generate();
        widget.widgetIdentifier = std::string("com.wharfside.widget.") + type;
        widget.configurationData = bytesFromString(nlohmann::json{{"id", widget.id.toString()}}.dump());
        dock.elements.push_back({widget});
    }
    return dock;
}

class ProgramStandardError : public XServerTest {
  protected:
    struct Streams {
        std::string out, err;
    };
    // Runs the program until its docks show (one empty "Dock 1" when none are stored), then quits it;
    // gives what it wrote on its two streams.
    Streams streamsOfAStart(const QStringList& arguments, bool verboseVariable,
                            const std::vector<DockDataV5::DockConfiguration>& docks = {}) {
        QTemporaryDir home;
        const fs::path root = home.path().toStdString();
        auto environment = bareEnvironment(home.path());
        const auto system = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", system.value("DISPLAY"));
        if (system.contains("DBUS_SESSION_BUS_ADDRESS"))
            environment.insert("DBUS_SESSION_BUS_ADDRESS", system.value("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (verboseVariable) environment.insert(QString::fromUtf8(kVerboseVariable.data()), "1");
        const fs::path runtime = root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        if (!docks.empty()) {
            DockDataV5 data;
            data.docks = docks;
            fs::create_directories(root / "data" / "Wharfside");
            writeText(root / "data" / "Wharfside" / "dockState.json", encodeDockDataV5(data));
            writeSettings(root, nlohmann::json::object());
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(WHARFSIDE_PROGRAM, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        if (docks.empty()) {
            EXPECT_TRUE(waitForWindows("Dock 1", 1)) << process.readAllStandardError().toStdString();
        } else {
            for (const auto& dock : docks)
                EXPECT_TRUE(waitForWindows(dock.metadata.name, 1))
                    << process.readAllStandardError().toStdString();
            // The widgets' first readings (sources, devices, schedules) come in after their docks show.
            QElapsedTimer settled;
            settled.start();
            spinUntil([&] { return settled.elapsed() > 3000; }, 5000);
        }
        process.terminate();
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitCode(), 0);
        // The log file keeps the lines the streams leave out.
        std::ifstream file(root / "state" / "Wharfside" / "wharfside.log");
        std::stringstream log;
        log << file.rdbuf();
        EXPECT_NE(log.str().find("[info]"), std::string::npos);
        return {process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
    }
};

// A healthy start prints nothing, also with docks full of widgets, each of which traces its work.
TEST_F(ProgramStandardError, AQuietStartUnlessAskedByTheSwitchOrTheVariable) {
    const auto quiet = streamsOfAStart(
        {}, false,
        {dockOfWidgets(
             "Sources", 300, 200,
             {"livedock", "clock", "bluetooth", "battery", "cpu", "memory", "gpu", "trash", "finder"}),
         dockOfWidgets("Tools", 300, 500,
                       {"pixiepaw", "timer", "clicker", "metronome", "divider", "spacer", "dockfolder",
                        "folderstack", "spaceawareness"})});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    for (const bool variable : {false, true}) {
        const auto verbose = streamsOfAStart(variable ? QStringList{} : QStringList{"--verbose"}, variable);
        EXPECT_NE(verbose.err.find(" info [com.wharfSide:"), std::string::npos)
            << verbose.err.substr(0, 2000);
    }
}

}  // namespace
}  // namespace wharfside::testing
