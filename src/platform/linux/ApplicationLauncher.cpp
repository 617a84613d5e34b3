#include "ApplicationLauncher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QUrl>

#include "platform/Applications.h"
#include "platform/DesktopExec.h"
#include "platform/Log.h"
#include "platform/ProcessStarts.h"

namespace wharfside::platform {

namespace {

const Log& launchLog() {
    static const Log instance("com.wharfSide", "Applications");
    return instance;
}

// This program's environment with the entry's variables, as a started application gets it.
std::string startEnvironment(const std::map<std::string, std::string>& added) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : added)
        variables.insert(QString::fromStdString(name), QString::fromStdString(value));
    std::string text;
    for (const auto& entry : variables.toStringList()) text += entry.toStdString() + '\0';
    return text;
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
    if (arguments.empty() || arguments.front().empty())
        throw LaunchError(LaunchError::Code::invalidCommand, "There is no program to start");
    QProcess process;
    process.setProgram(QString::fromStdString(arguments.front()));
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
    process.setArguments(rest);
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    if (!environment.empty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(variables);
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw LaunchError(LaunchError::Code::startFailed, "Could not start " + arguments.front() + ": " +
                                                              process.errorString().toStdString());
    return static_cast<int>(pid);
}

std::vector<int> ApplicationLauncher::launch(const DesktopEntry& entry,
                                             const std::vector<std::string>& targets,
                                             const std::string& locale) {
    const auto commands = execCommands(entry, targets, locale);
    const bool inTerminal = entry.value("Terminal") == "true";
    const std::filesystem::path folder = entry.value("Path");
    // Lets the started process be traced back to its entry, as other launchers do.
    const std::map<std::string, std::string> environment{{"GIO_LAUNCHED_DESKTOP_FILE", entry.file.string()}};
    // Started with an environment of this program's that loads nothing from an untrusted place, the
    // process is one whose code of no file may count as its own (its program declaring so).
    const bool clean = foreignLoaderVariables(startEnvironment(environment), CodeTrust{}).empty();
    std::vector<int> pids;
    for (auto command : commands) {
        if (inTerminal) command.insert(command.begin(), options_.terminal.begin(), options_.terminal.end());
        pids.push_back(startDetached(command, folder, environment));
        if (clean) ProcessStarts::shared().record(ProcessHandle::open(pids.back()));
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
    const QString uri =
        QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(options_.sessionBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [openFolder](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) openFolder();
            });
}

}  // namespace wharfside::platform
