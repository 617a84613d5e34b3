/*
 * Exercises the schedule cache on real files in temporary folders. A save writes one JSON object
 * with a version, the fetch time and the payload as Base64, and keeps the file before it as the
 * backup. A load gives back all three parts or nothing, and logs one line for a file it refuses.
 * Load failures therefore reach the caller as an empty value, while a save that cannot write
 * throws.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <nlohmann/json.hpp>

#include "WorldCupTestSupport.h"
#include "platform/Log.h"
#include "widgets/worldcup/WCScheduleCache.h"

namespace wharfside {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::utc;
using testing::writeText;

// The payload as a reader of the file alone gets it (as `jq -r .payload | base64 -d` would).
std::string payloadOfCacheFile(const std::string& text) {
    const auto json = nlohmann::json::parse(text);
    return QByteArray::fromBase64(QByteArray::fromStdString(json.at("payload").get<std::string>()),
                                  QByteArray::AbortOnBase64DecodingErrors)
        .toStdString();
}

TEST(WCScheduleCache, EachSaveKeepsTheFileBeforeItAsTheBackup) {
    TempFolder folder;
    const WCScheduleCache cache(folder / "support" / "Wharfside");
    // The constructor alone makes the folder, parents included, before the first save.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "support" / "Wharfside"));
    EXPECT_EQ(cache.load(), std::nullopt);

    // Bytes that are no text and a Base64 form with slashes in it survive the round trip.
    const std::string first = testing::worldCupScheduleFixture() + std::string("\xff\xfe\x00?>", 5);
    const std::string second = R"({"matches": []})";
    const std::string third = "{\"name\": \"\\u00e9t\\u00e9\", \"matches\": []}";
    platform::LogCapture log;
    // The extra 0.75 seconds must be lost: the file stores whole seconds, and load refuses a time
    // with a fraction.
    cache.save(first, utc("2026-06-01T08:00:00Z").addingSeconds(0.75));
    EXPECT_FALSE(std::filesystem::exists(cache.backupURL()));
    const std::string firstFile = readText(cache.fileURL());
    EXPECT_EQ(firstFile.find('\n'), std::string::npos);
    EXPECT_EQ(payloadOfCacheFile(firstFile), first);
    const auto json = nlohmann::json::parse(firstFile);
    EXPECT_EQ(json.at("version"), 1);
    EXPECT_EQ(json.at("lastFetched"), "2026-06-01T08:00:00Z");
    // The logged size counts the raw payload bytes, not the longer Base64 form.
    EXPECT_TRUE(log.contains("Saved schedule (" + std::to_string(first.size()) + " bytes payload)",
                             "WCScheduleCache"));

    cache.save(second, utc("2026-06-01T10:00:00Z"));
    EXPECT_EQ(readText(cache.backupURL()), firstFile);
    const std::string secondFile = readText(cache.fileURL());
    EXPECT_EQ(payloadOfCacheFile(secondFile), second);
    cache.save(third, utc("2026-06-01T12:00:00Z"));
    // One generation is kept: the backup now holds the second file, and the first is gone.
    EXPECT_EQ(readText(cache.backupURL()), secondFile);
    EXPECT_EQ(cache.load(), (WCScheduleCacheData{1, utc("2026-06-01T12:00:00Z"), third}));
}

TEST(WCScheduleCache, AFileItCannotTrustLoadsNothingAndStays) {
    TempFolder folder;
    const WCScheduleCache cache(folder.path());
    const WCScheduleCache probe(folder / "probe");
    // A second cache writes a file in the current format, which supplies a well-formed text to cut
    // short and to plant as the backup.
    probe.save("{}", utc("2026-06-01T08:00:00Z"));
    const std::string good = readText(probe.fileURL());

    struct Case {
        const char* name;
        std::string text;
        const char* line;  // the log line, or its start for a failed load
    };
    // The payload e30= is Base64 for {}, so the cases that use it fail for their one named fault.
    // The same text without its padding is itself the fault.
    const Case cases[] = {
        {"another version", R"({"version":2,"lastFetched":"2026-06-01T08:00:00Z","payload":"e30="})",
         "Version mismatch, discarding"},
        {"cut short", good.substr(0, good.size() / 2), "Load failed: "},
        {"no payload", R"({"version":1,"lastFetched":"2026-06-01T08:00:00Z"})", "Load failed: "},
        {"a fraction of a second", R"({"version":1,"lastFetched":"2026-06-01T08:00:00.5Z","payload":"e30="})",
         "Load failed: "},
        {"payload not Base64", R"({"version":1,"lastFetched":"2026-06-01T08:00:00Z","payload":"e30"})",
         "Load failed: "},
        {"version as text", R"({"version":"1","lastFetched":"2026-06-01T08:00:00Z","payload":"e30="})",
         "Load failed: "},
        {"not JSON", "worldcup", "Load failed: "},
    };
    // The backup is never read, however good it is.
    writeText(cache.backupURL(), good);
    for (const auto& c : cases) {
        writeText(cache.fileURL(), c.text);
        // A new capture for each case lets the count below cover just this one load.
        platform::LogCapture log;
        EXPECT_EQ(cache.load(), std::nullopt) << c.name;
        const auto lines = log.messages("WCScheduleCache");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_TRUE(lines[0].starts_with(c.line)) << c.name << ": " << lines[0];
        // The refused file must be unchanged, as load neither deletes it nor puts the backup in
        // its place.
        EXPECT_EQ(readText(cache.fileURL()), c.text) << c.name;
    }
    // The next save replaces what could not be read.
    cache.save("{}", utc("2026-06-02T08:00:00Z"));
    EXPECT_EQ(cache.load(), (WCScheduleCacheData{1, utc("2026-06-02T08:00:00Z"), "{}"}));

    // A file that cannot be read as one (a folder in its place) is logged too.
    const WCScheduleCache blocked(folder / "blocked");
    // A directory under the file's own name makes the reading itself fail, before there is content
    // to judge.
    std::filesystem::create_directories(blocked.fileURL());
    platform::LogCapture log;
    EXPECT_EQ(blocked.load(), std::nullopt);
    ASSERT_EQ(log.messages("WCScheduleCache").size(), 1u);
    EXPECT_TRUE(log.messages("WCScheduleCache")[0].starts_with("Load failed: "));
}

TEST(WCScheduleCache, ASaveWhereNoFolderCanBeMadeFails) {
    TempFolder folder;
    writeText(folder / "plain-file", "x");
    // The parent is a regular file, so no folder can be made below it. The constructor tolerates
    // that, and the failure comes out at save.
    const WCScheduleCache nowhere(folder / "plain-file" / "Wharfside");
    EXPECT_THROW(nowhere.save("{}", utc("2026-06-01T08:00:00Z")), std::system_error);
    EXPECT_EQ(nowhere.load(), std::nullopt);
}

}  // namespace
}  // namespace wharfside
