#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WindowManagerHomes.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {

// An Xvfb server on a free display with openbox as its window manager, for the whole test process.
// Both die with the process, also when it crashes. A test may run another window manager, or none,
// for a while; every one runs in a home the test writes.
class XSession {
  public:
    static XSession& shared() {
        static XSession session;
        return session;
    }

    // Set to this process's id for every process the tests start but the window manager: what
    // the program under test starts detached still carries it.
    static constexpr const char* kSessionVariable = "WHARFSIDE_TEST_SESSION";

    // Starts the servers and points DISPLAY at them; false when they cannot start.
    bool start() {
        int ends[2];
        if (::pipe(ends) != 0) return false;
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        // A display of the caller's choosing, where several sessions share the machine; else the
        // first free one.
        std::vector<std::string> server{"Xvfb",      "-displayfd", std::to_string(ends[1]),
                                        "-screen",   "0",          "1920x1080x24",
                                        "-nolisten", "tcp"};
        if (const char* chosen = std::getenv("WHARFSIDE_TEST_DISPLAY"); chosen && *chosen)
            server.insert(server.begin() + 1, std::string(":") + chosen);
        ::setenv(kSessionVariable, std::to_string(::getpid()).c_str(), 1);
        server_ = spawn(server);
        ::close(ends[1]);
        const std::string number = readLine(ends[0]);
        ::close(ends[0]);
        if (server_ < 0 || number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        if (!useWindowManager("openbox")) {
            stop();
            return false;
        }
        return true;
    }

    // Ends the running window manager and starts the one named ("openbox", "icewm", "fluxbox"; empty
    // for none); true once it manages windows. Each start gets a home folder the test writes whole
    // (WindowManagerHomes.h) and an environment that names no folder of the machine's or the user's,
    // so what it shows is the same everywhere. A name without a home there starts nothing.
    bool useWindowManager(const std::string& name) {
        stopWindowManager();
        windowManagerName_ = name;
        if (name.empty()) return true;
        const auto& homes = windowManagerHomes();
        const auto setup =
            std::find_if(homes.begin(), homes.end(), [&](const auto& h) { return h.name == name; });
        if (setup == homes.end() || !writeManagerHome(*setup)) return false;
        const auto expanded = [&](std::string text) {
            for (auto at = text.find("{home}"); at != std::string::npos; at = text.find("{home}"))
                text.replace(at, 6, managerHome_);
            return text;
        };
        std::vector<std::string> command{name};
        for (const auto& argument : setup->arguments) command.push_back(expanded(argument));
        std::vector<std::pair<std::string, std::string>> environment{
            {"HOME", managerHome_},
            {"XDG_CONFIG_HOME", managerHome_ + "/.config"},
            {"XDG_DATA_HOME", managerHome_ + "/.local/share"},
            {"XDG_CACHE_HOME", managerHome_ + "/.cache"},
            {"XDG_STATE_HOME", managerHome_ + "/.local/state"},
            {"XDG_CONFIG_DIRS", managerHome_ + "/xdg"},
            // Where the packages keep their themes; no folder an administrator or user adds.
            {"XDG_DATA_DIRS", "/usr/share"}};
        for (const auto& [variable, value] : setup->environment)
            environment.emplace_back(variable, expanded(value));
        windowManager_ = spawn(command, environment, true);
        return windowManager_ > 0 && waitForWindowManager();
    }
    const std::string& windowManager() const { return windowManagerName_; }
    // The running window manager's process and home folder (-1 and empty while there is none).
    pid_t windowManagerProcess() const { return windowManager_; }
    const std::string& windowManagerHome() const { return managerHome_; }

    void stop() {
        stopWindowManager();
        stopProcess(server_);
        running_ = false;
    }

    bool isRunning() const { return running_; }
    // The X server's process, for a test that holds it still.
    pid_t serverProcess() const { return server_; }
    // Under continuous integration ("CI" set) a test that needs the server fails without it: a
    // machine that lost Xvfb or openbox must not pass by skipping every window test.
    static bool isRequired() {
        const char* ci = std::getenv("CI");
        return ci && *ci;
    }
    const std::string& display() const { return display_; }

  private:
    XSession() = default;

    static void stopProcess(pid_t& pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        // A server busy with a departed client must not keep the test process from ending.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
    }

    // Starts the program; given variables, with those and the others of this process but the ones
    // naming XDG or IceWM folders and the session's mark. A program that leads its own process group
    // takes what it starts along when it ends, and takes in what those leave behind, so they stay
    // known as its own. Everything the child needs is made before the fork, as another thread may
    // hold the allocator's lock then.
    static pid_t spawn(const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment = {},
                       bool ownGroup = false) {
        std::vector<std::string> entries;
        if (!environment.empty()) {
            for (char** variable = environ; *variable; ++variable) {
                const std::string entry = *variable;
                const std::string name = entry.substr(0, entry.find('='));
                const bool given = std::any_of(environment.begin(), environment.end(),
                                               [&](const auto& pair) { return pair.first == name; });
                if (!given && name.rfind("XDG_", 0) != 0 && name.rfind("ICEWM_", 0) != 0 &&
                    name != kSessionVariable)
                    entries.push_back(entry);
            }
            for (const auto& [variable, value] : environment) entries.push_back(variable + "=" + value);
        }
        std::vector<char*> argv, envp;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const auto& entry : entries) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (ownGroup) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        }
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (environment.empty())
            ::execvp(argv[0], argv.data());
        else
            ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    // A fresh home for the window manager with every file of its setup, nothing left of an earlier
    // start (a manager writes into its home as it runs).
    bool writeManagerHome(const WindowManagerHome& setup) {
        removeManagerHome();
        std::string folder = (std::filesystem::temp_directory_path() / "wharfside-wm-XXXXXX").string();
        if (!::mkdtemp(folder.data())) return false;
        managerHome_ = folder;
        std::error_code ec;
        std::filesystem::create_directories(managerHome_ + "/xdg", ec);
        for (const auto& [path, text] : setup.files) {
            const std::filesystem::path file = std::filesystem::path(managerHome_) / path;
            std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream out(file, std::ios::binary);
            out << text;
            if (!out.flush()) return false;
        }
        return !ec;
    }
    void removeManagerHome() {
        if (managerHome_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(managerHome_, ignored);
        managerHome_.clear();
    }

    // Ends the window manager and whatever it started (a helper's message box outlives it
    // otherwise, on the screen of the tests that follow).
    void stopWindowManager() {
        if (windowManager_ > 0) {
            const pid_t group = windowManager_;
            ::kill(-group, SIGTERM);
            stopProcess(windowManager_);
            ::kill(-group, SIGKILL);
        }
        removeManagerHome();
    }

    // The display number Xvfb writes once it accepts connections.
    static std::string readLine(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            char c;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // A window manager announces itself before it manages windows; a window mapped in between stays
    // unmanaged. Ready means a probe window shows up in its client list (and has gone again).
    bool waitForWindowManager() {
        auto x = platform::XConnection::open();
        if (!x) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto clients = [&] { return x->property32(x->root(), x->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW); };
        const xcb_window_t probe = xcb_generate_id(x->raw());
        xcb_create_window(x->raw(), XCB_COPY_FROM_PARENT, probe, x->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        bool managed = false;
        while (!managed && std::chrono::steady_clock::now() < deadline) {
            xcb_unmap_window(x->raw(), probe);
            xcb_map_window(x->raw(), probe);
            x->flush();
            for (int i = 0; i < 20 && !managed; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const auto list = clients();
                managed = std::find(list.begin(), list.end(), probe) != list.end();
            }
        }
        xcb_destroy_window(x->raw(), probe);
        x->flush();
        const auto listed = [&] {
            const auto list = clients();
            return std::find(list.begin(), list.end(), probe) != list.end();
        };
        while (managed && listed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running_ = managed && !listed();
        return running_;
    }

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string windowManagerName_;
    std::string managerHome_;
    std::string display_;
    bool running_ = false;
};

}  // namespace wharfside::testing
