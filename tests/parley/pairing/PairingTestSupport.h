#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace wharfside::testing {

struct ProcessResult {
    int exitCode = -1;
    std::string output;
};

// Runs a peer program (python3, openssl) to its end and gives its merged output.
inline ProcessResult runProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

}  // namespace wharfside::testing
