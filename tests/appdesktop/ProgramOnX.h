// The real program on a private X server: one run with a home folder of its own, the docks it is
// given to show and the settings it starts with.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>

#include "../desktop/DesktopTestSupport.h"
#include "TestPaths.h"
#include "model/DockDataV5.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"

namespace wharfside::testing {

// One run of the program with a private home folder that outlives the run.
class Program {
  public:
    explicit Program(const std::filesystem::path& home) : home_(home) {}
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
        return environment;
    }
    void start() {
        auto environment = this->environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const auto& [name, value] : extraEnvironment) environment.insert(name, value);
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(WHARFSIDE_PROGRAM, {});
        ASSERT_TRUE(process_.waitForStarted(10000));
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
    std::filesystem::path support() const { return home_ / "data" / "Wharfside"; }
    // The session's runtime folder, as the environment names it.
    std::filesystem::path runtime() const { return home_ / "runtime"; }
    // Where the program's copies and its assistants' tools meet: decided by the home alone.
    std::filesystem::path rendezvous() const { return platform::Paths::rendezvousFolder(home_); }
    // Set before `start`.
    std::vector<std::pair<QString, QString>> extraEnvironment;

  private:
    std::filesystem::path home_;
    QProcess process_;
    std::string output_;
};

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

// The application's settings file of a run, with the docks' shortcuts recorded in it.
inline void writeSettings(const std::filesystem::path& home, const nlohmann::json& extra) {
    nlohmann::json settings = {{"showManagementWindowOnLaunch", false}, {"hasSeenV4Onboarding", true}};
    settings.update(extra);
    std::filesystem::create_directories(home / "config" / "Wharfside");
    writeText(home / "config" / "Wharfside" / "defaults.json", settings.dump());
}

class ProgramOnX : public XServerTest {
  protected:
    std::filesystem::path home() const { return std::filesystem::path(home_.path().toStdString()); }
    std::filesystem::path primary() const { return primaryIn(home()); }
    static std::filesystem::path primaryIn(const std::filesystem::path& home) {
        return home / "data" / "Wharfside" / "dockState.json";
    }
    void store(const std::string& text) const { storeIn(home(), text); }
    static void storeIn(const std::filesystem::path& home, const std::string& text) {
        std::filesystem::create_directories(primaryIn(home).parent_path());
        writeText(primaryIn(home), text);
    }
    QTemporaryDir home_;
};

}  // namespace wharfside::testing
