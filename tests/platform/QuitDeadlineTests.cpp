#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <memory>
#include <vector>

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

}  // namespace
}  // namespace wharfside::platform
