#pragma once

// The real program on a private X server: one run of it with a home folder of its own, the docks it
// is given and the assistant calls it answers, for the tests that drive it as a user would.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "TestPaths.h"
#include "bridge/WharfsideMCPBridge.h"
#include "model/DockDataV5.h"
#include "platform/Bytes.h"
#include "platform/Date.h"
#include "platform/Paths.h"

namespace wharfside::testing {

namespace fs = std::filesystem;

// One run of the program with a private home folder that outlives the run.
class Program {
  public:
    explicit Program(const fs::path& home) : home_(home) {}
    ~Program() { quit(); }

    // The run's private folders, which programs it talks to share.
    QProcessEnvironment environment() const {
        auto environment = QProcessEnvironment::systemEnvironment();
        const QString root = QString::fromStdString(home_.string());
        environment.insert("HOME", root);
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_DATA_HOME", root + "/data");
        environment.insert("XDG_STATE_HOME", root + "/state");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime().string()));
        // The checks read the program's info lines, which standard error shows when asked.
        environment.insert("WHARFSIDE_VERBOSE", "1");
        return environment;
    }
    void start() {
        auto environment = this->environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const auto& [name, value] : extraEnvironment) environment.insert(name, value);
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Another build of the program may be checked the same way, the optimised one above all.
        process_.start(qEnvironmentVariable("WHARFSIDE_CHECKED_PROGRAM", WHARFSIDE_PROGRAM), {});
        ASSERT_TRUE(process_.waitForStarted(10000));
    }
    // Lends the run these desktop entries of the machine's (the tests' machine folders hold none), as
    // links in a data folder of its own: an application's windows are found through its entry.
    void lendMachineApplications(std::initializer_list<std::string_view> entries) {
        const fs::path folder = home_ / "machine-share";
        fs::create_directories(folder / "applications");
        for (const std::string_view entry : entries) {
            const fs::path link = folder / "applications" / entry;
            std::error_code ec;
            if (!fs::is_symlink(link, ec))
                fs::create_symlink(fs::path("/usr/share/applications") / entry, link);
        }
        extraEnvironment.emplace_back("XDG_DATA_DIRS", QString::fromStdString(folder.string()) + ":" +
                                                           qEnvironmentVariable("XDG_DATA_DIRS"));
    }
    // Quits as a session's end would; the program saves on the way out.
    void quit(int milliseconds = 15000) {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(milliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
        output_ += process_.readAll().toStdString();
    }
    // Ends at once, leaving its lock and socket behind as a crash would.
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(15000);
    }
    bool waitForExit(int milliseconds) {
        return spinUntil([&] { return process_.state() == QProcess::NotRunning; }, milliseconds);
    }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    qint64 pid() const { return process_.processId(); }
    std::string output() {
        output_ += process_.readAll().toStdString();
        return output_;
    }
    // Once it has quit: whether it ended by itself with status 0.
    bool endedCleanly() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    fs::path support() const { return home_ / "data" / "Wharfside"; }
    // The session's runtime folder, as the environment names it.
    fs::path runtime() const { return home_ / "runtime"; }
    // Where the program's copies and its assistants' tools meet: decided by the home alone.
    fs::path rendezvous() const { return platform::Paths::rendezvousFolder(home_); }
    // The assistants' bridge of the run, and whether it listens within the time.
    fs::path bridge() const { return rendezvous() / "WharfsideMCP" / "v4"; }
    bool bridgeListens() const {
        // A long home's socket is at a short path of its own.
        const fs::path socket = bridge::socketPathIn(this->bridge());
        return spinUntil([&] { return fs::exists(socket); }, 15000);
    }
    // Set before `start`.
    std::vector<std::pair<QString, QString>> extraEnvironment;

  private:
    fs::path home_;
    QProcess process_;
    std::string output_;
};

// The processes of the program (this build's) whose home is the given one.
inline std::vector<pid_t> programsOnHome(const fs::path& home) {
    std::vector<pid_t> found;
    std::error_code error;
    const fs::path program = fs::canonical(WHARFSIDE_PROGRAM, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) != program) continue;
        std::string environment;
        try {
            environment = readText(entry.path() / "environ");
        } catch (const std::exception&) {
            continue;  // it ended meanwhile
        }
        const std::string wanted = "HOME=" + home.string();
        for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
            if (environment.compare(at, wanted.size() + 1, wanted + '\0') == 0)
                found.push_back(std::stoi(name));
            if (environment.find('\0', at) == std::string::npos) break;
        }
    }
    return found;
}

// A dock item as the stored file holds it.
inline DockDataV5::DockElementData dockItem(
    const std::string& name, const std::string& path,
    DockDataV5::DockItem::ItemType type = DockDataV5::DockItem::ItemType::application) {
    DockDataV5::DockItem item;
    item.id = Uuid::generate();
    item.name = name;
    item.path = path;
    item.type = type;
    item.metadata = {*Date::parseIso8601("2024-02-03T04:05:06Z"), std::nullopt, 2};
    return {item};
}

// A widget of the type ("trash" for "com.wharfside.widget.trash") as the stored file holds it, with
// the configuration given and its own id.
inline DockDataV5::DockElementData widgetElement(const std::string& type,
                                                 const std::string& configuration = "{}") {
    DockDataV5::WidgetData widget;
    widget.id = Uuid::generate();
    widget.widgetIdentifier = "com.wharfside.widget." + type;
    auto json = nlohmann::json::parse(configuration);
    json["id"] = widget.id.toString();
    widget.configurationData = bytesFromString(json.dump());
    return {widget};
}

// An application, a folder and a file: what the program restores and writes back.
inline std::vector<DockDataV5::DockElementData> threeItems() {
    return {
        dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop"),
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder),
        dockItem("Cache", "/usr/share/applications/mimeinfo.cache", DockDataV5::DockItem::ItemType::file)};
}

// A floating dock of 45-point icons without autohide or collapse button, its bottom-left corner at
// (x, y).
inline DockDataV5::DockConfiguration floatingDock(const std::string& name, double x, double y) {
    DockDataV5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {name, *Date::parseIso8601("2024-01-01T00:00:00Z"),
                     *Date::parseIso8601("2024-01-01T00:00:00Z")};
    dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#00000000"};
    dock.appearance.iconSize = 45;
    dock.behavior.mode = {"floating"};
    dock.behavior.autohide = {false, 1, 0.16};
    dock.behavior.collapse.mode = "none";
    dock.position.coordinates = {x, y};
    return dock;
}

// Alpha at (300, 200), empty, and Beta at (900, 600) with the three items.
inline DockDataV5 twoDocks() {
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200), floatingDock("Beta", 900, 600)};
    data.docks[1].elements = threeItems();
    return data;
}

class ProgramOnX : public XServerTest {
  protected:
    fs::path home() const { return fs::path(home_.path().toStdString()); }
    fs::path primary() const { return primaryIn(home()); }
    static fs::path primaryIn(const fs::path& home) { return home / "data" / "Wharfside" / "dockState.json"; }
    void store(const std::string& text) const { storeIn(home(), text); }
    static void storeIn(const fs::path& home, const std::string& text) {
        fs::create_directories(primaryIn(home).parent_path());
        writeText(primaryIn(home), text);
    }
    QTemporaryDir home_;
};

// The application's settings file of a run, with the docks' shortcuts recorded in it.
inline void writeSettings(const fs::path& home, const nlohmann::json& extra) {
    nlohmann::json settings = {{"showManagementWindowOnLaunch", false}, {"hasSeenV4Onboarding", true}};
    settings.update(extra);
    fs::create_directories(home / "config" / "Wharfside");
    writeText(home / "config" / "Wharfside" / "defaults.json", settings.dump());
}

// The protocol SDK's client, through wharfside-mcp, running each [tool, arguments] of the list in
// one session; the result of each call.
inline std::vector<nlohmann::json> assistantCalls(
    const Program& program, const std::vector<std::pair<std::string, nlohmann::json>>& calls) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [tool, arguments] : calls) list.push_back(nlohmann::json::array({tool, arguments}));
    QProcess client;
    auto environment = program.environment();
    environment.insert("MCP_CALLS", QString::fromStdString(list.dump()));
    client.setProcessEnvironment(environment);
    client.start("node", {MCP_CLIENT_SCRIPT, MCP_PEERS_DIR, "call", WHARFSIDE_MCP_TOOL, "--app", "v4"});
    // The event loop sees the client end: waitForFinished() would answer false from then on.
    QElapsedTimer waited;
    waited.start();
    const bool ended = spinUntil([&] { return client.state() == QProcess::NotRunning; }, 90000);
    const std::string out = client.readAllStandardOutput().toStdString();
    const auto report = nlohmann::json::parse(out, nullptr, false);
    if (!report.is_object() || !report.contains("calls")) {
        ADD_FAILURE() << "the client printed no report "
                      << (ended ? "and ended with " + std::to_string(client.exitCode()) +
                                      (client.exitStatus() == QProcess::CrashExit ? " (crashed)" : "")
                                : std::string("and still ran"))
                      << " after " << waited.elapsed() << " ms: " << out
                      << client.readAllStandardError().toStdString();
        return {};
    }
    std::vector<nlohmann::json> results;
    for (const auto& call : report["calls"]) {
        EXPECT_FALSE(call["result"].value("isError", false)) << call.dump();
        results.push_back(call["result"].value("structuredContent", nlohmann::json()));
    }
    return results;
}

}  // namespace wharfside::testing
