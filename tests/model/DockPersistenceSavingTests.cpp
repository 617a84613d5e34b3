// The dock configuration store: safe saving, the emergency copy, and restoring a backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "../support/Locales.h"
#include "DockDataV5Samples.h"
#include "DockStoreFixture.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationDecoding.h"
#include "model/DockLayoutBounds.h"
#include "model/DockPersistenceManager.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

using dockstore::configurationWithDocks;
using dockstore::DockStore;
using dockstore::localNoonish;

// MARK: saving

TEST_F(DockStore, SavesOverTwoDaysKeepOneDatedBackupADayAndSkipUnchangedWrites) {
    auto s = store();
    const auto first = configurationWithDocks(1, "First");
    // The fixture's clock stands on 1 May 2024, as the dated names below show. A first save has no
    // older file to keep, so it makes neither a dated backup nor the plain .backup copy.
    s.save(first);
    EXPECT_EQ(readText(primary()), encodeDockDataV5(first));
    EXPECT_TRUE(backupNames().empty()) << "no backup of a file that did not exist";
    EXPECT_FALSE(fs::exists(support() / "dockState.json.backup"));

    const auto second = configurationWithDocks(1, "Second");
    // Backups hold what a save replaces, not what it writes: this second save puts First into the
    // day's dated file and into .backup, while the primary moves on to Second.
    s.save(second);
    EXPECT_EQ(backupNames(), std::vector<std::string>{"dockState-20240501.json"});
    EXPECT_EQ(readText(backups() / "dockState-20240501.json"), encodeDockDataV5(first));
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    EXPECT_EQ(readText(primary()), encodeDockDataV5(second));

    const auto third = configurationWithDocks(1, "Third");
    // Today's dated backup exists by now, so this save refreshes neither copy. Both must still
    // hold First; finding Second here would mean that the state from before the day's changes had
    // been overwritten.
    s.save(third);
    EXPECT_EQ(backupNames(), std::vector<std::string>{"dockState-20240501.json"});
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    const auto emergency = defaults.data(DockPersistenceManager::kEmergencyCopyKey);
    // An assertion that ends the test, since the next line dereferences the optional.
    ASSERT_TRUE(emergency);
    EXPECT_EQ(stringFromBytes(*emergency), encodeDockDataV5(third));

    // Unchanged: nothing written, the recovery file stays, the line is logged.
    writeText(support() / "dockState.recovery.json", "side");
    // Taken after the side file is planted and just before the repeated save. Equal bytes would
    // not tell a skipped write from a rewrite of the same text, but the modification time does.
    const auto before = fs::last_write_time(primary());
    s.save(third);
    EXPECT_EQ(fs::last_write_time(primary()), before);
    EXPECT_TRUE(fs::exists(support() / "dockState.recovery.json"));
    EXPECT_TRUE(logs.contains("Dock state unchanged; skipped disk write", "Persistence"));

    // One full day on, the dated name becomes 20240502, so a backup is due again. It takes Third,
    // the primary's content up to this save, and .backup moves along with it.
    clock.advance(24 * 3600);
    const auto fourth = configurationWithDocks(1, "Fourth");
    s.save(fourth);
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"dockState-20240501.json", "dockState-20240502.json"}));
    EXPECT_EQ(readText(backups() / "dockState-20240502.json"), encodeDockDataV5(third));
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(third));
    EXPECT_FALSE(fs::exists(support() / "dockState.recovery.json")) << "a real write removes the side file";
}

// The save that follows a start writes only what the file does not already hold: a current file that
// reads as the configuration stays byte for byte (here with a leading space our writer never gives),
// an earlier version is written again in the current one, and a change is written.
TEST_F(DockStore, TheFirstSaveAfterALoadWritesOnlyWhatTheFileDoesNotHold) {
    const auto docks = configurationWithDocks(2, "Loaded");
    // JSON allows the leading space, so the file decodes normally, yet its bytes differ from what
    // the encoder gives. Any rewrite would drop the space and show up in the byte comparison
    // below.
    const std::string current = " " + encodeDockDataV5(docks);
    struct Case {
        const char* what;
        std::string onDisk;
        bool changeBeforeSaving;
        // True when the primary must keep the exact bytes of onDisk after the save; otherwise it
        // must hold the loaded configuration as newly encoded.
        bool keptAsItWas;
    };
    const Case cases[] = {
        {"current version, unchanged", current, false, true},
        {"earlier version, unchanged", readText(fixturePath("dockState-v4.json")), false, false},
        {"current version, changed", current, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an empty folder and a store of its own. The settings in defaults are not
        // cleared, so the check of the emergency copy also shows that it followed the present
        // case.
        fs::remove_all(support());
        fs::create_directories(support());
        writeText(primary(), c.onDisk);
        auto s = store();
        // Load and save go through the same store object, which is the sequence under test: the
        // save has to judge the file that this load has just read.
        auto loaded = s.loadDockData();
        if (c.changeBeforeSaving) loaded.docks[0].metadata.name = "Renamed";
        s.save(loaded);
        if (c.keptAsItWas) {
            EXPECT_EQ(readText(primary()), c.onDisk);
            EXPECT_TRUE(logs.contains("Dock state unchanged; skipped disk write", "Persistence"));
        } else {
            EXPECT_EQ(readText(primary()), encodeDockDataV5(loaded));
        }
        // Whatever was kept or written reads back as what was saved, also from the emergency copy.
        EXPECT_EQ(encodeDockDataV5(store().loadDockData()), encodeDockDataV5(loaded));
        const auto emergency = defaults.data(DockPersistenceManager::kEmergencyCopyKey);
        ASSERT_TRUE(emergency);
        // Compared after decoding, not as bytes, so the test does not fix whether the copy holds
        // the file's own text, leading space included, or a newly encoded one.
        EXPECT_EQ(encodeDockDataV5(decodeConfiguration(stringFromBytes(*emergency), clock.now())),
                  encodeDockDataV5(loaded));
    }
}

// A dated file normally stops later saves of that day from making another backup. If its mere
// existence counted, a damaged one would leave the whole day without a usable copy, so its content
// has to decide.
TEST_F(DockStore, ADatedBackupCutShortIsNoBackupAndARealOneTakesItsPlace) {
    const auto first = configurationWithDocks(1, "First");
    const auto second = configurationWithDocks(1, "Second");
    const std::string firstBytes = encodeDockDataV5(first);
    struct Case {
        const char* what;
        std::string today;
        // Damaged bytes that hold something are kept under the same name with .unreadable added;
        // an empty file has nothing to keep and is just replaced.
        bool keptAside;
    };
    // Half of the encoded text ends before the closing brace, so it cannot be decoded, though the
    // file exists and is not empty.
    const Case cases[] = {{"empty", "", false},
                          {"cut short", firstBytes.substr(0, firstBytes.size() / 2), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(support());
        auto s = store();
        s.save(first);
        // Planted between the saves: the first made no backup, so this file is what the second
        // finds under today's name when it wants to keep First.
        writeText(backups() / "dockState-20240501.json", c.today);
        s.save(second);
        EXPECT_EQ(readText(backups() / "dockState-20240501.json"), firstBytes);
        EXPECT_EQ(readText(support() / "dockState.json.backup"), firstBytes);
        EXPECT_EQ(readText(primary()), encodeDockDataV5(second));
        if (c.keptAside) {
            EXPECT_EQ(backupNames(), (std::vector<std::string>{"dockState-20240501.json",
                                                               "dockState-20240501.json.unreadable"}));
            EXPECT_EQ(readText(backups() / "dockState-20240501.json.unreadable"), c.today);
        } else {
            EXPECT_EQ(backupNames(), std::vector<std::string>{"dockState-20240501.json"});
        }
    }
}

TEST_F(DockStore, ALinkedConfigurationStaysALinkAndTheFileItLeadsToIsReplaced) {
    const auto linked = folder / "dotfiles" / "wharfside-docks.json";
    const auto first = configurationWithDocks(1, "First");
    const auto second = configurationWithDocks(2, "Second");
    writeText(linked, encodeDockDataV5(first));
    fs::create_directories(support());
    // The target is relative, so it has to be resolved from the folder the link lies in, not from
    // the working directory of the process.
    fs::create_symlink("../dotfiles/wharfside-docks.json", primary());
    auto s = store();
    EXPECT_EQ(s.loadDockData().docks[0].metadata.name, "First 1");
    s.save(second);
    // Putting a new file in place at the link's own path would turn the link into a plain file and
    // leave the linked one stale. The save must therefore replace the target and leave the link's
    // text as it was.
    EXPECT_TRUE(fs::is_symlink(primary()));
    EXPECT_EQ(fs::read_symlink(primary()), "../dotfiles/wharfside-docks.json");
    EXPECT_EQ(readText(linked), encodeDockDataV5(second));
    EXPECT_EQ(readText(backups() / "dockState-20240501.json"), encodeDockDataV5(first));
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    // The distance between a begin and an end iterator counts the folder's entries; the one
    // expected is the configuration itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(linked.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
}

TEST_F(DockStore, LeftoversOfWritesCutShortAreRemovedAtTheNextStart) {
    const auto dotfiles = folder / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(backups());
    // The link's target does not exist here. The cleanup still has to follow the link to learn
    // that the primary's temporary files lie in the dotfiles folder.
    fs::create_symlink(dotfiles / "docks.json", primary());
    // The names share one shape: a dot, the name of the file being written, ".tmp-" and six
    // characters. They cover the primary, its copies, a dated backup and the emergency copy beside
    // the settings.
    const std::vector<fs::path> leftovers = {
        dotfiles / ".docks.json.tmp-a1B2c3",  // the primary's, written through its link
        support() / ".dockState.json.tmp-a1B2c3",
        support() / ".dockState.json.backup.tmp-d4E5f6",
        support() / ".dockState.recovery.json.tmp-g7H8i9",
        backups() / ".dockState-20240430.json.tmp-j0K1l2",
        folder / ".defaults.json.com.wharfSide.emergencyDockState.v1.data.tmp-m3N4o5",
    };
    // These have the same ending, but the name before it is not one the cleanup may claim.
    // Matching on ".tmp-" alone would delete files of other programs, above all in a folder
    // reached through a link.
    const std::vector<fs::path> others = {
        dotfiles / ".notes.json.tmp-a1B2c3",
        support() / ".dockState.json.corrupt-20240501-100000.tmp-a1B2c3",
        backups() / ".notes.json.tmp-j0K1l2",
    };
    for (const auto& file : leftovers) writeText(file, "{\"version\" : 5, \"do");
    for (const auto& file : others) writeText(file, "kept");
    store().removeLeftoverTemporaryFiles();
    for (const auto& file : leftovers) {
        EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_TRUE(logs.contains("Removed the leftover of an interrupted write: " + file.string())) << file;
    }
    for (const auto& file : others) EXPECT_EQ(readText(file), "kept") << file;
}

// The emergency copy of a large configuration sits in its own file beside the settings.
ino_t inodeOf(const fs::path& path) {
    // A write that puts a new file in place changes the inode number even when the bytes are the
    // same, which reading the text could not show. A failed stat gives 0, so a missing file does
    // not pass for the one written before.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(DockStore, TheEmergencyCopyOfALargeConfigurationIsWrittenOnlyWhenItChanges) {
    const auto copy = folder / "defaults.json.com.wharfSide.emergencyDockState.v1.data";
    const auto first = configurationWithDocks(60, "First");
    // The test rests on this: the copy must reach the threshold at which the settings move a value
    // into a file of its own, or there would be no side file to look at.
    ASSERT_GE(encodeDockDataV5(first).size(), platform::UserDefaults::kSideFileThreshold);
    auto s = store();
    s.save(first);
    EXPECT_EQ(readText(copy), encodeDockDataV5(first));
    const auto written = inodeOf(copy);

    s.save(first);
    EXPECT_TRUE(logs.contains("Dock state unchanged; skipped disk write", "Persistence"));
    EXPECT_EQ(inodeOf(copy), written) << "an unchanged copy was written again";
    // Changing an unrelated setting and flushing forces the settings file to be written. The large
    // copy beside it must not be written along with it.
    defaults.set("dockHoverPreviewDelay", 0.5);
    defaults.flush();
    EXPECT_EQ(inodeOf(copy), written) << "another setting wrote the copy";
    // A settings file this small cannot contain the copy itself, which proves that the data was
    // not stored inline as well.
    EXPECT_LT(fs::file_size(folder / "defaults.json"), 1000u);

    const auto second = configurationWithDocks(61, "Second");
    s.save(second);
    EXPECT_NE(inodeOf(copy), written);
    EXPECT_EQ(readText(copy), encodeDockDataV5(second));

    // A restore without the primary finds the copy, in this run and the next.
    fs::remove(primary());
    EXPECT_TRUE(s.hasEmergencySnapshot());
    EXPECT_EQ(encodeDockDataV5(s.loadDockData()), encodeDockDataV5(second));
    // A second settings object on the same path stands for the next start: it shares no memory
    // with defaults, so it can find the copy only through what is on disk.
    platform::UserDefaults nextRun(folder / "defaults.json");
    DockPersistenceManager::Options options;
    options.supportDirectory = support();
    const DockPersistenceManager reopened(options, nextRun, clock);
    EXPECT_TRUE(reopened.hasEmergencySnapshot());
    EXPECT_EQ(encodeDockDataV5(reopened.loadDockData()), encodeDockDataV5(second));
    EXPECT_TRUE(logs.contains("Loaded dock configuration from emergency snapshot in user defaults"));
}

// Earlier versions kept the copy inline in the settings file: it is found there and moved out by the
// next save.
TEST_F(DockStore, AnInlineEmergencyCopyOfAnEarlierVersionIsFoundAndMovedOut) {
    const auto data = configurationWithDocks(60, "Earlier");
    const auto bytes = encodeDockDataV5(data);
    // The inline form is an object with the key "$data" and the bytes in base64. The second key is
    // there to show that moving the copy out leaves other settings alone.
    writeText(folder / "defaults.json", Json{{DockPersistenceManager::kEmergencyCopyKey,
                                              {{"$data", base64Encode(bytesFromString(bytes))}}},
                                             {"appSettingsVersion", 3}}
                                            .dump(2));
    // The file was written behind the back of the open settings object, which has to take up the
    // new content before the store asks it for the copy.
    defaults.synchronize();
    auto s = store();
    EXPECT_TRUE(s.hasEmergencySnapshot());
    EXPECT_EQ(encodeDockDataV5(s.loadDockData()), bytes);
    // Loading from the emergency copy only reads: it does not put a primary back. That is left to
    // the save below.
    EXPECT_FALSE(fs::exists(primary()));

    s.save(data);
    // The settings file is read straight from disk next, so pending changes have to be written out
    // first.
    defaults.flush();
    EXPECT_EQ(readText(folder / "defaults.json.com.wharfSide.emergencyDockState.v1.data"), bytes);
    const Json settings = Json::parse(readText(folder / "defaults.json"));
    // The inline bytes have given way to a reference, "$dataFile", holding just the file's name
    // without a folder.
    EXPECT_EQ(settings[DockPersistenceManager::kEmergencyCopyKey],
              (Json{{"$dataFile", "defaults.json.com.wharfSide.emergencyDockState.v1.data"}}));
    EXPECT_EQ(settings["appSettingsVersion"], 3);
    fs::remove(primary());
    // With the primary gone again, a new store has to follow that reference to get the same bytes
    // back.
    EXPECT_EQ(encodeDockDataV5(store().loadDockData()), bytes);
}

TEST_F(DockStore, SavingOverAnUnreadablePrimaryMovesItAsideFirst) {
    auto s = store();
    writeText(primary(), "not a configuration");
    // The unreadable file is renamed with the clock's date and time, 10:00:00 on 1 May 2024,
    // before the new primary is written, so its bytes survive the save.
    s.save(configurationWithDocks(1));
    EXPECT_TRUE(fs::exists(support() / "dockState.json.corrupt-20240501-100000"));
    EXPECT_EQ(readText(support() / "dockState.json.corrupt-20240501-100000"), "not a configuration");
    EXPECT_TRUE(
        logs.contains("Preserved unreadable dockState.json as dockState.json.corrupt-20240501-100000"));
    // Content that does not decode must not become a backup, where it would take the day's place
    // from a usable one.
    EXPECT_TRUE(backupNames().empty());
    EXPECT_FALSE(fs::exists(support() / "dockState.json.backup"));
}

TEST_F(DockStore, SavingRecreatesAMissingSupportFolder) {
    auto s = store();
    // The folder goes away after the store was made, so creating it once at construction would not
    // be enough; the save itself has to look.
    fs::remove_all(support());
    s.save(configurationWithDocks(1));
    EXPECT_TRUE(fs::exists(primary()));
    EXPECT_TRUE(logs.contains("Application Support folder is missing; recreating it before save"));
}

// Numbers and dates in the file are spelled as in every other session: a save in a session with a
// decimal comma writes the bytes a save in the C locale writes, and reads back as what was saved.
TEST_F(DockStore, ASaveInACommaLocaleWritesTheBytesOfASaveInTheCLocale) {
    const char* comma = commaDecimalLocale();
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma (de_DE, fr_FR) on this machine";
    const DockDataV5 document = makeFullDocument();
    const auto saved = [&](const char* locale) {
        const PinnedLocale pinned(locale);
        EXPECT_TRUE(pinned.isSet()) << locale;
        // Without this the second call would find the bytes of the first, skip the write as
        // unchanged and return them, and the comparison of the two locales would prove nothing.
        fs::remove_all(support());
        store().save(document);
        const std::string bytes = readText(primary());
        // Decoding runs while the locale is still pinned, so reading the numbers is tested under
        // the decimal comma as well as writing them.
        EXPECT_EQ(decodeDockDataV5(bytes), document) << locale;
        return bytes;
    };
    const std::string inC = saved("C");
    // Only a fraction can reveal the locale: 0.7 could come out as 0,7, while whole numbers look
    // the same either way. The check keeps the sample from losing its fractions unnoticed.
    EXPECT_NE(inC.find("\"backgroundOpacity\" : 0.7,"), std::string::npos) << "the sample has fractions";
    EXPECT_EQ(saved(comma), inC);
}

TEST_F(DockStore, NothingIsWrittenWhenTheConfigurationCannotBeEncoded) {
    auto s = store();
    s.save(configurationWithDocks(1));
    const auto before = readText(primary());
    auto broken = configurationWithDocks(1);
    // JSON has no spelling for NaN, so the encoder throws. Encoding has to come before any file is
    // touched, or the old primary could be lost to a configuration that cannot be written.
    broken.docks[0].appearance.iconSize = std::nan("");
    EXPECT_THROW(s.save(broken), EncodeError);
    EXPECT_EQ(readText(primary()), before);
}

TEST_F(DockStore, TheRecoveryFileLeavesThePrimaryAlone) {
    auto s = store();
    s.save(configurationWithDocks(1, "Primary"));
    const auto primaryBytes = readText(primary());
    // The side file gets two docks and the primary has one, so a write to the wrong file would
    // show in either check.
    s.writeRecoveryFile(configurationWithDocks(2, "Side"));
    EXPECT_EQ(readText(primary()), primaryBytes);
    EXPECT_EQ(decodeDockDataV5(readText(support() / "dockState.recovery.json")).docks.size(), 2u);
}

// A write that fails half-way (a full disk, a disk turned read-only) leaves the old primary whole and
// no temporary file behind. (The replacement itself failing is covered where files are written.)
TEST_F(DockStore, AFailedWriteLeavesTheOldPrimaryWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const auto small = folder / "small";
    fs::create_directories(small);
    // A file system of 64 KiB has room for the one dock saved first but is meant to run full with
    // the 200 saved later.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting is not allowed here";
    // Declared once the mount has succeeded, so it unmounts on every way out of the test, a failed
    // assertion included. It is destroyed after the store declared below it, and MNT_DETACH
    // detaches the file system even if something in it is still in use.
    struct Unmount {
        fs::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};

    DockPersistenceManager::Options options;
    options.supportDirectory = small / "Wharfside";
    // The settings lie outside the small disk, so the emergency copy has room and the failure
    // comes from writing the dock files.
    platform::UserDefaults elsewhere(folder / "other-defaults.json");
    const DockPersistenceManager s(options, elsewhere, clock);
    s.save(configurationWithDocks(1, "Old"));
    const auto old = readText(small / "Wharfside" / "dockState.json");
    EXPECT_ANY_THROW(s.save(configurationWithDocks(200, "Too big for the disk")));
    EXPECT_EQ(readText(small / "Wharfside" / "dockState.json"), old);
    // Counts names containing ".tmp-"; each comparison adds 1 or 0.
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(small / "Wharfside"))
            count += entry.path().filename().string().find(".tmp-") != std::string::npos;
        return count;
    };
    EXPECT_EQ(leftovers(), 0);

    // Remounting changes the flags of the existing mount, so the old primary stays in place. This
    // must succeed, since on a writable disk the small save below would not throw.
    ASSERT_EQ(mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_ANY_THROW(s.save(configurationWithDocks(1, "Read-only")));
    EXPECT_EQ(readText(small / "Wharfside" / "dockState.json"), old);
}

// MARK: restore

TEST_F(DockStore, RestoringAnOlderBackupKeepsTheCurrentPrimaryAsTodaysBackup) {
    auto s = store();
    // A single save leaves no dated backup for today, so the restore below has to make it, from
    // the primary it is about to replace.
    s.save(configurationWithDocks(1, "Current"));
    const auto current = readText(primary());
    const auto chosen = backups() / "dockState-20240428.json";
    const auto chosenBytes = encodeDockDataV5(configurationWithDocks(3, "Restored"));
    writeText(chosen, chosenBytes);
    writeText(support() / "dockState.recovery.json", "side");

    const auto restored = s.restoreBackup(chosen);
    EXPECT_EQ(restored.docks.size(), 3u);
    EXPECT_EQ(readText(primary()), chosenBytes);
    EXPECT_EQ(readText(backups() / "dockState-20240501.json"), current);
    EXPECT_EQ(readText(support() / "dockState.json.backup"), current);
    // The emergency copy follows the restore too. If it stayed behind, losing the primary later
    // would bring back the configuration that was replaced.
    EXPECT_EQ(stringFromBytes(*defaults.data(DockPersistenceManager::kEmergencyCopyKey)), chosenBytes);
    EXPECT_FALSE(fs::exists(support() / "dockState.recovery.json"));

    // Today's own backup: no new dated backup, but the backup copy still takes the current primary.
    s.save(configurationWithDocks(1, "Later"));
    const auto later = readText(primary());
    // Read before the restore, so that the primary is compared with what the backup held when it
    // was chosen.
    const auto todays = readText(backups() / "dockState-20240501.json");
    s.restoreBackup(backups() / "dockState-20240501.json");
    EXPECT_EQ(readText(primary()), todays);
    EXPECT_EQ(readText(support() / "dockState.json.backup"), later);
}

// The confirmation promises a copy of what a restore replaces: restoring today's own backup (which the
// day's first save wrote before the change) would otherwise lose the change with no trace.
TEST_F(DockStore, EveryRestoreFirstKeepsTheCurrentFileAsADatedPreRestoreCopy) {
    auto s = store();
    s.save(configurationWithDocks(1, "Morning"));
    // This second save creates today's backup with Morning in it. Changed is in no dated backup,
    // which is the case where a restore could lose it.
    s.save(configurationWithDocks(2, "Changed"));
    const auto changed = readText(primary());
    const auto preRestoreCopies = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(support()))
            if (entry.path().filename().string().starts_with("dockState.pre-restore-"))
                names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make the comparison
        // with a fixed list dependable.
        std::sort(names.begin(), names.end());
        return names;
    };
    s.restoreBackup(backups() / "dockState-20240501.json");
    // The manual clock moves only when advanced, so a stamp taken after the restore equals the one
    // the restore used.
    const std::string stamp = backupTimeStamp(clock.now());
    ASSERT_EQ(preRestoreCopies(), std::vector<std::string>{"dockState.pre-restore-" + stamp + ".json"});
    EXPECT_EQ(readText(support() / ("dockState.pre-restore-" + stamp + ".json")), changed);
    EXPECT_NE(readText(primary()), changed);

    // A second restore in the same second keeps both copies.
    const auto restored = readText(primary());
    // The primary already equals this backup, yet the restore still keeps a copy. The stamp is
    // taken by then, so the new name gets "-2" before ".json" and the earlier copy with Changed is
    // not overwritten.
    s.restoreBackup(backups() / "dockState-20240501.json");
    ASSERT_EQ(preRestoreCopies().size(), 2u);
    EXPECT_EQ(readText(support() / ("dockState.pre-restore-" + stamp + "-2.json")), restored);
    // None is a candidate a start would load or a dated backup the page lists.
    EXPECT_EQ(s.listBackups().size(), 1u);
}

// A backup past the layout's bounds (one of the store's own, written before the bounds) is restored
// whole, as a stored file is kept: the program opens it up to the bounds.
TEST_F(DockStore, ABackupPastTheLayoutBoundsIsRestoredWholeAsAStoredFileIsKept) {
    auto s = store();
    s.save(configurationWithDocks(1));
    const auto current = readText(primary());
    const auto large = backups() / "dockState-20240428.json";
    // One dock more than the limit is the smallest configuration that trimming would alter, so a
    // count of kMaximumDocks here would show that a dock was dropped.
    writeText(large, encodeDockDataV5(configurationWithDocks(int(kMaximumDocks) + 1)));
    EXPECT_EQ(s.restoreBackup(large).docks.size(), kMaximumDocks + 1);
    EXPECT_EQ(readText(primary()), readText(large));
    EXPECT_EQ(readText(support() / ("dockState.pre-restore-" + backupTimeStamp(clock.now()) + ".json")),
              current);
}

// A save that keeps a copy keeps one only of a readable file it changes.
TEST_F(DockStore, ASaveKeepingTheReplacedCopyKeepsOneOnlyOfAFileItChanges) {
    auto s = store();
    const auto first = configurationWithDocks(1, "First");
    // The result tells whether the file was written, not whether a copy was kept: it is true here
    // although there was nothing to copy, and false for the unchanged save below.
    EXPECT_TRUE(s.saveKeepingReplacedCopy(first)) << "no file yet: nothing to keep";
    EXPECT_EQ(supportNames(), (std::vector<std::string>{"dockState.json"}));
    const auto stored = readText(primary());
    EXPECT_FALSE(s.saveKeepingReplacedCopy(first));
    EXPECT_EQ(supportNames(), (std::vector<std::string>{"dockState.json"}));

    const auto copy = support() / ("dockState.pre-restore-" + backupTimeStamp(clock.now()) + ".json");
    // The file is readable and its content changes, so both conditions for a copy hold and the
    // bytes stored before turn up under the pre-restore name.
    EXPECT_TRUE(s.saveKeepingReplacedCopy(configurationWithDocks(1, "Second")));
    EXPECT_EQ(readText(copy), stored);
    EXPECT_EQ(s.loadDockData().docks[0].metadata.name, "Second 1");
}

TEST_F(DockStore, RestoreAcceptsOnlyExistingFilesOfTheBackupsFolder) {
    auto s = store();
    s.save(configurationWithDocks(1));
    // Names in the support folder before the refused restores; the same list afterwards shows that
    // a refusal comes before any pre-restore copy is made.
    const auto before = supportNames();
    const auto outside = folder / "elsewhere" / "dockState-20240428.json";
    writeText(outside, encodeDockDataV5(configurationWithDocks(2)));
    // In turn: a well-formed name with no file, a readable backup in another folder, a path that
    // climbs out of the backups to the primary, and one whose ".." leads back to the folder
    // itself. Comparing only the start of the path would let the last two through.
    for (const auto& path :
         {backups() / "dockState-20240101.json", outside, backups() / ".." / "dockState.json",
          backups() / "dockState-20240101.json" / ".."}) {
        try {
            s.restoreBackup(path);
            // Reached only when the restore did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << path;
        } catch (const PersistenceError& error) {
            EXPECT_EQ(error.kind(), PersistenceError::Kind::backupNotFound) << path;
            EXPECT_STREQ(error.what(), "The selected dock configuration backup could not be found.");
        }
    }
    EXPECT_EQ(supportNames(), before);
}

TEST_F(DockStore, ListingLeavesOutBackupsThatDoNotDecode) {
    const auto s = store();
    auto two = configurationWithDocks(2);
    // The only element, in the first of two docks, so the listing has to report 2 docks and 1
    // element.
    two.docks[0].elements.push_back({DockDataV5::WidgetData{Uuid::generate(), "com.x", {}}});
    writeText(backups() / "dockState-20240430.json", encodeDockDataV5(two));
    writeText(backups() / "dockState-20240429.json", "broken");
    writeText(backups() / "dockState-20240428.json", encodeDockDataV5(configurationWithDocks(1)));
    const auto list = s.listBackups();
    // The undecodable file of 29 April is passed over without ending the listing, and the rest
    // come newest first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].url, backups() / "dockState-20240430.json");
    EXPECT_EQ(list[0].dockCount, 2);
    EXPECT_EQ(list[0].elementCount, 1);
    EXPECT_EQ(list[0].byteCount,
              static_cast<std::int64_t>(fs::file_size(backups() / "dockState-20240430.json")));
    // The file was really written on the day the test runs, not on 28 April 2024, so its own time
    // is not used and the start of the named day is given.
    EXPECT_EQ(list[1].createdAt, localNoonish(2024, 4, 28, 0));
}

// A day's backup is listed at the time it was written that day; one whose file was written on
// another day (copied in from elsewhere) at its day.
TEST_F(DockStore, ABackupIsListedAtTheTimeItWasWritten) {
    const auto s = store();
    writeText(backups() / "dockState-20240430.json", encodeDockDataV5(configurationWithDocks(1)));
    writeText(backups() / "dockState-20240429.json", encodeDockDataV5(configurationWithDocks(1)));
    // 16:00 plus 54 * 60 + 12 = 3252 seconds gives 16:54:12 local time on 30 April, a time that a
    // default of midnight or noon could not match by chance.
    const Date written = Date::fromUnixSeconds(localNoonish(2024, 4, 30, 16).unixSeconds() + 54 * 60 + 12);
    const auto setWritten = [](const fs::path& file, Date date) {
        // utimensat takes the access time first and the modification time second; both are set to
        // the same whole second.
        const timespec times[2] = {{static_cast<time_t>(date.unixSeconds()), 0},
                                   {static_cast<time_t>(date.unixSeconds()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    setWritten(backups() / "dockState-20240430.json", written);
    // The same instant falls on the day after the one in this file's name, so it must be ignored
    // and midnight of 29 April listed instead.
    setWritten(backups() / "dockState-20240429.json", written);
    const auto list = s.listBackups();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].createdAt, written);
    EXPECT_EQ(list[1].createdAt, localNoonish(2024, 4, 29, 0));
}

}  // namespace
}  // namespace wharfside::testing
