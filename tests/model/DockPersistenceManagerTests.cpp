// The dock configuration store: where files live, the load road with its fallbacks, and dated backups.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <cstdlib>

#include "DockDataV5Samples.h"
#include "DockStoreFixture.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationDecoding.h"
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

// MARK: locations

TEST(DockStoreLocations, ContainerFolderIsFoundOnlyInsideASandboxContainer) {
    // An empty container means that the path lies in no sandbox container.
    struct Case {
        const char* support;
        std::optional<const char*> container;
    };
    // The answer is what stands before /Library/Containers plus a fixed ending, so "Other" still
    // leads to Wharfside, and a path that starts at /Library has nothing in front. A container
    // path without the Data part below it is not enough. The paths need not exist on the machine
    // that runs the test.
    const Case cases[] = {
        {"/Users/u/Library/Containers/com.example.app/Data/Library/Application Support/Wharfside",
         "/Users/u/Library/Application Support/Wharfside"},
        {"/Users/u/Library/Containers/com.example.app/Data/Library/Application Support/Other",
         "/Users/u/Library/Application Support/Wharfside"},
        {"/Users/u/Library/Application Support/Wharfside", std::nullopt},
        {"/home/u/.local/share/Wharfside", std::nullopt},
        {"/Library/Containers/x/Data/Library/Application Support/Wharfside",
         "/Library/Application Support/Wharfside"},
        {"/Users/u/Library/Containers/x", std::nullopt},
        {"/Users/u/Library/Groups/x/Data", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = DockPersistenceManager::containerSupportDirectory(c.support);
        if (c.container)
            EXPECT_EQ(found, fs::path(*c.container)) << c.support;
        else
            EXPECT_FALSE(found) << c.support;
    }
}

TEST_F(DockStore, NamesItsFilesAndDropsLegacyFoldersThatRepeat) {
    const auto legacy = folder / "old";
    // Three spellings of one folder, plus the support folder itself, which is no legacy folder.
    // Normalising "old/." gives "old/" with a trailing separator, which does not compare equal to
    // "old", so comparing normalised paths alone would keep both.
    const auto s = store(false, {legacy, support(), folder / "old" / ".", legacy / ".." / "old"});
    EXPECT_EQ(s.fileURL(), primary());
    EXPECT_EQ(s.backupURL(), support() / "dockState.json.backup");
    EXPECT_EQ(s.recoveryFileURL(), support() / "dockState.recovery.json");
    // The folder must be there once the store is made, before anything is saved.
    EXPECT_TRUE(fs::is_directory(support()));
    ASSERT_EQ(s.legacySupportDirectories().size(), 1u);
    EXPECT_EQ(s.legacySupportDirectories()[0], legacy.lexically_normal());
    EXPECT_EQ(s.legacyStateFileURLs(), std::vector<fs::path>{legacy.lexically_normal() / "dockState.json"});
}

// MARK: loading

TEST_F(DockStore, FirstRunWithNothingAnywhereGivesAnEmptyConfiguration) {
    const auto data = store().loadDockData();
    EXPECT_EQ(data.version, 5);
    EXPECT_TRUE(data.docks.empty());
    EXPECT_EQ(data.globalSettings.defaultIconSize, 45.0);
    EXPECT_EQ(data.globalSettings.animationSpeed, 1.0);
    // The empty result alone would not tell a recognised first run from a failure that was
    // swallowed.
    EXPECT_TRUE(logs.contains("No dock state or backups found - first run detected", "Persistence"));
}

TEST_F(DockStore, NothingAnywhereOnAnExistingInstallIsConfigurationMissing) {
    for (const char* marker : {"hasSeenV4Onboarding", "appSettingsVersion",
                               "com.wharfSide.screenIdentityRegistry.v2", "respectDockSpaceMigrated"}) {
        // Each marker gets a defaults file of its own, so that one set in an earlier round cannot
        // vouch for the next.
        platform::UserDefaults markers(folder / (std::string(marker) + ".json"));
        // For these four keys it is enough that they are present; the value is a text with no
        // meaning.
        markers.set(marker, "anything");
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        const DockPersistenceManager s(options, markers, clock);
        try {
            s.loadDockData();
            // Unlike FAIL, this does not leave the test, so the remaining markers are still tried.
            ADD_FAILURE() << marker;
        } catch (const PersistenceError& error) {
            EXPECT_EQ(error.kind(), PersistenceError::Kind::configurationMissing);
            EXPECT_STREQ(
                error.what(),
                "Wharfside could not find dockState.json, any automatic backup, or an emergency snapshot, "
                "even though this does not look like a first run. A fresh dock configuration was started; "
                "if you have an exported backup, you can import it from Settings > Import / Export.");
        }
    }
    // The updater's flag counts only when it is true; UI-testing runs are always first runs.
    defaults.set("SUHasLaunchedBefore", false);
    // With the flag false the load still counts as a first run, so nothing is thrown although no
    // file exists.
    EXPECT_NO_THROW(store().loadDockData());
    defaults.set("SUHasLaunchedBefore", true);
    EXPECT_THROW(store().loadDockData(), PersistenceError);
    // The flag is still true here; only the argument for UI testing differs from the line before.
    EXPECT_NO_THROW(store(true).loadDockData());
}

TEST_F(DockStore, GarbagePrimaryLoadsTheEmergencyCopyAndStaysUntouched) {
    auto s = store();
    // Saving also leaves an emergency copy in the user defaults. That copy is what the load finds
    // once the file itself has been overwritten with garbage.
    s.save(configurationWithDocks(2));
    writeText(primary(), "{ not json");
    const auto data = s.loadDockData();
    EXPECT_EQ(data.docks.size(), 2u);
    // Loading from a fallback must not write the recovered layout over the broken file, which may
    // be all that is left of newer changes.
    EXPECT_EQ(readText(primary()), "{ not json");
    const auto records = logs.records();
    // Compares the whole message, so anything added after the description would fail.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
        return r.message == "Primary dock state failed to load: The dock configuration data is invalid.";
    }));
    EXPECT_TRUE(logs.contains("Loaded dock configuration from emergency snapshot in user defaults"));
    EXPECT_TRUE(logs.contains("Loaded dock state from backup after primary failure"));
}

TEST_F(DockStore, UnreadablePrimaryWithoutAnyBackupIsUnrecoverable) {
    // Well-formed JSON with one wrong type: the icon size is a text. The error must name that
    // field by its path.
    writeText(primary(),
              R"({"version":5,"docks":[],"globalSettings":{"defaultIconSize":"big","animationSpeed":1}})");
    try {
        store().loadDockData();
        FAIL();
    } catch (const PersistenceError& error) {
        EXPECT_EQ(error.kind(), PersistenceError::Kind::unrecoverableConfiguration);
        // rfind with position 0 looks only at the start, so a result of 0 means that the message
        // begins with this text. What follows it is left open.
        EXPECT_EQ(
            std::string(error.what())
                .rfind(
                    "Wharfside could not read dockState.json or any valid backup. Your current file was not "
                    "overwritten. Primary read error: Type mismatch for Double at "
                    "globalSettings.defaultIconSize. ",
                    0),
            0u)
            << error.what();
    }
}

// A file far larger than any layout (1 GiB, sparse, so the test costs no disk) is refused by its
// size without a byte read: the failure says so, the file and every backup stay, the start goes on.
TEST_F(DockStore, AFileFarLargerThanAnyLayoutIsRefusedUnreadAndKept) {
    fs::create_directories(support());
    { std::ofstream(primary().string()); }
    // resize_file needs an existing file, so an empty one is created first, in a block that closes
    // it again. 1 << 30 is 1,073,741,824 bytes; the type on the left keeps the shift in a wide
    // unsigned integer.
    fs::resize_file(primary(), std::uintmax_t{1} << 30);
    fs::create_directories(backups());
    // The backup is just as large. A readable one would be loaded instead, and the error expected
    // below would never come.
    const fs::path backup = backups() / "dockState-20240430.json";
    { std::ofstream(backup.string()); }
    fs::resize_file(backup, std::uintmax_t{1} << 30);
    // This local clock hides the fixture's manual one inside this test: the limit below is about
    // real time, which a manual clock does not measure.
    QElapsedTimer clock;
    clock.start();
    try {
        store().loadDockData();
        FAIL() << "a 1 GiB file loaded";
    } catch (const PersistenceError& error) {
        EXPECT_EQ(error.kind(), PersistenceError::Kind::unrecoverableConfiguration);
        EXPECT_NE(std::string(error.what()).find("Primary read error: Cannot read dockState.json: it is too large."),
                  std::string::npos)
            << error.what();
    }
    EXPECT_LT(clock.elapsed(), 1000) << "nothing of it was read";
    EXPECT_EQ(fs::file_size(primary()), std::uintmax_t{1} << 30);
    EXPECT_EQ(fs::file_size(backup), std::uintmax_t{1} << 30);
}

TEST_F(DockStore, LoadFailureDescriptionsNameTheKindAndThePath) {
    // Turns a text into the description of its decoding error. The error is caught as a plain
    // std::exception, so the description has to find out the actual kind by itself.
    const auto describe = [](const char* text) {
        try {
            decodeDockDataV5(text);
        } catch (const std::exception& error) {
            return DockPersistenceManager::loadFailureDescription(error);
        }
        // A text that decodes after all gives this, which matches none of the expected beginnings
        // and so fails the check.
        return std::string("no error");
    };
    EXPECT_EQ(describe(R"({"docks":[],"globalSettings":{}})")
                  .rfind("Missing required key 'version' at <root>. ", 0),
              0u);
    // A key that is present but null reads differently from one that is absent: "Missing value"
    // against "Missing required key".
    EXPECT_EQ(describe(R"({"version":null,"docks":[],"globalSettings":{}})").rfind("Missing value for ", 0),
              0u);
    EXPECT_EQ(describe(R"({"version":5,"docks":{},"globalSettings":{}})")
                  .rfind("Type mismatch for Array at docks. ", 0),
              0u);
    // The store's own errors pass through with their text unchanged, with nothing added in front
    // or behind.
    EXPECT_EQ(DockPersistenceManager::loadFailureDescription(PersistenceError::invalidData()),
              "The dock configuration data is invalid.");
}

TEST_F(DockStore, ZeroDockPrimaryOnAnExistingInstallFallsBackToANonEmptyBackup) {
    // The guard against an empty layout works only on an existing install; without this mark the
    // empty primary would simply be accepted.
    markExistingInstall();
    auto s = store();
    writeText(primary(), encodeDockDataV5(configurationWithDocks(0)));
    // The emergency copy comes before the dated backups. Being empty too, it has to be passed
    // over, not taken as the first thing that decodes.
    defaults.setData(DockPersistenceManager::kEmergencyCopyKey,
                     bytesFromString(encodeDockDataV5(configurationWithDocks(0))));
    writeText(backups() / "dockState-20240430.json", encodeDockDataV5(configurationWithDocks(2, "Saved")));

    const auto data = s.loadDockData();
    ASSERT_EQ(data.docks.size(), 2u);
    EXPECT_EQ(data.docks[0].metadata.name, "Saved 1");
    EXPECT_TRUE(logs.contains(
        "Primary dock state decoded to zero docks on an existing install; loaded non-empty backup instead."));

    // Without a non-empty backup the guard refuses rather than show nothing.
    fs::remove(backups() / "dockState-20240430.json");
    // What remains, the primary and the emergency copy, decodes without error but holds no docks.
    // An exception is right here even though nothing is unreadable.
    try {
        s.loadDockData();
        FAIL();
    } catch (const PersistenceError& error) {
        EXPECT_EQ(error.kind(), PersistenceError::Kind::unrecoverableConfiguration);
        EXPECT_EQ(
            std::string(error.what()).rfind("Wharfside found dockState.json, but it contains zero docks", 0),
            0u);
    }
    // On a first run an empty primary is what the user left.
    defaults.remove("appSettingsVersion");
    // The same store object now accepts the empty primary, so whether this is a first run is
    // decided at each load and not once when the store is made.
    EXPECT_TRUE(s.loadDockData().docks.empty());
}

TEST_F(DockStore, MissingPrimaryTriesTheEmergencyCopyThenBackupsNewestFirstThenTheRecoveryFile) {
    auto s = store();
    // Each source carries its own dock name, so the name that comes back tells which one was used.
    // The sources are then removed one at a time, best first.
    writeText(support() / "dockState.recovery.json", encodeDockDataV5(configurationWithDocks(1, "Recovery")));
    writeText(support() / "dockState.json.backup", encodeDockDataV5(configurationWithDocks(1, "Copy")));
    writeText(backups() / "dockState-20240428.json", encodeDockDataV5(configurationWithDocks(1, "Older")));
    // Lies between the two good dated files. Once the newest is gone, the load must step over this
    // one to reach the older file.
    writeText(backups() / "dockState-20240429.json", "garbage");
    writeText(backups() / "dockState-20240430-081500.json",
              encodeDockDataV5(configurationWithDocks(1, "Newest")));
    defaults.setData(DockPersistenceManager::kEmergencyCopyKey,
                     bytesFromString(encodeDockDataV5(configurationWithDocks(1, "Emergency"))));

    // Loads afresh on every call, so each removal below takes effect. at(0) throws if the layout
    // has no docks, where an index would be undefined.
    const auto name = [&] { return s.loadDockData().docks.at(0).metadata.name; };
    EXPECT_EQ(name(), "Emergency 1");
    EXPECT_TRUE(logs.contains("Loaded dock state from backup because primary file is missing"));
    defaults.remove(DockPersistenceManager::kEmergencyCopyKey);
    EXPECT_EQ(name(), "Newest 1");
    fs::remove(backups() / "dockState-20240430-081500.json");
    EXPECT_EQ(name(), "Older 1");
    // Takes the unreadable dated file away as well, leaving only the plain copy and the recovery
    // file.
    fs::remove_all(backups());
    EXPECT_EQ(name(), "Copy 1");
    fs::remove(support() / "dockState.json.backup");
    EXPECT_EQ(name(), "Recovery 1");
    EXPECT_TRUE(logs.contains("Loaded dock configuration recovery candidate: " +
                              (support() / "dockState.recovery.json").lexically_normal().string()));
}

TEST_F(DockStore, ExistingInstallSkipsEmptyCandidatesButAFirstRunTakesThem) {
    writeText(backups() / "dockState-20240430.json", encodeDockDataV5(configurationWithDocks(0)));
    EXPECT_TRUE(store().loadDockData().docks.empty());
    // Set only after the first load. The same empty backup that was just accepted is now passed
    // over, and as nothing else is there, the load fails.
    markExistingInstall();
    EXPECT_THROW(store().loadDockData(), PersistenceError);
}

TEST_F(DockStore, CandidatesListEachFileOnceInOrderAndOnlyExistingOnes) {
    const auto legacy = folder / "legacy";
    // "{}" lacks the required version and would not load, so the list must be made from the files'
    // presence, without decoding them.
    writeText(legacy / "dockState.json", "{}");
    writeText(legacy / "Backups" / "dockState-20240101.json", "{}");
    writeText(legacy / "dockState.json.pre-migration-backup", "{}");
    writeText(support() / "dockState.json.backup", "{}");
    writeText(backups() / "dockState-20240102.json", "{}");
    writeText(support() / "dockState.recovery.json", "{}");
    // The same legacy folder given twice, once through a detour: listed once.
    const auto s = store(false, {legacy, folder / "legacy" / ".." / "legacy"});
    // The store's own folder comes first, then the legacy folder in the same spirit: the state
    // file, its dated backups and its copy from before migration. The recovery file comes last
    // although it lies in the store's own folder. The emergency copy is missing from this list
    // because it lives in the user defaults and is not a file.
    const std::vector<fs::path> expected = {backups() / "dockState-20240102.json",
                                            support() / "dockState.json.backup",
                                            legacy / "dockState.json",
                                            legacy / "Backups" / "dockState-20240101.json",
                                            legacy / "dockState.json.pre-migration-backup",
                                            support() / "dockState.recovery.json"};
    EXPECT_EQ(s.candidateStateFiles(), expected);
}

// MARK: dated backups

TEST_F(DockStore, BackupsAreDatedByTheirNameAndListedNewestFirst) {
    const auto s = store();
    writeText(backups() / "dockState-20240101.json", "{}");
    writeText(backups() / "dockState-20240102-101010.json", "{}");
    writeText(backups() / "dockState-draft.json", "{}");
    writeText(backups() / "notes.json", "{}");
    writeText(backups() / "dockState-20240103.txt", "{}");
    writeText(backups() / ".dockState-20240104.json", "{}");
    const auto& service = s.backupService();
    // Both names give the start of their day: the 101010 in the second one has no effect on the
    // date.
    EXPECT_EQ(service.backupDate(backups() / "dockState-20240101.json"), localNoonish(2024, 1, 1, 0));
    EXPECT_EQ(service.backupDate(backups() / "dockState-20240102-101010.json"), localNoonish(2024, 1, 2, 0));
    // No stamp in the name: the file's own date, which is now-ish.
    EXPECT_GT(service.backupDate(backups() / "dockState-draft.json"), localNoonish(2024, 1, 3));
    // The draft comes first because its file was written just now, long after the stamps of 2024.
    // Left out are the name without the dockState- prefix, the one with another extension and the
    // hidden one that starts with a dot.
    const std::vector<fs::path> expected = {backups() / "dockState-draft.json",
                                            backups() / "dockState-20240102-101010.json",
                                            backups() / "dockState-20240101.json"};
    EXPECT_EQ(service.backupFiles(), expected);
    // The fixture's clock stands at 1 May 2024. The name holds the day and no time, so another
    // backup on that day has the same path.
    EXPECT_EQ(service.backupURL(clock.now()), backups() / "dockState-20240501.json");
}

TEST_F(DockStore, PruningKeepsTheNewestFileOfEachOfTheLastSevenDays) {
    const auto s = store();
    writeText(backups() / "dockState-20240501.json", "{}");
    writeText(backups() / "dockState-20240430.json", "{}");
    writeText(backups() / "dockState-20240430-235959.json", "{}");
    writeText(backups() / "dockState-20240425.json", "{}");
    writeText(backups() / "dockState-20240424.json", "{}");
    writeText(backups() / "dockState-20240421.json", "{}");
    writeText(backups() / "dockState-20240601.json", "{}");
    // Today counts as one of the seven days, so they run from 25 April to 1 May. The second number
    // limits how many files may stay; 80 is far above what is here and removes nothing.
    s.backupService().pruneBackups(7, 80);
    // Of the two files of 30 April the second in the listing ("-" sorts before ".") goes; the 24th is
    // before the cut-off (the 25th); a future day stays.
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"dockState-20240425.json", "dockState-20240430-235959.json",
                                        "dockState-20240501.json", "dockState-20240601.json"}));
    // Now the limit on the number decides. The two newest stay, and the future day takes one of
    // those places, so only one file from the past week is left.
    s.backupService().pruneBackups(7, 2);
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"dockState-20240501.json", "dockState-20240601.json"}));
}

}  // namespace
}  // namespace wharfside::testing
