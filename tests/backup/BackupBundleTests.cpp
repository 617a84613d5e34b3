/*
 * Checks the manifest rules, the export of docks and icons to an archive, the reading of an
 * archive back, and the limits of the unpacking beneath it. Export tests set the live or stored
 * docks, call the service, then look inside the archive with archiveEntries and entryText. Several
 * reading tests build their bundles with zip or python3, so those don't lean on the exporter's own
 * output. A successful read leaves its unpacked folder to the caller, who has to remove it before
 * leftovers() can come back empty; a refused one has to clean up by itself.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "BackupTestSupport.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

// %VERSION% stands without quotes because it becomes a JSON number. %EXTRA% follows the profile's
// closing quote directly, so text put there has to bring its own leading comma.
const char* const kManifest = R"({
  "dockCount" : 1, "dockDataVersion" : 5, "elementCount" : 0, "exportedAt" : "2025-03-07T10:11:12Z",
  "format" : "%FORMAT%", "formatVersion" : %VERSION%, "iconCount" : 0, "profile" : "%PROFILE%"%EXTRA%
})";

std::string manifestText(const std::string& format, int version, const std::string& profile,
                         const std::string& extra = "") {
    std::string text = kManifest;
    // Swaps the first occurrence of the key, which is enough as each placeholder stands once in
    // the template. A key that isn't there makes find return npos, and std::string::replace then
    // throws out_of_range.
    auto replace = [&](const std::string& key, const std::string& value) {
        text.replace(text.find(key), key.size(), value);
    };
    replace("%FORMAT%", format);
    replace("%VERSION%", std::to_string(version));
    replace("%PROFILE%", profile);
    replace("%EXTRA%", extra);
    return text;
}

// The rows fix the order of the checks as well as their outcome: version 2 with a foreign profile
// or format gives invalidManifest, so those two are judged before the version. Only a manifest
// that is otherwise a backup gets unsupportedFormat. The capital B in the last row shows that the
// format is compared by case.
TEST(BackupManifest, AcceptsOnlyABackupOfVersionOne) {
    struct Case {
        std::string format;
        int version;
        std::string profile;
        std::optional<Code> expected;
    } cases[] = {
        {"com.wharfside.bundle", 1, "backup", std::nullopt},
        {"com.wharfside.bundle", 2, "backup", Code::unsupportedFormat},
        {"com.wharfside.bundle", 1, "moorpost", Code::invalidManifest},
        {"com.wharfside.bundle", 2, "moorpost", Code::invalidManifest},
        {"com.other.bundle", 2, "backup", Code::invalidManifest},
        {"com.wharfside.Bundle", 1, "backup", Code::invalidManifest},
    };
    for (const auto& c : cases) {
        // Decoding happens outside the checked call, so a foreign format or a later version has to
        // decode without error and be turned down by the validation alone.
        const auto manifest = decodeJsonText<Service::Manifest>(manifestText(c.format, c.version, c.profile));
        EXPECT_EQ(bundleErrorOf([&] { Service::validateBackupManifest(manifest); }), c.expected)
            << c.format << " " << c.version << " " << c.profile;
    }
}

TEST(BackupManifest, EveryKeyIsRequiredAndUnknownKeysAreIgnored) {
    auto missing = Json::parse(manifestText("com.wharfside.bundle", 1, "backup"));
    missing.erase("iconCount");
    EXPECT_THROW(decodeJson<Service::Manifest>(missing), DecodeError);
    const auto extra = decodeJsonText<Service::Manifest>(
        manifestText("com.wharfside.bundle", 1, "backup", R"(, "later" : [1])"));
    EXPECT_EQ(extra.dockCount, 1);
}

TEST(BackupArchiveLocation, AppendsTheExtensionUnlessItIsExactlyThere) {
    // The comparison minds case, and a foreign extension is kept rather than replaced: Backup.zip
    // becomes Backup.zip.wharfsidebackup, so the export can't land on a zip file the user already
    // has.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Backup", "/x/Backup.wharfsidebackup"},
        {"/x/Backup.wharfsidebackup", "/x/Backup.wharfsidebackup"},
        {"/x/Backup.WHARFSIDEBACKUP", "/x/Backup.WHARFSIDEBACKUP.wharfsidebackup"},
        {"/x/Backup.zip", "/x/Backup.zip.wharfsidebackup"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(archiveLocation(given, "wharfsidebackup"), fs::path(expected)) << given;
}

using BackupExport = BackupFixture;

TEST_F(BackupExport, WritesTheLiveDocksManifestAndIconFolderAtTheArchiveRoot) {
    auto first = makeDock("Work", 3);
    // Assigning to element 0 replaces it, so the dock still counts three. The URL is there for its
    // slashes, whose escaping is checked further down.
    first.elements[0] = {makeItem("Site", "https://example.com/a/b", DockDataV5::DockItem::ItemType::url)};
    application.live.docks = {first, makeDock("Play", 4)};
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    icons->saveIcon(picture, {IconSource::SourceType::file, "/tmp/red.png"});

    const auto result = service->exportBackup(out() / "Backup.zip");

    // Two docks, 3 + 4 = 7 elements and the one icon saved above.
    EXPECT_EQ(result, (Service::OperationResult{2, 7, 1}));
    EXPECT_EQ(application.flushes, 1);
    const fs::path archive = out() / "Backup.zip.wharfsidebackup";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(out() / "Backup.zip"));
    EXPECT_EQ(runTool("unzip", {"-tq", QString::fromStdString(archive.string())}).exitCode, 0);
    std::vector<std::string> expected{"dockState.json", "icons/",
                                      "icons/" + icons->library().items[0].filename, "icons/library.json",
                                      "manifest.json"};
    // The library picks the icon's file name, so its place relative to library.json is only known
    // after sorting.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(archiveEntries(archive), expected);

    const std::string manifest = entryText(archive, "manifest.json");
    // Holds the offset of each key in the text, so sorted offsets mean the keys were written in
    // alphabetical order. A missing key gives npos, the largest value, which breaks the order as
    // soon as a later key is found.
    std::vector<std::size_t> order;
    for (const char* key : {"\"dockCount\"", "\"dockDataVersion\"", "\"elementCount\"", "\"exportedAt\"",
                            "\"format\"", "\"formatVersion\"", "\"iconCount\"", "\"profile\""})
        order.push_back(manifest.find(key));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << manifest;
    EXPECT_NE(manifest.find("\"exportedAt\" : \"2025-03-07T10:11:12Z\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"dockCount\" : 2"), std::string::npos);
    EXPECT_NE(manifest.find("\"elementCount\" : 7"), std::string::npos);
    const std::string dockState = entryText(archive, "dockState.json");
    // The raw string looks for slashes written as \/ in the file; decoding on the next line has to
    // give the plain URL back.
    EXPECT_NE(dockState.find(R"(https:\/\/example.com\/a\/b)"), std::string::npos);
    EXPECT_EQ(decodeDockDataV5(dockState), asStored(application.live));
    EXPECT_TRUE(leftovers().empty());
}

// While a layout past the bounds is open, the file holds more than the open docks: the export takes
// all of it, and its counts say so.
TEST_F(BackupExport, TakesWhatALayoutPastTheBoundsLeftOutOfTheOpenDocks) {
    application.live.docks = {makeDock("Large", 3), makeDock("Small", 1)};
    application.stored = application.live;
    // The open docks hold 3 + 1 = 4 elements in two docks. The stored copy gets one more element
    // in Large and a third dock of two, hence 3 docks and 7 elements in the result.
    application.stored->docks[0].elements.push_back({makeItem("Left out", "/x/left-out")});
    application.stored->docks.push_back(makeDock("Not opened", 2));
    const auto result = service->exportBackup(out() / "Backup");
    EXPECT_EQ(result, (Service::OperationResult{3, 7, 0}));
    const fs::path archive = out() / "Backup.wharfsidebackup";
    EXPECT_EQ(decodeDockDataV5(entryText(archive, "dockState.json")), asStored(*application.stored));
    EXPECT_NE(entryText(archive, "manifest.json").find("\"elementCount\" : 7"), std::string::npos);
}

TEST_F(BackupExport, ASecondExportReplacesTheFileWithoutStaleEntries) {
    application.live.docks = {makeDock("Work", 1)};
    write(support() / "icons" / "old.png", "old");
    const fs::path archive = out() / "Backup.wharfsidebackup";
    service->exportBackup(archive);
    // With the file gone between two exports to the same path, an archive that was added to
    // instead of replaced could still carry the first run's entry.
    fs::remove(support() / "icons" / "old.png");
    service->exportBackup(archive);
    const auto entries = archiveEntries(archive);
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "icons/old.png"), entries.end());
    // Only the bundle is left beside it: the archive was written under another name first.
    EXPECT_EQ(std::distance(fs::directory_iterator(out()), fs::directory_iterator{}), 1);
}

TEST_F(BackupExport, PacksNeitherLinksNorWhatTheyPointTo) {
    application.live.docks = {makeDock("Work", 1)};
    write(root / "secret.txt", "private");
    fs::create_directories(support() / "icons");
    // The link sits inside the folder that is packed while its target lies outside the support
    // folder, so following it would carry a foreign file into the backup.
    fs::create_symlink(root / "secret.txt", support() / "icons" / "link.png");
    const fs::path archive = out() / "Backup.wharfsidebackup";
    service->exportBackup(archive);
    const auto entries = archiveEntries(archive);
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "icons/link.png"), entries.end());
}

TEST_F(BackupExport, WithoutDocksWritesNothing) {
    EXPECT_EQ(bundleErrorOf([&] { service->exportBackup(out() / "Backup"); }), Code::missingDockState);
    EXPECT_TRUE(fs::is_empty(out()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(BackupExport, WithoutARunningApplicationExportsTheStoredDocks) {
    running = false;
    DockDataV5 stored;
    stored.docks = {makeDock("Stored", 2)};
    stored.globalSettings = {52, 2};
    persistence->save(stored);
    const auto result = service->exportBackup(out() / "Backup");
    EXPECT_EQ(result.dockCount, 1);
    // With no application running there is nothing to flush, and the docks come from what
    // persistence saved above.
    EXPECT_EQ(application.flushes, 0);
    EXPECT_EQ(decodeDockDataV5(entryText(out() / "Backup.wharfsidebackup", "dockState.json")),
              asStored(stored));
}

using BackupReading = BackupFixture;

TEST_F(BackupReading, ReadsABundlePackedByTheZipTool) {
    DockDataV5 data;
    data.docks = {makeDock("Work", 2)};
    const fs::path staging = root / "staging";
    write(staging / "manifest.json", manifestText("com.wharfside.bundle", 1, "backup"));
    write(staging / "dockState.json", encodeDockDataV5(data));
    write(staging / "icons" / "library.json", R"({"items":[],"version":1})");
    const fs::path bundle = out() / "zipped.wharfsidebackup";
    // zip runs inside the staging folder with "." as input, so the entries are named from the
    // archive root, where the manifest is looked for. The option y stores links as links.
    ASSERT_EQ(runTool("zip", {"-qry", QString::fromStdString(bundle.string()), "."}, staging).exitCode, 0);

    const auto read = service->readBackup(bundle);
    EXPECT_EQ(read.dockData, asStored(data));
    EXPECT_EQ(read.manifest.profile, "backup");
    EXPECT_TRUE(fs::exists(read.folder / "icons" / "library.json"));
    // The folder outlives a successful read because the caller still needs its icons; without this
    // removal the next check would find it.
    Service::removeItemQuietly(read.folder);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(BackupReading, RefusesWhatIsNotABackupAndLeavesNoWorkingFolder) {
    DockDataV5 data;
    data.docks = {makeDock("Work", 1)};
    const std::string dockState = encodeDockDataV5(data);
    auto pack = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                    const std::string& input = ".") {
        const fs::path staging = root / ("staging-" + name);
        for (const auto& [file, text] : files) write(staging / file, text);
        const fs::path bundle = out() / (name + ".wharfsidebackup");
        // An ASSERT macro returns without a value on failure, which a lambda that returns a path
        // can't do, so this one is an EXPECT.
        EXPECT_EQ(
            runTool("zip", {"-qry", QString::fromStdString(bundle.string()), QString::fromStdString(input)},
                    staging)
                .exitCode,
            0);
        return bundle;
    };
    const std::string backup = manifestText("com.wharfside.bundle", 1, "backup");
    write(out() / "plain.txt", "not an archive");
    // Each bundle fails at a different step. The plain text can't be unpacked; "enclosed" has its
    // manifest one folder too deep; "share" has another profile. "future" also lacks dock data yet
    // reports its version, so the manifest is judged before the dock data is missed; "nodata" gets
    // past the manifest and fails there.
    const struct {
        fs::path bundle;
        Code expected;
    } cases[] = {
        {out() / "plain.txt", Code::processFailed},
        {pack("enclosed", {{"inner/manifest.json", backup}, {"inner/dockState.json", dockState}}),
         Code::invalidManifest},
        {pack("share", {{"manifest.json", manifestText("com.wharfside.bundle", 1, "moorpost")},
                        {"dockState.json", dockState}}),
         Code::invalidManifest},
        {pack("future", {{"manifest.json", manifestText("com.wharfside.bundle", 2, "backup")}}),
         Code::unsupportedFormat},
        {pack("nodata", {{"manifest.json", backup}}), Code::missingDockData},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundleErrorOf([&] { service->readBackup(c.bundle); }), c.expected) << c.bundle;
        EXPECT_TRUE(leftovers().empty()) << c.bundle;
    }
    // Neither is the dock data of another version read as this one.
    const auto old =
        pack("old", {{"manifest.json", backup}, {"dockState.json", R"({"version":4,"docks":{}})"}});
    // The manifest is accepted here, so the failure comes from decoding the dock data and arrives
    // as a DecodeError, not as one of the bundle codes.
    EXPECT_THROW(service->readBackup(old), DecodeError);
    EXPECT_TRUE(leftovers().empty());
}

// Archives made with Python's zipfile, which writes whatever names and types it is given.
TEST_F(BackupReading, RefusesEntriesThatLeaveTheWorkingFolderOrAreLinks) {
    // Takes the bundle path, the kind of entry and an argument. Every archive starts with an
    // ordinary entry, so the bad one is not the first met. For the link, create_system 3 marks the
    // entry as made on Unix, where the upper 16 bits of external_attr hold the file mode; 0o120777
    // is a symbolic link, and its content is the target path.
    const char* script = R"(
import sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, "w") as z:
    z.writestr("manifest.json", "{}")
    if kind == "parent":
        z.writestr(zipfile.ZipInfo("../evil"), "escaped")
    elif kind == "absolute":
        z.writestr(zipfile.ZipInfo(sys.argv[3]), "escaped")
    elif kind == "link":
        info = zipfile.ZipInfo("icons/x")
        info.create_system = 3
        info.external_attr = 0o120777 << 16
        z.writestr(info, sys.argv[3])
)";
    const fs::path absolute = root / "absolute-target";
    const struct {
        const char* kind;
        std::string argument;
    } cases[] = {{"parent", ""}, {"absolute", absolute.string()}, {"link", (root / "secret").string()}};
    for (const auto& c : cases) {
        const fs::path bundle = out() / (std::string(c.kind) + ".wharfsidebackup");
        ASSERT_EQ(runTool("python3", {"-c", script, QString::fromStdString(bundle.string()), c.kind,
                                      QString::fromStdString(c.argument)})
                      .exitCode,
                  0);
        EXPECT_EQ(bundleErrorOf([&] { service->readBackup(bundle); }), Code::processFailed) << c.kind;
        EXPECT_TRUE(leftovers().empty()) << c.kind;
    }
    // Looks on disk as well, since a refusal that came after the write would report the same error
    // and still leave the file.
    EXPECT_FALSE(fs::exists(root / "evil"));
    EXPECT_FALSE(fs::exists(absolute));
}

// The stored sizes of an archive's entries whose names end in `suffix`, in both headers, set to `size`.
void patchDeclaredSizes(const fs::path& archive, const std::string& suffix, std::uint32_t size) {
    std::string bytes = *platform::readWholeFile(archive);
    const auto u16 = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        // Lowest byte first, as zip headers store numbers: 1000 is 0x3E8 and becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    // Searches every offset for the two header signatures instead of walking the records. The
    // bound keeps the fixed 46 bytes of a central header in range, and it skips no header, because
    // the end record of at least 22 bytes follows the last one.
    for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0) {
            // In a local header the name's length is at 26, the name at 30 and the unpacked size
            // at 22. The packed size and the data stay as they are, so only the declared size
            // becomes untrue.
            const std::string name = bytes.substr(at + 30, u16(at + 26));
            if (name.ends_with(suffix)) put32(at + 22, size);
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {
            // The central directory repeats the size at other offsets: name length at 28, name at
            // 46, unpacked size at 24. Both copies are changed so that the headers agree with each
            // other.
            const std::string name = bytes.substr(at + 46, u16(at + 28));
            if (name.ends_with(suffix)) put32(at + 24, size);
        }
    }
    platform::writeFileAtomically(archive, bytes);
}

// A bundle whose icons unpack to far more than a dock configuration needs is refused at once,
// whether its headers say so or lie about it, and leaves nothing behind; what no icon entry names is
// never unpacked at all, however large.
TEST_F(BackupReading, RefusesABundleThatUnpacksToMoreThanADockNeedsAtOnce) {
    // The last two rows differ only in the lie: files that no entry names are passed over when
    // their headers are honest, but a false size gets the bundle refused even then.
    const struct {
        bool named;
        bool lying;
        bool refused;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        const fs::path staging = root / "bomb";
        fs::remove_all(staging);
        write(staging / "manifest.json", manifestText("com.wharfside.bundle", 1, "backup"));
        write(staging / "dockState.json", encodeDockDataV5(DockDataV5{}));
        write(staging / "icons" / "library.json",
              c.named ? R"({"items":[{"filename":"liar1.bin"},{"filename":"liar2.bin"}],"version":1})"
                      : R"({"items":[],"version":1})");
        for (const char* name : {"liar1.bin", "liar2.bin"})
            write(staging / "icons" / name, std::string(40u << 20, '\0'));
        const fs::path bundle = out() / "bomb.wharfsidebackup";
        packFolder(staging, bundle);
        fs::remove_all(staging);
        // Declares 1000 bytes for entries that unpack to 40 MiB each, so a check of the headers
        // alone would let them through.
        if (c.lying) patchDeclaredSizes(bundle, ".bin", 1000);
        const std::string what = std::string(c.named ? "named" : "unnamed") + (c.lying ? ", lying" : "");

        const auto started = std::chrono::steady_clock::now();
        if (c.refused) {
            EXPECT_EQ(bundleErrorOf([&] { service->readBackup(bundle); }), Code::processFailed) << what;
        } else {
            const auto read = service->readBackup(bundle);
            EXPECT_TRUE(fs::exists(read.folder / "icons" / "library.json")) << what;
            EXPECT_FALSE(fs::exists(read.folder / "icons" / "liar1.bin")) << what;
            Service::removeItemQuietly(read.folder);
        }
        // The time limit is what tests "at once": unpacking everything first and refusing
        // afterwards would give the same error code.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << what;
        EXPECT_TRUE(leftovers().empty()) << what;
    }
}

TEST(ZipArchive, RefusesArchivesBeyondTheLimits) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path staging = root / "staging";
    fs::create_directories(staging);
    platform::writeFileAtomically(staging / "a", std::string(1000, 'a'));
    platform::writeFileAtomically(staging / "b", std::string(1000, 'b'));
    packFolder(staging, root / "archive.zip");
    // The archive holds two files of 1000 bytes. Each refused row sets one limit just below what
    // is needed, 1 of 2 entries, 999 of 1000 bytes or 1999 of 2000 in total, and leaves the others
    // at their defaults, so that limit alone must trip.
    const struct {
        ZipExtractionLimits limits;
        bool refused;
    } cases[] = {{{}, false},
                 {{.maxEntries = 1}, true},
                 {{.maxEntryBytes = 999}, true},
                 {{.maxTotalBytes = 1999}, true}};
    for (const auto& c : cases) {
        const fs::path target = root / "target";
        // Starts each case with an empty target, so a file unpacked by an earlier case can't pass
        // for this one's.
        fs::remove_all(target);
        fs::create_directories(target);
        bool refused = false;
        try {
            unpackArchive(root / "archive.zip", target, c.limits);
        } catch (const ZipArchiveError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        if (!refused) {
            EXPECT_EQ(platform::readWholeFile(target / "b"), std::string(1000, 'b'));
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
