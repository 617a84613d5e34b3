#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "FixturePaths.h"
#include "Spin.h"

namespace wharfside::testing {

// A FUSE file system that answers until told to stop, and then waits on every look past its root
// until told to go on (tests/appdesktop/peers/stalled_fs.py, whose path a test program is given):
// "doc.txt", "folder" and "icons" in it. It stands for a hung network share or removable media gone
// to sleep. Needs fusepy and a usable /dev/fuse; `mounted()` says whether it came up.
class StalledDisk {
  public:
    explicit StalledDisk(const char* script) {
        const QString interpreter = fusePython();
        if (interpreter.isEmpty()) return;
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        // Only this test program and what it starts wait on the disk: other tests running beside it
        // that look at every mount (trash listers) must not wait on it.
        daemon_.start(interpreter, {QString::fromUtf8(script), QString::fromStdString(root().string()),
                                    QString::fromStdString(hold().string()),
                                    QString::number(QCoreApplication::applicationPid())});
        // The mount table writes a blank of the path (a TMPDIR may hold one) as an octal escape.
        const std::string entry = " " + mountTableField(root().string()) + " fuse";
        mounted_ = daemon_.waitForStarted(5000) &&
                   spinUntil([&] { return readMounts().find(entry) != std::string::npos; }, 10000);
    }
    ~StalledDisk() {
        answer();
        if (mounted_) QProcess::execute("fusermount3", {"-u", "-z", QString::fromStdString(root().string())});
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) daemon_.kill();
        daemon_.waitForFinished();
    }
    StalledDisk(const StalledDisk&) = delete;
    StalledDisk& operator=(const StalledDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::filesystem::path root() const {
        return std::filesystem::path(folder_.path().toStdString()) / "disk";
    }
    void stopAnswering() const { std::ofstream(hold().string()).put('x'); }
    void answer() const {
        std::error_code error;
        std::filesystem::remove(hold(), error);
    }

  private:
    // The first Python that has fusepy.
    static QString fusePython() {
        for (const QString& name : {QString("/usr/bin/python3"), QString("python3")}) {
            const QString program = QStandardPaths::findExecutable(name);
            if (!program.isEmpty() && QProcess::execute(program, {"-c", "import fusepy"}) == 0)
                return program;
        }
        return {};
    }
    static std::string readMounts() {
        std::ifstream in("/proc/self/mounts");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path hold() const {
        return std::filesystem::path(folder_.path().toStdString()) / "hold";
    }

    QTemporaryDir folder_;
    bool made_ = std::filesystem::create_directories(root());
    QProcess daemon_;
    bool mounted_ = false;
};

}  // namespace wharfside::testing
