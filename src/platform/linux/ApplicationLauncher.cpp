#include "ApplicationLauncher.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "platform/Applications.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopExec.h"
#include "platform/DetachedProcess.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/ProcessStarts.h"

namespace wharfside::platform {

namespace {

const Log& launchLog() {
    static const Log instance("com.wharfSide", "Applications");
    return instance;
}

// What a program needs of the session to show its windows and find its files; nothing that makes
// the loader, a toolkit or a driver load code from elsewhere (LD_*, plugin paths, GTK_PATH, VK_*...).
bool allowedToProvedStart(std::string_view name) {
    static const std::set<std::string_view> kNames = {"DISPLAY",
                                                      "WAYLAND_DISPLAY",
                                                      "XAUTHORITY",
                                                      "DBUS_SESSION_BUS_ADDRESS",
                                                      "HOME",
                                                      "USER",
                                                      "LOGNAME",
                                                      "PATH",
                                                      "LANG",
                                                      "LANGUAGE",
                                                      "XDG_RUNTIME_DIR",
                                                      "XDG_CONFIG_HOME",
                                                      "XDG_DATA_HOME",
                                                      "XDG_CACHE_HOME",
                                                      "XDG_STATE_HOME",
                                                      "XDG_CONFIG_DIRS",
                                                      "XDG_DATA_DIRS",
                                                      "XDG_SESSION_TYPE",
                                                      "XDG_CURRENT_DESKTOP"};
    return kNames.contains(name) || name.starts_with("LC_");
}

// This process's environment as it holds it, each "NAME=value" byte for byte (a toolkit's text of a
// value that is no UTF-8, such as a path, would be another), with `variables` set over it; of its
// own, only the names `keep` takes when there is one.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& variables,
                                         const std::function<bool(std::string_view)>& keep = {}) {
    std::vector<std::string> entries;
    for (char** at = environ; at && *at; ++at) {
        const std::string_view entry(*at);
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = entry.substr(0, equals);
        if (variables.contains(std::string(name)) || (keep && !keep(name))) continue;
        entries.emplace_back(entry);
    }
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

// The environment of a start that counts as this program's own: the allowed variables of its own
// environment and the entry's file, never the entry's own variables.
std::vector<std::string> provedStartEnvironment(const std::filesystem::path& entryFile) {
    return environmentWith({{"GIO_LAUNCHED_DESKTOP_FILE", entryFile.string()}}, allowedToProvedStart);
}

int startProcess(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder,
                 std::optional<std::vector<std::string>> environment) {
    if (arguments.empty() || arguments.front().empty())
        throw LaunchError(LaunchError::Code::invalidCommand, "There is no program to start");
    const DetachedStart start{arguments, workingFolder, std::move(environment)};
    try {
        return startDetachedProcess(start);
    } catch (const std::system_error& error) {
        throw LaunchError(LaunchError::Code::startFailed,
                          "Could not start " + arguments.front() + ": " + error.code().message());
    }
}

}  // namespace

ApplicationLauncher::ApplicationLauncher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

ApplicationLauncher::Options ApplicationLauncher::defaultOptions() {
    Options options;
    options.sessionBus = QDBusConnection::sessionBus();
    return options;
}

int ApplicationLauncher::startDetached(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& workingFolder,
                                       const std::map<std::string, std::string>& environment) {
    return startProcess(arguments, workingFolder,
                        environment.empty() ? std::nullopt : std::optional(environmentWith(environment)));
}

std::vector<int> ApplicationLauncher::launch(const DesktopEntry& entry,
                                             const std::vector<std::string>& targets,
                                             const std::string& locale) {
    const auto commands = execCommands(entry, targets, locale);
    const bool inTerminal = entry.value("Terminal") == "true";
    const std::filesystem::path folder = entry.value("Path");
    // A program that declares it runs code it compiled into memory of no file has that code counted
    // as its own only where this program started it: from the program its entry names, resolved
    // here, with an environment built from the allow-list. A wrapper or shell on the line (env, sh -c)
    // is the program started, and its process then runs another file, so it does not count.
    // The line adds nothing of its own either: arguments may name code to load as well (a plugin
    // folder), so only the files opened follow the program.
    const auto bare = execCommands(entry, {}, locale);
    const bool proved = entry.value("X-Parley-CompilesCode") == "true" && !inTerminal && bare.size() == 1 &&
                        bare.front().size() == 1;
    std::vector<int> pids;
    for (auto command : commands) {
        if (inTerminal) command.insert(command.begin(), options_.terminal.begin(), options_.terminal.end());
        if (!proved) {
            // Lets the started process be traced back to its entry, as other launchers do.
            pids.push_back(
                startDetached(command, folder, {{"GIO_LAUNCHED_DESKTOP_FILE", entry.file.string()}}));
            continue;
        }
        const auto program = command.empty() ? std::nullopt : programPath(command.front());
        const auto identity = program ? fileIdentity(*program) : std::nullopt;
        if (program) command.front() = program->string();
        pids.push_back(startProcess(command, folder, provedStartEnvironment(entry.file)));
        if (identity) ProcessStarts::shared().record(ProcessHandle::open(pids.back()), *identity);
    }
    return pids;
}

void ApplicationLauncher::open(const std::vector<std::string>& targets) {
    for (const auto& target : targets) startDetached({options_.opener, target});
}

void ApplicationLauncher::reveal(const std::filesystem::path& path) {
    const std::string folder = path.parent_path().empty() ? path.string() : path.parent_path().string();
    auto openFolder = [this, folder] {
        try {
            startDetached({options_.opener, folder});
        } catch (const LaunchError& error) {
            launchLog().error(error.what());
        }
    };
    if (!options_.sessionBus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    const QString uri = QString::fromStdString(fileURLText(path));
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(options_.sessionBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [openFolder](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) openFolder();
            });
}

}  // namespace wharfside::platform
