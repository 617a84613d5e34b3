/*
 * Runs an X11Applications service against a live X server with xterm processes and checks what it
 * lists, announces, launches, activates, hides and quits. The fixture writes one desktop entry
 * into a temporary folder, and each test calls startService() itself, so a process can be put in
 * place before the service exists. The service's signals are collected in three vectors. Tests
 * poll these and the service's queries with spinUntil, because processes and the window manager
 * act in their own time. Command line tools play the outside party that changes windows or
 * confirms their state.
 */
#include <signal.h>

#include <QProcess>
#include <set>

#include "DesktopTestSupport.h"
#include "platform/linux/X11Applications.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinUntil;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;
using wharfside::testing::XServerTest;

// Both the file name written into the folder and the id that launch() takes and desktopId reports;
// installedApplication() is asked without the .desktop ending.
constexpr const char* kTerminalId = "wharfside-test-terminal.desktop";

bool hasPid(const std::vector<RunningApplication>& applications, int pid) {
    return std::any_of(applications.begin(), applications.end(), [&](const auto& a) { return a.pid == pid; });
}

// Returns a copy, so the result does not depend on the vector passed in; nullopt means that no
// entry has the pid.
std::optional<RunningApplication> withPid(const std::vector<RunningApplication>& applications, int pid) {
    for (const auto& application : applications)
        if (application.pid == pid) return application;
    return std::nullopt;
}

class X11ApplicationsTest : public XServerTest {
  protected:
    // Must stay declared before folder, whose initialiser reads it.
    TempFolder data;
    std::filesystem::path folder = data / "applications";
    // Null until startService() runs, so a test calls that before launchTerminal() or any query.
    std::unique_ptr<X11Applications> applications;
    // Copies of what each signal carried, in order of arrival, so a test can still see an
    // application as it was when announced.
    std::vector<RunningApplication> launched, terminated, activated;
    // Filled by launchTerminal() alone; a process started in another way has to be ended by its
    // test.
    std::set<int> started;

    void SetUp() override {
        XServerTest::SetUp();
        // A skip raised in the base SetUp() ends only that function, so it has to be checked here
        // as well.
        if (IsSkipped()) return;
        std::filesystem::create_directories(folder);
        // The class passed to xterm equals StartupWMClass, which ties the window to this entry.
        // The sleep ends a terminal that nothing else has ended.
        writeText(folder / kTerminalId,
                  "[Desktop Entry]\nType=Application\nName=Test Terminal\nIcon=utilities-terminal\n"
                  "Exec=xterm -class WharfsideTestTerm -e sleep 60\nStartupWMClass=WharfsideTestTerm\n");
    }

    void TearDown() override {
        // The service goes first, so the kills below are no longer reported into the vectors.
        applications.reset();
        for (int pid : started) ::kill(pid, SIGKILL);
    }

    // The signals are connected once the constructor has returned, so anything emitted during
    // construction would not be recorded.
    void startService() {
        X11Applications::Options options;
        // Each call builds a new catalogue from the folder, which lets entries added or removed
        // later show up.
        options.loadCatalog = [this] { return ApplicationCatalog(DesktopEntries({folder}, {}), "C"); };
        options.applicationFolders = {folder};
        applications = std::make_unique<X11Applications>(options);
        QObject::connect(applications.get(), &Applications::applicationLaunched,
                         [this](const RunningApplication& a) { launched.push_back(a); });
        QObject::connect(applications.get(), &Applications::applicationTerminated,
                         [this](const RunningApplication& a) { terminated.push_back(a); });
        QObject::connect(applications.get(), &Applications::applicationActivated,
                         [this](const RunningApplication& a) { activated.push_back(a); });
    }

    // Does not wait for a window; callers poll launched or activated for that. ASSERT_EQ cannot be
    // used in a function returning a value, so at(0) is what stops the test on an empty list, by
    // throwing.
    int launchTerminal() {
        const auto pids = applications->launch(kTerminalId);
        EXPECT_EQ(pids.size(), 1u);
        started.insert(pids.at(0));
        return pids.at(0);
    }
};

TEST_F(X11ApplicationsTest, ALaunchedTerminalIsTrackedUntilItsProcessEnds) {
    startService();
    ASSERT_EQ(applications->installedApplications().size(), 1u);
    EXPECT_EQ(applications->installedApplication("wharfside-test-terminal")->name, "Test Terminal");

    const int pid = launchTerminal();
    ASSERT_TRUE(spinUntil([&] { return hasPid(launched, pid); }, 10000)) << "no window from the terminal";
    const auto running = withPid(applications->runningApplications(), pid);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->desktopId, kTerminalId);
    EXPECT_EQ(running->name, "Test Terminal");
    EXPECT_EQ(running->icon, "utilities-terminal");
    EXPECT_EQ(running->wmClass, "WharfsideTestTerm");
    EXPECT_EQ(running->executable.filename(), "xterm");
    // The announcement and the later query must describe the application alike.
    EXPECT_EQ(withPid(launched, pid), running);
    // The window manager gives a new window the focus.
    EXPECT_TRUE(spinUntil([&] { return hasPid(activated, pid); }));

    // The signal goes straight to the process, so the service has to notice an end it did not ask
    // for.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(spinUntil([&] { return hasPid(terminated, pid); })) << "the end of the process went unseen";
    EXPECT_EQ(withPid(terminated, pid)->desktopId, kTerminalId);
    EXPECT_FALSE(hasPid(applications->runningApplications(), pid));
    // The window's disappearance and the process's exit are separate events, yet they must give
    // one announcement.
    EXPECT_EQ(terminated.size(), 1u);
}

TEST_F(X11ApplicationsTest, ActivateAndQuitGoThroughTheWindowManager) {
    startService();
    const int first = launchTerminal();
    // Waiting for the first terminal before launching the second fixes the order {first, second}
    // that the checks below expect.
    ASSERT_TRUE(spinUntil([&] { return hasPid(launched, first) && hasPid(activated, first); }, 10000));
    const int second = launchTerminal();
    ASSERT_TRUE(spinUntil([&] { return hasPid(activated, second); }, 10000));
    // Two processes of one desktop entry are one application, the first ahead.
    for (const int pid : {first, second}) {
        EXPECT_EQ(withPid(applications->runningApplications(), pid)->processes,
                  (std::vector<int>{first, second}));
        EXPECT_EQ(withPid(launched, pid)->processes.front(), first);
    }
    const std::string firstWindow = runTool("xdotool", {"search", "--pid", QString::number(first)});
    runTool("xdotool", {"windowactivate", "--sync", QString::fromStdString(firstWindow).trimmed()});
    ASSERT_TRUE(spinUntil([&] { return applications->frontmostApplicationPid() == first; }));

    // The application's most recent window, whichever process shows it.
    activated.clear();
    const QString secondWindow =
        QString::fromStdString(runTool("xdotool", {"search", "--pid", QString::number(second)})).trimmed();
    // Raising changes the stacking order without asking for the focus, which leaves the switch to
    // activate() below.
    runTool("xdotool", {"windowraise", secondWindow});
    // Once the window manager has raised it: the top of its stacking list.
    ASSERT_TRUE(spinUntil([&] {
        // The last id follows the last space of the output, so a line ending in "0x1e0000c" gives
        // 31457292, to be compared with the decimal id from xdotool. Without the "0x" check, stoul
        // would throw on output that ends in no id.
        const std::string stacking = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        const auto last = stacking.find_last_of(' ');
        return last != std::string::npos && stacking.compare(last + 1, 2, "0x") == 0 &&
               std::stoul(stacking.substr(last + 1), nullptr, 16) == secondWindow.toULong();
    }));
    // The pid names the application here: asked for the first process, the service brings up the
    // second one's window, as that was raised last.
    EXPECT_TRUE(applications->activate(first));
    ASSERT_TRUE(spinUntil([&] { return applications->frontmostApplicationPid() == second; }));

    // Quitting it closes the windows of both.
    EXPECT_TRUE(applications->requestQuit(first));
    ASSERT_TRUE(spinUntil([&] { return hasPid(terminated, first) && hasPid(terminated, second); }));
    // The one that ended first still had the other with it; the last, itself alone.
    ASSERT_EQ(terminated.size(), 2u);
    EXPECT_EQ(terminated.front().processes, (std::vector<int>{first, second}))
        << "ended with the processes it had";
    // Which of the two ends last is not fixed, so the expected pid is taken from the announcement
    // itself.
    EXPECT_EQ(terminated.back().processes, (std::vector<int>{terminated.back().pid}));
    EXPECT_TRUE(applications->runningApplications().empty());

    EXPECT_FALSE(applications->activate(first)) << "it has no windows any more";
    EXPECT_FALSE(applications->requestQuit(999999));
}

TEST_F(X11ApplicationsTest, HidingAnApplicationOfTwoProcessesMinimisesTheWindowsOfBoth) {
    startService();
    const int first = launchTerminal();
    ASSERT_TRUE(spinUntil([&] { return hasPid(activated, first); }, 10000));
    const int second = launchTerminal();
    ASSERT_TRUE(spinUntil([&] { return hasPid(activated, second); }, 10000));
    // Reads the state from the window's own property, so hide() is not judged by the service's
    // word alone.
    const auto minimised = [&](int pid) {
        const std::string window = runTool("xdotool", {"search", "--pid", QString::number(pid)});
        return runTool("xprop", {"-id", QString::fromStdString(window).trimmed(), "_NET_WM_STATE"})
                   .find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    };
    // Hiding by one pid and asking or unhiding by the other shows that the state belongs to the
    // application, not to a process.
    ASSERT_TRUE(applications->hide(second));
    ASSERT_TRUE(spinUntil([&] { return minimised(first) && minimised(second); }));
    EXPECT_TRUE(applications->isHidden(first));
    EXPECT_TRUE(applications->unhide(first));
    ASSERT_TRUE(spinUntil([&] { return !minimised(first) && !minimised(second); }));
    EXPECT_FALSE(applications->isHidden(second));
}

TEST_F(X11ApplicationsTest, AHiddenApplicationStaysHiddenUntilItsWindowsAreBackAndUnhidingBringsThemBack) {
    startService();
    const int pid = launchTerminal();
    ASSERT_TRUE(spinUntil([&] { return hasPid(activated, pid); }, 10000));
    ASSERT_TRUE(spinUntil([&] { return applications->frontmostApplicationPid() == pid; }));
    // Looked up once, as minimising a window keeps its id.
    const std::string window = runTool("xdotool", {"search", "--pid", QString::number(pid)});
    const auto minimised = [&] {
        return runTool("xprop", {"-id", QString::fromStdString(window).trimmed(), "_NET_WM_STATE"})
                   .find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    };
    EXPECT_FALSE(applications->isHidden(pid));
    EXPECT_FALSE(applications->unhide(pid)) << "nothing was hidden";

    ASSERT_TRUE(applications->hide(pid));
    ASSERT_TRUE(spinUntil(minimised));
    EXPECT_TRUE(applications->isHidden(pid));
    EXPECT_TRUE(applications->unhide(pid));
    ASSERT_TRUE(spinUntil([&] { return !minimised(); }));
    EXPECT_FALSE(applications->isHidden(pid));

    // Brought back by other means, it no longer counts as hidden.
    ASSERT_TRUE(applications->hide(pid));
    ASSERT_TRUE(spinUntil(minimised));
    runTool("xdotool", {"windowactivate", QString::fromStdString(window).trimmed()});
    ASSERT_TRUE(spinUntil([&] { return !minimised(); }));
    // The service was not told of this change, so isHidden() has to follow the windows instead of
    // remembering the hide() call.
    EXPECT_FALSE(applications->isHidden(pid));
}

TEST_F(X11ApplicationsTest, ApplicationsRunningBeforehandAreListedButNotAnnounced) {
    // Started outside the service, without the launcher's hint: found through its program.
    QProcess terminal;
    terminal.start("xterm", {"-class", "SomethingElse", "-e", "sleep", "60"});
    ASSERT_TRUE(terminal.waitForStarted());
    const int pid = static_cast<int>(terminal.processId());
    // wmctrl lists the managed windows with their process ids.
    ASSERT_TRUE(spinUntil(
        [&] {
            // The spaces on both sides keep pid 123 from matching 1234 or 5123.
            return wharfside::testing::contains(runTool("wmctrl", {"-lp"}), " " + std::to_string(pid) + " ");
        },
        10000));

    // Started only once the window is listed; otherwise the terminal could arrive as a new
    // application and be announced.
    startService();
    const auto running = withPid(applications->runningApplications(), pid);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->desktopId, kTerminalId);
    EXPECT_EQ(running->wmClass, "SomethingElse");
    EXPECT_TRUE(launched.empty());

    terminal.terminate();
    terminal.waitForFinished();
    // An application that was never announced as launched is still announced when it ends.
    EXPECT_TRUE(spinUntil([&] { return hasPid(terminated, pid); }));
}

TEST_F(X11ApplicationsTest, InstalledApplicationsFollowTheirFolder) {
    startService();
    ASSERT_FALSE(applications->installedApplication("org.example.Notes"));
    writeText(folder / "org.example.Notes.desktop",
              "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    ASSERT_TRUE(
        spinUntil([&] { return applications->installedApplication("org.example.Notes").has_value(); }));
    std::filesystem::remove(folder / kTerminalId);
    // Two entries are installed by now, so a count of 1 shows that the removal was noticed.
    ASSERT_TRUE(spinUntil([&] { return applications->installedApplications().size() == 1; }));
    try {
        applications->launch(kTerminalId);
        ADD_FAILURE() << "launched an application that is gone";
    } catch (const LaunchError& error) {
        EXPECT_EQ(error.code(), LaunchError::Code::unknownApplication);
    }
}

}  // namespace
}  // namespace wharfside::platform
