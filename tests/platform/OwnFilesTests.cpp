#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/SpecialFiles.h"
#include "TestSupport.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/HelperPrograms.h"
#include "platform/Log.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

std::string entry(const std::string& name) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\n";
}

// The applications folder as a hostile or careless one may be: a pipe named as an entry, an entry
// far larger than any (600 MiB, sparse). Neither holds the reading nor swells the program, the
// others are listed, and a later entry is seen through the folder's watch.
TEST(DesktopEntriesCatalogue, IsReadAwayFromTheMainThreadPastPipesAndHugeFilesAndFollowsItsFolder) {
    TempFolder temp;
    const fs::path folder = temp / "applications";
    fs::create_directories(folder);
    writeText(folder / "org.example.Notes.desktop", entry("Notes"));
    const wharfside::testing::UnwrittenPipe pipe(folder / "org.example.Pipe.desktop");
    ASSERT_TRUE(pipe.made());
    {
        std::ofstream huge((folder / "org.example.Huge.desktop").string());
        huge << entry("Huge");
    }
    fs::resize_file(folder / "org.example.Huge.desktop", std::uintmax_t{600} << 20);

    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    DesktopEntriesCatalogue catalogue([folder] { return DesktopEntries({folder}, {}); }, {folder});
    EXPECT_LT(clock.elapsed(), DesktopEntriesCatalogue::kFirstReadingWaitMilliseconds + 200);
    ASSERT_TRUE(waitUntil([&] { return catalogue.isRead(); }, 2000));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20 * 1024) << "kilobytes";
    ASSERT_EQ(catalogue.entries()->entries().size(), 1u);
    EXPECT_EQ(catalogue.entries()->entries().front().name(), "Notes");

    int changed = 0;
    QObject::connect(&catalogue, &DesktopEntriesCatalogue::changed, [&] { ++changed; });
    writeText(folder / "org.example.Paint.desktop", entry("Paint"));
    ASSERT_TRUE(waitUntil([&] { return catalogue.entries()->find("org.example.Paint").has_value(); }, 5000));
    EXPECT_GE(changed, 1);
}

// A helper that never ends and talks on both streams: its lines reach the log as notices, and it is
// stopped at its deadline, leaving no process behind.
TEST(HelperPrograms, AHelperThatNeverEndsIsStoppedAtItsDeadlineAndSpeaksOnlyToTheLog) {
    TempFolder temp;
    const fs::path pidFile = temp / "pid";
    LogCapture log;
    runHelperProgram("/bin/sh",
                     {"-c", "echo $$ > '" + pidFile.string() +
                                "'; echo 'Could not parse file x.desktop'; echo 'to the error stream' >&2; "
                                "exec sleep 60"},
                     "HelperTest", 500);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }, 5000));
    const pid_t pid = std::stoi(wharfside::testing::readText(pidFile));
    ASSERT_TRUE(
        waitUntil([&] { return log.contains("sh: Could not parse file x.desktop", "HelperTest"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return log.contains("sh: to the error stream", "HelperTest"); }, 5000));
    for (const auto& record : log.records()) {
        if (record.category == "HelperTest") {
            EXPECT_EQ(record.level, LogLevel::notice) << record.message;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return ::kill(pid, 0) != 0; }, 5000)) << "the helper still runs";
    EXPECT_TRUE(waitUntil([&] { return log.mentions("did not end within", "HelperTest"); }, 2000));
}

// A log folder that cannot be made (a file stands in its place): no file log, said once, and the
// program goes on.
TEST(Log, AFolderThatCannotBeWrittenLeavesNoFileLogAndSaysSoOnce) {
    TempFolder temp;
    writeText(temp / "state", "a file, not a folder");
    LogCapture log;
    EXPECT_FALSE(Log::startFileLogging(temp / "state" / "Wharfside"));
    std::size_t said = 0;
    for (const auto& record : log.records())
        if (record.message.starts_with("No log file: ")) {
            ++said;
            EXPECT_EQ(record.level, LogLevel::error);
        }
    EXPECT_EQ(said, 1u);
    Log("com.wharfSide", "AfterIt").error("still logged");
    EXPECT_TRUE(log.contains("still logged", "AfterIt"));
}

}  // namespace
}  // namespace wharfside::platform
