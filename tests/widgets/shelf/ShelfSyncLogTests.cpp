/*
 * Checks the shelf's sync log from the outside: what one entry looks like in the file, in the
 * captured log and on standard output, how old lines are pruned, when the file is rotated, and
 * what an entry may say about files and errors. The file tests build a ShelfFolders of their own,
 * whose log takes its time stamps from a clock that the test holds still, so expected lines can be
 * spelled out in full. An entry may reach the file after log() has returned, so waitForWrites()
 * has to come between logging and reading the file. The static helpers nameDescriptor, describe
 * and keeps are called directly, without a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "../../support/Locales.h"
#include "ShelfTestSupport.h"
#include "services/kit/BrindleError.h"

namespace wharfside::testing {
namespace {

TEST(ShelfSyncLog, TheFirstEntryMakesAOneLineFileAndGoesToTheLogAndTheConsole) {
    ShelfFolders folders;
    folders.clock.set(Date::fromUnixSeconds(1740820502.417));  // 2025-03-01T09:15:02.417Z
    platform::LogCapture capture;
    ::testing::internal::CaptureStdout();
    // ShelfFolders creates only support and drops, so the state folder does not exist yet and the
    // first entry depends on the log making it.
    folders.log.log("metadata.save.success", "items=2");
    folders.log.log("drop.finish", "");
    // Taken before waitForWrites(), so the console line has to come from the log call itself and
    // not from the later write to the file.
    const std::string console = ::testing::internal::GetCapturedStdout();
    ShelfCloudSyncLog::waitForWrites();

    const std::string first = "2025-03-01T09:15:02.417Z metadata.save.success items=2";
    // An entry without details keeps the space after its event name. ShelfFolders::count relies on
    // that, as it looks for the event followed by a space.
    EXPECT_EQ(ShelfFolders::read(folders.log.logFile()), first + "\n2025-03-01T09:15:02.417Z drop.finish \n");
    EXPECT_FALSE(fs::exists(folders.log.rotatedLogFile()));
    EXPECT_TRUE(capture.contains(first, ShelfCloudSyncLog::kCategory));
    EXPECT_NE(console.find("[WHARFSIDE_SHELF_CLOUD_SYNC] " + first + "\n"), std::string::npos) << console;
}

TEST(ShelfSyncLog, AnAppendDropsWhatIsOlderThanTwoDaysAndKeepsWhatIsExactlyTwoDaysOld) {
    ShelfFolders folders;
    const Date now = folders.clock.now();
    const auto line = [](Date at, const std::string& event) {
        return ShelfCloudSyncLog::timeStamp(at) + " " + event;
    };
    fs::create_directories(folders.state);
    // The limit is 2 x 86400 = 172800 seconds. With the clock at 10:15:30 on 1 March, the line of
    // 10:15:30 on 27 February stays and the one a second earlier goes. A line without a stamp has
    // no age to judge by and stays.
    folders.write(folders.log.logFile(), line(now.addingSeconds(-172801), "old") + "\n" +
                                             line(now.addingSeconds(-172800), "kept") + "\nno stamp here\n");
    // Its one entry is past the limit too, so the append has to prune the rotated file as well as
    // the current one.
    folders.write(folders.log.rotatedLogFile(), line(now.addingSeconds(-200000), "older") + "\n");

    folders.log.log("new", "a=1");
    ShelfCloudSyncLog::waitForWrites();
    EXPECT_EQ(ShelfFolders::read(folders.log.logFile()),
              line(now.addingSeconds(-172800), "kept") + "\nno stamp here\n" + line(now, "new a=1") + "\n");
    // A file left without entries goes.
    EXPECT_FALSE(fs::exists(folders.log.rotatedLogFile()));
    // Readers put lines without a stamp first, then by time.
    EXPECT_EQ(folders.log.pruneAndRead(now.addingSeconds(-172800)),
              (std::vector<std::string>{"no stamp here", line(now.addingSeconds(-172800), "kept"),
                                        line(now, "new a=1")}));
}

// The fractions of a second are read as the stamps spell them, whatever the session's locale: in a
// German one ("0,5") lines of one second still order by time and prune at the exact moment.
TEST(ShelfSyncLog, LinesOfOneSecondOrderByTheirFractionsInACommaLocale) {
    const char* comma = commaDecimalLocale();
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma (de_DE, fr_FR) on this machine";
    // Pinned before the folders are made, so the log is built, used and destroyed under the comma
    // locale.
    const PinnedLocale pinned(comma);
    ShelfFolders folders;
    fs::create_directories(folders.state);
    // The first two lines stand in the wrong order and differ only after the decimal point. The
    // third has the largest fraction but belongs to the second before, so it has to come first.
    folders.write(folders.log.logFile(),
                  "2025-03-01T10:15:30.900Z late\n2025-03-01T10:15:30.100Z early\n"
                  "2025-03-01T10:15:29.950Z before\n");
    EXPECT_EQ(folders.log.pruneAndRead(*Date::parseIso8601("2025-03-01T10:15:00Z")),
              (std::vector<std::string>{"2025-03-01T10:15:29.950Z before", "2025-03-01T10:15:30.100Z early",
                                        "2025-03-01T10:15:30.900Z late"}));
    const Date half = Date::parseIso8601("2025-03-01T10:15:30Z")->addingSeconds(0.5);
    // The limit lies between the two fractions, at 30.5 seconds. Stamps read only up to the point
    // would both count as 30.0, and the .900 line would be dropped as well.
    EXPECT_FALSE(ShelfCloudSyncLog::keeps("2025-03-01T10:15:30.100Z early", half));
    EXPECT_TRUE(ShelfCloudSyncLog::keeps("2025-03-01T10:15:30.900Z late", half));
}

TEST(ShelfSyncLog, AnEntryAfterATornLastLineStartsALineOfItsOwn) {
    ShelfFolders folders;
    const Date now = folders.clock.now();
    fs::create_directories(folders.state);
    // A crash in the middle of a write leaves the last line without its end.
    const std::string torn = ShelfCloudSyncLog::timeStamp(now) + " upload.start itemID=";
    folders.write(folders.log.logFile(), ShelfCloudSyncLog::timeStamp(now) + " whole a=1\n" + torn);
    folders.log.log("next", "b=2");
    // The second entry shows that the missing line end is supplied once: it follows a complete
    // line and gets no empty line before it.
    folders.log.log("after", "c=3");
    ShelfCloudSyncLog::waitForWrites();
    EXPECT_EQ(ShelfFolders::read(folders.log.logFile()),
              ShelfCloudSyncLog::timeStamp(now) + " whole a=1\n" + torn + "\n" +
                  ShelfCloudSyncLog::timeStamp(now) + " next b=2\n" + ShelfCloudSyncLog::timeStamp(now) +
                  " after c=3\n");
}

TEST(ShelfSyncLog, AFileOfTwoMillionBytesIsRotatedOverTheOlderCopyAndTheEntryStartsANewOne) {
    ShelfFolders folders;
    const std::string stamp = ShelfCloudSyncLog::timeStamp(folders.clock.now());
    std::string full;
    // Stops at the first whole line that reaches the limit, so the file is at or just over the
    // rotation size and ends in a line break.
    while (full.size() < ShelfCloudSyncLog::kRotationBytes)
        full += stamp + " filler " + std::string(80, 'x') + "\n";
    fs::create_directories(folders.state);
    folders.write(folders.log.logFile(), full);
    folders.write(folders.log.rotatedLogFile(), stamp + " rotated before\n");

    folders.log.log("after", "n=1");
    ShelfCloudSyncLog::waitForWrites();
    // The earlier "rotated before" line is gone: rotation replaces the older copy and does not
    // append to it.
    EXPECT_EQ(ShelfFolders::read(folders.log.rotatedLogFile()), full);
    EXPECT_EQ(ShelfFolders::read(folders.log.logFile()), stamp + " after n=1\n");

    // Just under the size, the file grows.
    folders.write(folders.log.logFile(), full.substr(full.size() - 1000));
    // The 1000 bytes begin part way into a filler line, so the file opens with a piece that has no
    // whole stamp. It has to survive the append like the complete lines after it.
    folders.log.log("more", "n=2");
    ShelfCloudSyncLog::waitForWrites();
    EXPECT_EQ(ShelfFolders::read(folders.log.logFile()),
              full.substr(full.size() - 1000) + stamp + " more n=2\n");
}

TEST(ShelfSyncLog, EntriesCarryNoFileNamesPathsOrAddressSecrets) {
    // The extension is what follows the last dot, in lower case. A dot at the very start or the
    // very end gives none, so ".profile" and "notes." count as "none". Only the first case spells
    // out its hash, which pins it from run to run.
    for (const auto& [name, descriptor] : std::vector<std::pair<std::string, std::string>>{
             {"Report.PDF", "nameHash=2988558df648 ext=pdf"},
             {"README", "ext=none"},
             {"archive.tar.gz", "ext=gz"},
             {".profile", "ext=none"},
             {"notes.", "ext=none"},
         }) {
        const std::string text = ShelfCloudSyncLog::nameDescriptor(name);
        EXPECT_TRUE(text.ends_with(descriptor)) << name << ": " << text;
        EXPECT_EQ(text.find(name), std::string::npos) << text;
        EXPECT_EQ(ShelfCloudSyncLog::nameHash(name).size(), 12u);
    }

    EXPECT_EQ(ShelfCloudSyncLog::describe(kit::BrindleError(kit::BrindleError::Kind::storageQuotaExceeded)),
              "brindleError=BrindleError.storageQuotaExceeded description=\"" +
                  kit::BrindleError(kit::BrindleError::Kind::storageQuotaExceeded).errorDescription() + "\"");
    // The standard library puts the paths given to a filesystem_error into its what() text, so the
    // description has to be built from the error code instead.
    const std::string file = ShelfCloudSyncLog::describe(fs::filesystem_error(
        "copy", "/home/u/Secret Plans.pdf", std::make_error_code(std::errc::file_exists)));
    EXPECT_EQ(file.find("Secret"), std::string::npos) << file;
    EXPECT_TRUE(file.starts_with("domain=generic code=" + std::to_string(EEXIST) + " description=\"" +
                                 systemText(EEXIST) + "\""))
        << file;

    // Sign-in data before the host and everything from the question mark on must go, while host,
    // path and the " - 403" after the address stay readable.
    const std::string network = ShelfCloudSyncLog::describe(kit::BrindleError::network(
        "Error transferring https://u:pw@store.example/b/k?X-Amz-Signature=abc123&X-Amz-Credential=id - "
        "403"));
    EXPECT_NE(network.find("https://store.example/b/k - 403"), std::string::npos) << network;
    for (const char* secret : {"abc123", "pw@", "X-Amz"})
        EXPECT_EQ(network.find(secret), std::string::npos) << network;
    // An exception of no special kind is described by its type's name, code 0 and its text.
    const std::string other = ShelfCloudSyncLog::describe(std::runtime_error("bad"));
    EXPECT_EQ(other, "domain=runtime_error code=0 description=\"bad\" reflected=Error(\"bad\")");
}

}  // namespace
}  // namespace wharfside::testing
