#include "app/CommandLineAnswers.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>

#include "integrations/DockIntentsCommandLine.h"
#include "platform/Log.h"
#include "platform/LogConsole.h"
#include "platform/linux/XConnection.h"

namespace wharfside {

bool saysDisplayIsMissing() {
    const auto unreachable = platform::XConnection::unreachableDisplay();
    if (unreachable) std::cerr << "wharfside: " << *unreachable << "\n" << std::flush;
    return unreachable.has_value();
}

std::optional<int> answerCommandLine(const CommandLineRequest& request, int argc, char** argv) {
    switch (request.action) {
        case CommandLineRequest::Action::help:
            std::cout << commandLineHelp() << std::flush;
            return 0;
        case CommandLineRequest::Action::version:
            std::cout << commandLineVersion() << std::flush;
            return 0;
        case CommandLineRequest::Action::usageError:
            std::cerr << "wharfside: " << request.error << "\nTry 'wharfside --help' for the options.\n"
                      << std::flush;
            return kUsageExitStatus;
        case CommandLineRequest::Action::run:
            break;
    }
    // Standard error carries what needs the user's eye, standard output only a command's answer; the
    // log file keeps every line, the toolkit's own messages and the traces among them.
    if (!request.verbose) platform::setLogConsoleLevel(platform::LogLevel::error);
    platform::setConsoleTracesShown(request.verbose);
    platform::routeToolkitMessagesToLog();
    // Scripting commands ask the running copy and end, before this run starts anything of its own;
    // only those that answer in windows need a display.
    const std::vector<std::string> given(argv, argv + argc);
    if (!isIntentsCommand(given)) return std::nullopt;
    if (std::find(given.begin(), given.end(), "--dialog") == given.end()) {
        QCoreApplication terminal(argc, argv);
        NoIntentsDialogs dialogs;
        return runIntentsCommand(given, QDBusConnection::sessionBus(), std::cout, std::cerr, dialogs);
    }
    if (saysDisplayIsMissing()) return 1;
    QApplication windows(argc, argv);
    WidgetIntentsDialogs dialogs;
    return runIntentsCommand(given, QDBusConnection::sessionBus(), std::cout, std::cerr, dialogs);
}

}  // namespace wharfside
