#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "../support/ListenersAndLocks.h"
#include "../support/Spin.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace wharfside::platform {
namespace {

using testing::TempFolder;

struct HeldQuit {
    const char* mode;
    // When the bound ends the process, counted from the signal: not before `atLeast`, and within
    // `atMost` (the probe's bounds, with room for a loaded machine).
    qint64 atLeast;
    qint64 atMost;
    // What the file a save replaces holds afterwards; "" for the file as it was before.
    std::string layoutAfter;
};

// A quit ends at the bound with status 0 and never before what must outlast it is written: a main
// thread held in a file call before it saves ends it at the quit's bound, one held inside the save at
// the longest one; a save longer than the quit's bound and a main thread at work on its way to the
// save are never cut, the bound counting from the save's end; a main thread that works on for good
// ends it at the longest bound. The layout is either the previous file or the new one, each whole,
// and no half-written file is left beside it.
TEST(QuitDeadline, AQuitEndsAtItsBoundAndNeverCutsTheSaveOrTheWorkBeforeIt) {
    const std::string previous = R"({"docks" : []})";
    const std::string next(4 << 20, 'n');
    const HeldQuit cases[] = {
        {"held", 500, 3500, ""},          {"held-saving", 1500, 4500, ""},
        {"slow-save", 2000, 9000, next},  {"busy-then-save", 2000, 9000, next},
        {"busy-forever", 2000, 5000, ""},
    };
    // One probe for each case, side by side.
    struct Run {
        TempFolder folder;
        QProcess probe;
        qint64 endedAfter = -1;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto& quit : cases) {
        auto& run = *runs.emplace_back(std::make_unique<Run>());
        ASSERT_EQ(::mkfifo((run.folder / "never").c_str(), 0600), 0);
        testing::writeText(run.folder / "layout", previous);
        run.probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.probe.start(QUIT_PROBE, {quit.mode, QString::fromStdString(run.folder.path().string())});
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run->probe.waitForReadyRead(30000));
        ASSERT_EQ(run->probe.readLine().trimmed(), "ready");
    }
    QElapsedTimer clock;
    clock.start();
    for (auto& run : runs) ::kill(static_cast<pid_t>(run->probe.processId()), SIGTERM);
    const auto allEnded = [&] {
        bool all = true;
        for (auto& run : runs) {
            if (run->endedAfter < 0 && run->probe.waitForFinished(5)) run->endedAfter = clock.elapsed();
            all = all && run->endedAfter >= 0;
        }
        return all;
    };
    while (!allEnded() && clock.elapsed() < 30000) {
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& quit = cases[i];
        auto& run = *runs[i];
        SCOPED_TRACE(quit.mode);
        if (run.endedAfter < 0) {
            run.probe.kill();
            run.probe.waitForFinished();
            ADD_FAILURE() << "the bound never ended the process";
            continue;
        }
        EXPECT_EQ(run.probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.probe.exitCode(), 0);
        EXPECT_GE(run.endedAfter, quit.atLeast);
        EXPECT_LE(run.endedAfter, quit.atMost);
        const std::string& expected = quit.layoutAfter.empty() ? previous : quit.layoutAfter;
        const std::string layout = testing::readText(run.folder / "layout");
        EXPECT_EQ(layout.size(), expected.size());
        EXPECT_TRUE(layout == expected);
        EXPECT_EQ(testing::entryNames(run.folder.path()), (std::vector<std::string>{"layout", "never"}));
    }
}

// A quit the bound ends while threads stay held in the kernel (here a process that shares the probe's
// descriptors and outlives it) lets go of every thing registered to be released at a forced end, each
// one read from the registry of the probe: its descriptors are closed though the table of them lives
// on, its files gone, and what lets others take its place (a lock, a socket's name) is free. A lock
// file that a later copy made in the place of the probe's own stays.
TEST(QuitDeadline, AQuitTheBoundEndsLetsGoOfItsListenersAndLocksWhileItsDescriptorsLiveOn) {
    namespace fs = std::filesystem;
    TempFolder folder(QDir::tempPath() + "/forced-end-XXXXXX");
    ASSERT_EQ(::mkfifo((folder / "never").c_str(), 0600), 0);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QUIT_PROBE, {"holding", QString::fromStdString(folder.path().string())});
    pid_t holder = 0;
    std::vector<std::pair<int, std::string>> entries;
    for (std::string line; line != "ready";) {
        ASSERT_TRUE(probe.canReadLine() || probe.waitForReadyRead(30000)) << "the probe did not start";
        line = probe.readLine().trimmed().toStdString();
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "holder") fields >> holder;
        if (word == "entry") {
            int descriptor = -1;
            std::string file;
            fields >> descriptor;
            std::getline(fields >> std::ws, file);
            entries.emplace_back(descriptor, file);
        }
    }
    ASSERT_GT(holder, 0);
    struct Ending {
        pid_t holder;
        ~Ending() {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, WNOHANG);
        }
    } ending{holder};
    // An inbox's socket, a port, a locked descriptor and a lock file.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_GE(testing::listenersAndLocksOf(holder).size(), 3u) << "the probe's listeners and locks are seen";
    // A later copy took the lock file's place.
    const fs::path profileLock = folder / "profile.lock";
    fs::remove(profileLock);
    testing::writeText(profileLock, "a later copy's");

    ::kill(static_cast<pid_t>(probe.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return probe.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(probe.exitCode(), 0);
    const fs::path descriptors = fs::path("/proc") / std::to_string(holder) / "fd";
    ASSERT_TRUE(fs::exists(descriptors / "1")) << "the probe's descriptors live on";
    for (const auto& [descriptor, file] : entries) {
        SCOPED_TRACE(std::to_string(descriptor) + " " + file);
        if (descriptor >= 0) {
            EXPECT_FALSE(fs::exists(descriptors / std::to_string(descriptor)));
        }
        if (file.empty()) continue;
        if (file == profileLock.string()) {
            EXPECT_EQ(testing::readText(profileLock), "a later copy's");
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
    EXPECT_EQ(testing::listenersAndLocksOf(holder), std::set<std::string>{});
    const int locked = ::open((folder / "locked").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0) << "the lock is free";
    ::close(locked);
}

}  // namespace
}  // namespace wharfside::platform
