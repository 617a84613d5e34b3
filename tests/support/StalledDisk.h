#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "FixturePaths.h"
#include "Spin.h"

namespace wharfside::testing {

// A FUSE file system that answers until told to stop, and then waits on every look past its root
// until told to go on (tests/appdesktop/peers/stalled_fs.py, whose path a test program is given):
// "doc.txt", "folder" and "icons" in it. It stands for a hung network share or removable media gone
// to sleep. It records the thread that asked each question, so that a test can tell a question of a
// program's main thread (which holds every window of it while the disk does not answer) from one of
// its workers. Needs fusepy and a usable /dev/fuse; `mounted()` says whether it came up.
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
                                    QString::number(QCoreApplication::applicationPid()),
                                    QString::fromStdString(record().string())});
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

    // The questions the disk was asked by the main thread of the process `pid` (whose thread id is
    // the process's), each as "<request> <path>", in order.
    std::vector<std::string> mainThreadQuestions(long long pid) const {
        std::vector<std::string> found;
        std::ifstream in(record().string());
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            long long thread = 0, process = 0;
            std::string question;
            if (!(fields >> thread >> process) || thread != pid || process != pid) continue;
            std::getline(fields >> std::ws, question);
            found.push_back(question);
        }
        return found;
    }
    // How many questions the threads of the process `pid` asked.
    std::size_t questionsOf(long long pid) const {
        std::size_t count = 0;
        std::ifstream in(record().string());
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            long long thread = 0, process = 0;
            if (fields >> thread >> process && process == pid) ++count;
        }
        return count;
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
    std::filesystem::path record() const {
        return std::filesystem::path(folder_.path().toStdString()) / "record";
    }

    QTemporaryDir folder_;
    bool made_ = std::filesystem::create_directories(root());
    QProcess daemon_;
    bool mounted_ = false;
};

}  // namespace wharfside::testing
