/*
 * Starts a QProcess owned by the application object and leaves the rest to its signals: output is
 * logged as it comes, the end of the process logs what remains, and a timer or the application's
 * quitting stops it early. The handlers share the log and the line count through shared pointers.
 * The process is the context of each connection and of the timer, so deleting it drops them all.
 */
#include "platform/HelperPrograms.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

constexpr qint64 kLongestLine = 1024;
constexpr int kStopMilliseconds = 1000;

// Stops the helper and waits a moment for it, so that it is gone before the program is.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    // When the helper ends within this wait, finished is emitted here and its handler runs before
    // `stop` returns; deleteLater there keeps `process` valid meanwhile.
    process.waitForFinished(kStopMilliseconds);
}

}  // namespace

void runHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& category, int deadlineMilliseconds) {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    const auto log = std::make_shared<Log>(category);
    const std::string name = std::filesystem::path(program).filename().string();
    auto* process = new QProcess(application);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    auto lines = std::make_shared<int>(0);
    QObject::connect(process, &QProcess::readyRead, process, [process, log, lines, name] {
        // An unfinished line stays buffered until its newline comes, unless more than 1024 bytes
        // have gathered; without that bound, output with no newline would pile up until the end.
        while (process->canReadLine() || process->bytesAvailable() > kLongestLine) {
            const QByteArray line = process->readLine(kLongestLine).trimmed();
            // Blank lines are not counted. The count runs on past the limit because the closing
            // notice needs it: after 25 lines, 20 are logged and 5 reported as more.
            if (line.isEmpty() || ++*lines > kHelperOutputLines) continue;
            log->notice(name + ": " + line.toStdString());
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, log, lines, name] {
        // What is still buffered, such as a last line without a newline, counts as one line.
        if (const QByteArray rest = process->readAll().trimmed();
            !rest.isEmpty() && ++*lines <= kHelperOutputLines)
            log->notice(name + ": " + rest.left(kLongestLine).toStdString());
        if (*lines > kHelperOutputLines)
            log->notice(name + " wrote " + std::to_string(*lines - kHelperOutputLines) + " lines more");
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, log, name](QProcess::ProcessError error) {
                         // A crash is followed by finished, which releases the process; a failed
                         // start is not, so that case is released here.
                         if (error != QProcess::FailedToStart) return;
                         log->notice(name + " did not start: " + process->errorString().toStdString());
                         process->deleteLater();
                     });
    QTimer::singleShot(deadlineMilliseconds, process, [process, log, name, deadlineMilliseconds] {
        if (process->state() == QProcess::NotRunning) return;
        // Whole seconds, rounded down: 2500 ms reads as 2 s.
        log->notice(name + " did not end within " + std::to_string(deadlineMilliseconds / 1000) +
                    " s and was stopped");
        stop(*process);
    });
    QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] { stop(*process); });
    process->start(QString::fromStdString(program), list);
}

}  // namespace wharfside::platform
