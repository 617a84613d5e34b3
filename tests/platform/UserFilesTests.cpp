#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../support/SpecialFiles.h"
#include "../support/Spin.h"
#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/DiskQuestions.h"
#include "platform/FileReaders.h"
#include "platform/PartialFile.h"
#include "platform/PathQuestions.h"
#include "platform/ReadableFile.h"
#include "platform/Volumes.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;
using wharfside::testing::LoopTurns;
using wharfside::testing::readText;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(ReadableFile, OpensRegularFilesOnlyAndRefusesEveryOtherKindUnreadAndAtOnce) {
    TempFolder temp;
    writeText(temp / "photo.png", "picture bytes");
    fs::create_symlink(temp / "photo.png", temp / "link.png");
    const wharfside::testing::UnwrittenPipe pipe(temp / "x.png");
    ASSERT_TRUE(pipe.made());
    const wharfside::testing::SocketFile socket("wharfside-readable");
    fs::create_directory(temp / "folder.png");

    struct Case {
        const char* what;
        fs::path path;
        std::optional<std::string> content;
        std::string refusal;
    } cases[] = {
        {"a file", temp / "photo.png", "picture bytes", ""},
        {"a link to a file, the user's own", temp / "link.png", "picture bytes", ""},
        {"a pipe nobody writes to", pipe.path(), std::nullopt, "Cannot read x.png: it is a named pipe."},
        {"a device", "/dev/zero", std::nullopt, "Cannot read zero: it is a device."},
        {"a folder", temp / "folder.png", std::nullopt, "Cannot read folder.png: it is a folder."},
        {"a socket", socket.path(), std::nullopt,
         "Cannot read " + socket.path().filename().string() + ": it is a socket."},
    };
    for (const auto& c : cases) {
        if (c.path == socket.path() && !socket.bound()) continue;
        QElapsedTimer timer;
        timer.start();
        try {
            ReadableFile file(c.path);
            EXPECT_EQ(file.readAll(1 << 20), c.content) << c.what;
        } catch (const UnreadableFileError& error) {
            EXPECT_FALSE(c.content) << c.what << ": " << error.what();
            EXPECT_EQ(error.reason(), UnreadableFileError::Reason::notAFile) << c.what;
            EXPECT_EQ(error.what(), c.refusal) << c.what;
        }
        EXPECT_LT(timer.elapsed(), 500) << c.what << " was waited on";
    }

    // A limit keeps a file from being read whole; a missing file says the system's reason.
    try {
        (void)ReadableFile(temp / "photo.png").readAll(4);
        ADD_FAILURE() << "read past its limit";
    } catch (const UnreadableFileError& error) {
        EXPECT_EQ(error.reason(), UnreadableFileError::Reason::tooLarge);
    }
    try {
        (void)ReadableFile(temp / "gone.png");
        ADD_FAILURE() << "opened a missing file";
    } catch (const UnreadableFileError& error) {
        EXPECT_EQ(error.error(), ENOENT);
    }
}

// A file far larger than its reader allows (1 GiB, sparse) is refused by its size before a byte of
// it is read: at once, and without the memory it would take.
TEST(ReadableFile, AFileFarLargerThanItsReaderAllowsIsRefusedUnread) {
    TempFolder temp;
    const fs::path big = temp / "dockState.json";
    { std::ofstream(big.string()); }
    fs::resize_file(big, std::uintmax_t{1} << 30);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    try {
        (void)readFileWithin(big, 64 << 20);
        ADD_FAILURE() << "read a 1 GiB file";
    } catch (const UnreadableFileError& error) {
        EXPECT_EQ(error.reason(), UnreadableFileError::Reason::tooLarge);
        EXPECT_STREQ(error.what(), "Cannot read dockState.json: it is too large.");
    }
    EXPECT_EQ(readWholeFile(big), std::nullopt) << "the bound of a reader that names none holds too";
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20 * 1024) << "kilobytes";
}

TEST(FileReaders, AReadingPastItsDeadlineIsToldOverdueAndItsResultStillArrives) {
    std::atomic<bool> letGo = false;
    std::vector<std::string> events;
    QObject context;
    readAwayFromMainThread<int>(
        &context, "/proc/self/reading",
        [&letGo] {
            while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 7;
        },
        [&](int value) { events.push_back("done " + std::to_string(value)); }, 50,
        [&] {
            events.push_back("overdue");
            letGo = true;
        });
    // The main thread goes on meanwhile.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(waitFor([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events, (std::vector<std::string>{"overdue", "done 7"}));

    // A reading that ends first is never overdue; one whose context went calls nothing.
    events.clear();
    readAwayFromMainThread<int>(
        &context, "/proc/self/reading", [] { return 1; }, [&](int) { events.push_back("done"); }, 200,
        [&] { events.push_back("overdue"); });
    auto gone = std::make_unique<QObject>();
    readAwayFromMainThread<int>(
        gone.get(), "/proc/self/reading", [] { return 2; }, [&](int) { events.push_back("gone done"); }, 10,
        [&] { events.push_back("gone overdue"); });
    gone.reset();
    waitFor([] { return false; }, 400);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
}

// A program whose application object goes while a reading is under way, its loop never run (as a
// test program's): the object's end waits for the reading, which would otherwise read on while the
// exit destroys what it uses. Exits with 0 when the reading had ended by then.
[[noreturn]] void endTheApplicationWhileReading() {
    static std::atomic<bool> ended = false;
    fileReaders("/proc/self/reading").start([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = true;
    });
    delete QCoreApplication::instance();
    std::_Exit(ended ? 0 : 1);
}

TEST(FileReaders, AReadingUnderWayWhenTheApplicationObjectGoesEndsFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endTheApplicationWhileReading(), ::testing::ExitedWithCode(0), "");
}

// Paths that never answer (a hung network folder) hold their own question threads, never the main
// thread: a click that asked is told at its deadline, and the late answer of a path given up on acts
// on nothing.
TEST(PathQuestions, APathThatNeverAnswersIsToldOverdueAndItsLateAnswerIsDropped) {
    std::atomic<bool> letGo = false;
    std::vector<std::string> events;
    QObject context;
    // Questions about a volume of their own, which no other test of the program asks about.
    const std::string held = "/proc/self/held";
    for (int i = 0; i < kDiskQuestionThreadsPerVolume; ++i)
        askAboutPath<int>(
            PathQuestions::disk(), &context, {held + std::to_string(i)},
            [&letGo, i] {
                while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return i;
            },
            [&](int) { events.push_back("late answer"); }, [&] { events.push_back("overdue"); }, 100);
    const LoopTurns turns(10);
    ASSERT_TRUE(waitFor([&] { return events.size() == std::size_t(kDiskQuestionThreadsPerVolume); }, 5000));
    EXPECT_EQ(events, std::vector<std::string>(kDiskQuestionThreadsPerVolume, "overdue"));
    EXPECT_TRUE(turns.turnedAllAlong()) << "the main loop turned all along";

    letGo = true;
    bool answered = false;
    askAboutPath<int>(
        PathQuestions::disk(), &context, {held}, [] { return 1; }, [&](int) { answered = true; }, [] {},
        5000);
    ASSERT_TRUE(waitFor([&] { return answered; }, 5000)) << "the threads serve the next question";
    waitFor([] { return false; }, 100);
    EXPECT_EQ(events, std::vector<std::string>(kDiskQuestionThreadsPerVolume, "overdue"))
        << "no late answer acted";

    // Without a deadline (a move across file systems) a slow answer is still taken.
    bool moved = false;
    askAboutPath<bool>(
        PathQuestions::disk(), &context, {held},
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return true;
        },
        [&moved](bool) { moved = true; }, {}, 0);
    EXPECT_TRUE(waitFor([&] { return moved; }, 5000)) << "an answer asked without a deadline arrives";
}

// A volume that stopped answering holds a few threads of its own and nothing else: however many
// questions wait on it, another volume's are answered at once, and clicks that ask the same question
// while it is out join it rather than take another thread.
TEST(PathQuestions, AVolumeThatStopsAnsweringHoldsItsOwnFewThreadsAndNoOtherVolumesQuestions) {
    TempFolder temp;
    const std::string stalled = "/proc/self/stalled";
    ASSERT_NE(volumeOf(temp.path().string()), volumeOf(stalled)) << temp.path();
    std::atomic<bool> letGo = false;
    std::atomic<int> looks = 0;
    const auto hang = [&] {
        ++looks;
        while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    };
    QObject context;
    int late = 0;
    for (int i = 0; i < 10; ++i)
        askAboutPath<bool>(
            PathQuestions::disk(), &context, {stalled + "/" + std::to_string(i)}, hang, [&](bool) { ++late; },
            [] {}, 60000);
    ASSERT_TRUE(waitFor([&] { return looks == kDiskQuestionThreadsPerVolume; }, 5000));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(looks, kDiskQuestionThreadsPerVolume) << "the stalled volume holds no more threads";
    EXPECT_EQ(diskQuestionsOn(stalled).threads, kDiskQuestionThreadsPerVolume);
    EXPECT_EQ(diskQuestionsOn(stalled).waiting, 10 - kDiskQuestionThreadsPerVolume);

    // Another volume's question is answered at once, several times over.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        bool there = false;
        askAboutPath<bool>(
            PathQuestions::disk(), &context, {temp.path().string()},
            [path = temp.path()] { return fs::is_directory(path); }, [&](bool found) { there = found; },
            [] {}, 5000);
        ASSERT_TRUE(waitFor([&] { return there; }, 5000));
        EXPECT_LT(clock.elapsed(), 1000) << "a local folder waited behind the stalled volume";
    }

    // Three clicks on one item of the stalled volume ask once; all three hear the one answer.
    int heard = 0;
    for (int i = 0; i < 3; ++i)
        askAboutPath<bool>(
            PathQuestions::disk(), &context, joining("open", stalled + "/item"), hang, [&](bool) { ++heard; },
            [] {}, 60000);
    EXPECT_EQ(diskQuestionsOn(stalled).waiting, 11 - kDiskQuestionThreadsPerVolume);

    letGo = true;
    EXPECT_TRUE(waitFor([&] { return late == 10 && heard == 3; }, 5000)) << late << " " << heard;
    EXPECT_EQ(looks, 11);
}

TEST(PartialFile, TakesItsTargetsPlaceWholeOrLeavesNothing) {
    TempFolder temp;
    writeText(temp / "icon.png", "old");
    {
        PartialFile file(temp.path());
        EXPECT_EQ(file.path().parent_path(), temp.path());
        struct stat info {};
        ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_TRUE(file.append("new ", 4));
        ASSERT_TRUE(file.append("bytes", 5));
        EXPECT_EQ(file.size(), 9);
        EXPECT_EQ(readText(temp / "icon.png"), "old") << "nothing shows before it is whole";
        file.commit(temp / "icon.png");
    }
    EXPECT_EQ(readText(temp / "icon.png"), "new bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

    // Dropped without a commit, moved from one owner to the next: gone with the last.
    fs::path left;
    {
        PartialFile first(temp.path());
        first.append("part", 4);
        PartialFile second(std::move(first));
        left = second.path();
        EXPECT_TRUE(fs::exists(left));
    }
    EXPECT_FALSE(fs::exists(left));
    EXPECT_THROW(PartialFile(temp / "no such folder"), std::system_error);
}

}  // namespace
}  // namespace wharfside::platform
