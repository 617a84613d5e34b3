#pragma once

#include <QDBusConnection>
#include <QObject>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/DesktopEntries.h"

namespace wharfside::platform {

// Starts applications, opens files and reveals them, each process from an argument vector and never
// through a shell.
class ApplicationLauncher : public QObject {
    Q_OBJECT

  public:
    struct Options {
        // Opens a file, folder or URL with its default application.
        std::string opener = "xdg-open";
        // Put before the command of an application that runs in a terminal.
        std::vector<std::string> terminal = {"x-terminal-emulator", "-e"};
        // Where the file manager's ShowItems is asked for; when it does not answer, the folder is
        // opened instead.
        QDBusConnection sessionBus = QDBusConnection(QString());
    };

    explicit ApplicationLauncher(Options options, QObject* parent = nullptr);
    // xdg-open, the terminal alternative and the session bus.
    static Options defaultOptions();

    // The ids of the processes started for the entry with these targets. Throws LaunchError.
    std::vector<int> launch(const DesktopEntry& entry, const std::vector<std::string>& targets,
                            const std::string& locale);
    // Throws LaunchError when the opener does not start.
    void open(const std::vector<std::string>& targets);
    void reveal(const std::filesystem::path& path);

    // Starts a program detached from this process, with these variables added to the environment;
    // its process id. Throws LaunchError (startFailed).
    static int startDetached(const std::vector<std::string>& arguments,
                             const std::filesystem::path& workingFolder = {},
                             const std::map<std::string, std::string>& environment = {});

  private:
    Options options_;
};

}  // namespace wharfside::platform
