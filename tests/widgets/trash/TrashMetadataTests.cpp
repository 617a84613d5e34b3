/*
 * Exercises the JSON document that lists the trashed items: its exact text, what is accepted when
 * it is read, what becomes of a file that cannot be used, and how changes from several threads add
 * up. The tests mostly go through update, which loads the document, lets the caller's function
 * change it and saves it with fresh totals and date; the file is then read back raw or through
 * loadMetadata. The records are made up, so no item is really trashed. The clock moves only when a
 * test advances it, which keeps the dates predictable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "TrashTestSupport.h"
#include "platform/DecodeError.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Each call makes a new id and builds the stored name from it, so records with the same file name
// still differ. The original path need not exist, and the file type stays unset.
TrashedFileMetadata sampleRecord(const std::string& name, std::int64_t size, Date date) {
    TrashedFileMetadata record;
    record.id = Uuid::generate();
    record.fileName = name;
    record.trashedFileName = TrashFileManager::storedName(name, record.id);
    record.originalPath = "/home/user/Documents/" + name;
    record.trashedDate = date;
    record.fileSize = size;
    return record;
}

// Finds files whose name begins with the prefix: rfind with position 0 can match only at the
// start. What follows the prefix is left open.
std::vector<fs::path> asideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("trashMetadata.json.unreadable-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST(TrashMetadata, ARecordIsWrittenSortedWithEscapedSlashesWholeSecondsAndReadsBackTruncated) {
    TrashFolders f;
    const TrashMetadataService service(f.support, f.clock);
    TrashedFileMetadata record = sampleRecord("notes.txt", 42, f.clock.now());
    const std::string id = record.id.toString();
    // The function only adds the record; the totals and the date expected below are filled in by
    // the service.
    service.update([&](TrashMetadata& document) { document.files.push_back(record); });

    const std::string text = TrashFolders::read(service.fileURL());
    // The whole text is compared, so key order, spacing, escaped slashes and the missing line end
    // are all part of the format. A file type that is not set leaves no key at all.
    const std::string expected =
        "{\n"
        "  \"files\" : [\n"
        "    {\n"
        "      \"fileName\" : \"notes.txt\",\n"
        "      \"fileSize\" : 42,\n"
        "      \"id\" : \"" +
        id +
        "\",\n"
        "      \"originalPath\" : \"\\/home\\/user\\/Documents\\/notes.txt\",\n"
        "      \"trashedDate\" : \"2024-05-01T10:00:00Z\",\n"
        "      \"trashedFileName\" : \"notes_" +
        id +
        ".txt\"\n"
        "    }\n"
        "  ],\n"
        "  \"metadata\" : {\n"
        "    \"lastUpdated\" : \"2024-05-01T10:00:00Z\",\n"
        "    \"totalFiles\" : 1,\n"
        "    \"totalSize\" : 42,\n"
        "    \"version\" : 1\n"
        "  }\n"
        "}";
    EXPECT_EQ(text, expected);
    // Ids are written in upper case; digits and dashes pass this check as well.
    for (char c : id) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << id;

    const auto loaded = service.loadMetadata();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->files.size(), 1u);
    EXPECT_NE(loaded->files[0], record) << "the milliseconds are not kept";
    // Dates are written in whole seconds and the fraction is cut off, not rounded. With the same
    // cut made here the records are equal, so nothing else was lost.
    record.trashedDate.secondsSinceReferenceDate = std::floor(record.trashedDate.secondsSinceReferenceDate);
    EXPECT_EQ(loaded->files[0], record);
    EXPECT_FALSE(loaded->files[0].fileType);
}

TEST(TrashMetadata, ReadingIsStrictAndAnotherVersionIsNoDocument) {
    // Valid although it differs from what the service writes: the id is in lower case and there is
    // an unknown key.
    const std::string good =
        R"({"fileName":"a.txt","fileSize":1,"id":"0b3f6d2e-8a1c-4e5f-9a7b-1c2d3e4f5a6b",)"
        R"("originalPath":"\/tmp\/a.txt","trashedDate":"2024-05-01T10:00:00Z",)"
        R"("trashedFileName":"a_0B3F6D2E-8A1C-4E5F-9A7B-1C2D3E4F5A6B.txt","surplus":true})";
    // The header claims 7 files while the list holds one, which lets the test see that the totals
    // are taken as they stand.
    auto document = [](const std::string& record, int version = 1) {
        return R"({"files":[)" + record + R"(],"metadata":{"lastUpdated":"2024-05-01T10:00:00Z",)" +
               R"("totalFiles":7,"totalSize":0,"version":)" + std::to_string(version) + "}}";
    };
    // Cuts from the key's opening quote through the next comma. This works only for a key that is
    // not the last and whose value holds no comma.
    auto without = [&](const std::string& key) {
        std::string record = good;
        const auto at = record.find("\"" + key + "\"");
        const auto end = record.find(',', at);
        return record.erase(at, end - at + 1);
    };
    // Changes the first place where the text occurs; the text must occur, or replace throws. In
    // the fileType case, the old key is replaced by a type and a key x, which takes over the value
    // true that followed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string record = good;
        return record.replace(record.find(from), from.size(), to);
    };
    // There are three ways out: a document, an empty result without an error for another version,
    // and a DecodeError for text that does not fit the format.
    enum class Outcome { loads, absent, fails };
    const struct {
        std::string name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"lower-case id, escaped slashes, unknown key", document(good), Outcome::loads},
        {"plain slashes", document(replaced("\\/tmp\\/a.txt", "/tmp/a.txt")), Outcome::loads},
        {"with fileType", document(replaced("\"surplus\"", "\"fileType\":\"text/plain\",\"x\"")),
         Outcome::loads},
        {"version 2", document(good, 2), Outcome::absent},
        {"no fileSize", document(without("fileSize")), Outcome::fails},
        {"no originalPath", document(without("originalPath")), Outcome::fails},
        {"fractional date", document(replaced("10:00:00Z", "10:00:00.500Z")), Outcome::fails},
        {"size as text", document(replaced("\"fileSize\":1", "\"fileSize\":\"1\"")), Outcome::fails},
        {"bad id", document(replaced("0b3f6d2e-", "0b3f6d2e")), Outcome::fails},
        {"not JSON", "{\"files\":[", Outcome::fails},
        {"no header", R"({"files":[]})", Outcome::fails},
    };
    for (const auto& one : cases) {
        TrashFolders f;
        const TrashMetadataService service(f.support, f.clock);
        // Written past the service, so that the text on disk is exactly the one in the table.
        platform::writeFileAtomically(service.fileURL(), one.text);
        switch (one.outcome) {
            case Outcome::loads: {
                const auto loaded = service.loadMetadata();
                ASSERT_TRUE(loaded) << one.name;
                ASSERT_EQ(loaded->files.size(), 1u) << one.name;
                EXPECT_EQ(loaded->files[0].originalPath, "/tmp/a.txt") << one.name;
                EXPECT_EQ(loaded->metadata.totalFiles, 7) << one.name << ": the totals are not checked";
                break;
            }
            case Outcome::absent:
                EXPECT_FALSE(service.loadMetadata()) << one.name;
                break;
            case Outcome::fails:
                EXPECT_THROW(service.loadMetadata(), DecodeError) << one.name;
                break;
        }
        // Checked after every outcome: a file that cannot be read is not moved or repaired by
        // loading, only by the next change.
        EXPECT_EQ(TrashFolders::read(service.fileURL()), one.text) << one.name << ": reading changes nothing";
    }
}

// Loading treats the two cases differently, one as absent and one as an error, but update handles
// both alike: the old file gets a new name and a document with just the new record takes its
// place.
TEST(TrashMetadata, AnUnusableFileIsMovedAsideBeforeTheNextRecordStartsANewDocument) {
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"another version", R"({"files":[],"metadata":{"lastUpdated":"2024-05-01T10:00:00Z",)"
                            R"("totalFiles":0,"totalSize":0,"version":2}})"},
        {"undecodable", "{\"files\": [ {\"fileName\": "},
    };
    for (const auto& one : cases) {
        TrashFolders f;
        const TrashMetadataService service(f.support, f.clock);
        platform::writeFileAtomically(service.fileURL(), one.text);
        const TrashedFileMetadata record = sampleRecord("a.txt", 5, f.clock.now());
        service.update([&](TrashMetadata& document) { document.files.push_back(record); });

        const auto loaded = service.loadMetadata();
        ASSERT_TRUE(loaded) << one.name;
        EXPECT_EQ(loaded->metadata.version, 1) << one.name;
        ASSERT_EQ(loaded->files.size(), 1u) << one.name;
        // Only the id is compared, because the date loses its fraction on the way through the
        // file.
        EXPECT_EQ(loaded->files[0].id, record.id) << one.name;
        const auto aside = asideFiles(f.support);
        // Exactly one file was set aside, so the old text is neither lost nor kept twice.
        ASSERT_EQ(aside.size(), 1u) << one.name;
        EXPECT_EQ(TrashFolders::read(aside[0]), one.text) << one.name << ": kept, not overwritten";
    }
}

// A pipe in the records file's place is never opened (a read would wait for a writer): loading and
// changing fail with what it is, and it is neither replaced nor moved aside.
TEST(TrashMetadata, ARecordsFileThatIsAPipeIsRefusedAsSuchAndLeftInPlace) {
    TrashFolders f;
    const TrashMetadataService service(f.support, f.clock);
    ASSERT_EQ(::mkfifo(service.fileURL().c_str(), 0600), 0);
    const std::string why = "Cannot read trashMetadata.json: it is a named pipe.";
    const auto refusal = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("<none>");
    };
    EXPECT_EQ(refusal([&] { service.loadMetadata(); }), why);
    EXPECT_EQ(refusal([&] { service.update([](TrashMetadata&) {}); }), why);
    // A save is refused too, though it needs nothing from the old content; otherwise it would put
    // a regular file in the pipe's place.
    EXPECT_EQ(refusal([&] { service.saveMetadata(TrashMetadata::empty(f.clock.now())); }), why);
    struct stat info {};
    // lstat describes the entry itself without opening it, so the check cannot hang on the pipe.
    ASSERT_EQ(::lstat(service.fileURL().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(asideFiles(f.support).empty());
}

// Two sizes at the top of the range would overflow when added, so the sum stops at the highest
// value. The negative size is skipped: were it subtracted, the total would be below that limit,
// and 7 with -5 would give 2 instead of 7.
TEST(TrashMetadata, StoredSizesAddUpWithoutWrappingAndANegativeOneCountsAsNone) {
    const Date now{788918400.0};
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    TrashMetadata document;
    document.files = {sampleRecord("a", most, now), sampleRecord("b", most, now), sampleRecord("c", -5, now)};
    document.restamp(now);
    EXPECT_EQ(document.metadata.totalSize, most);
    document.files = {sampleRecord("a", 7, now), sampleRecord("c", -5, now)};
    document.restamp(now);
    EXPECT_EQ(document.metadata.totalSize, 7);
}

TEST(TrashMetadata, TheCopyHoldsTheDocumentEachSaveReplacedAndClearingRemovesBoth) {
    TrashFolders f;
    const TrashMetadataService service(f.support, f.clock);
    EXPECT_NO_THROW(service.clearMetadata()) << "nothing to clear";
    std::vector<std::string> saved;
    // In the first round there is nothing to copy, and read answers "<missing>" for the backup.
    // After the second save the copy equals the first document, and after the third it equals the
    // second.
    for (int i = 0; i < 3; ++i) {
        // A minute passes before each save, so the documents also differ in their dates.
        f.clock.advance(60);
        service.update([&](TrashMetadata& document) {
            document.files.push_back(sampleRecord("f.txt", i, f.clock.now()));
        });
        saved.push_back(TrashFolders::read(service.fileURL()));
        EXPECT_EQ(TrashFolders::read(service.backupURL()), i == 0 ? "<missing>" : saved[i - 1]) << i;
    }
    const auto loaded = service.loadMetadata();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->metadata.totalFiles, 3);
    EXPECT_EQ(loaded->metadata.totalSize, 0 + 1 + 2);
    // The date is that of the last save, cut to whole seconds by the file format.
    EXPECT_EQ(loaded->metadata.lastUpdated, Date{std::floor(f.clock.now().secondsSinceReferenceDate)});

    service.clearMetadata();
    EXPECT_FALSE(fs::exists(service.fileURL()));
    EXPECT_FALSE(fs::exists(service.backupURL()));
    // After clearing, loading gives no document and no error, as it does for a trash that never
    // had one.
    EXPECT_FALSE(service.loadMetadata());
}

// An update reads the file, changes the document and writes it back. If two threads did this at
// once, both could start from the same document and one record would be lost, so the whole round
// has to be done by one thread at a time.
TEST(TrashMetadata, WritersOnManyThreadsKeepEveryRecord) {
    TrashFolders f;
    const TrashMetadataService service(f.support, f.clock);
    constexpr int threads = 6, each = 15;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < each; ++i)
                service.update([&](TrashMetadata& document) {
                    // The clock is only read by the threads and never advanced here.
                    document.files.push_back(sampleRecord("w.txt", 1, f.clock.now()));
                });
        });
    for (auto& writer : writers) writer.join();
    const auto loaded = service.loadMetadata();
    ASSERT_TRUE(loaded);
    // Six threads with 15 records each make 90. Each record has size 1, so the total size must be
    // 90 as well, which shows that the totals kept pace with the list.
    EXPECT_EQ(loaded->files.size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(loaded->metadata.totalSize, threads * each);
}

}  // namespace
}  // namespace wharfside::testing
