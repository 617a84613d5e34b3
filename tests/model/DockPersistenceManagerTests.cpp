// The dock configuration store: where files live, the load road with its fallbacks, and safe saving.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationDecoding.h"
#include "model/DockPersistenceManager.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// 2024-05-01 10:00:00 local time, so day stamps do not depend on the machine's zone.
Date localNoonish(int year, int month, int day, int hour = 10) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return Date::fromUnixSeconds(static_cast<double>(std::mktime(&tm)));
}

DockDataV5 configurationWithDocks(int count, const std::string& name = "Dock") {
    DockDataV5 data;
    for (int i = 0; i < count; ++i) {
        DockDataV5::DockConfiguration dock;
        dock.id = Uuid::generate();
        dock.metadata = {name + " " + std::to_string(i + 1), at("2024-05-01T10:00:00Z"),
                         at("2024-05-01T10:00:00Z")};
        dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#000000FF"};
        dock.appearance.iconSize = 48;
        dock.behavior.mode = {"floating"};
        dock.behavior.collapse.mode = "none";
        dock.position.coordinates = {100, 100};
        data.docks.push_back(dock);
    }
    return data;
}

class DockStore : public ::testing::Test {
  protected:
    DockStore() : defaults(folder / "defaults.json"), clock(localNoonish(2024, 5, 1)) {}

    DockPersistenceManager store(bool uiTesting = false, std::vector<fs::path> legacy = {}) {
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        options.legacySupportDirectories = std::move(legacy);
        options.uiTesting = uiTesting;
        return DockPersistenceManager(options, defaults, clock);
    }

    fs::path support() const { return folder / "Wharfside"; }
    fs::path primary() const { return support() / "dockState.json"; }
    fs::path backups() const { return support() / "Backups"; }
    void markExistingInstall() { defaults.set("appSettingsVersion", std::int64_t{3}); }
    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(backups(), ec))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> supportNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(support())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    platform::UserDefaults defaults;
    platform::sim::ManualClock clock;
    platform::LogCapture logs;
};

// MARK: locations

TEST(DockStoreLocations, ContainerFolderIsFoundOnlyInsideASandboxContainer) {
    struct Case {
        const char* support;
        std::optional<const char*> container;
    };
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
    const auto s = store(false, {legacy, support(), folder / "old" / ".", legacy / ".." / "old"});
    EXPECT_EQ(s.fileURL(), primary());
    EXPECT_EQ(s.backupURL(), support() / "dockState.json.backup");
    EXPECT_EQ(s.recoveryFileURL(), support() / "dockState.recovery.json");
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
    EXPECT_TRUE(logs.contains("No dock state or backups found - first run detected", "Persistence"));
}

TEST_F(DockStore, NothingAnywhereOnAnExistingInstallIsConfigurationMissing) {
    for (const char* marker : {"hasSeenV4Onboarding", "appSettingsVersion",
                               "com.wharfSide.screenIdentityRegistry.v2", "respectDockSpaceMigrated"}) {
        platform::UserDefaults markers(folder / (std::string(marker) + ".json"));
        markers.set(marker, "anything");
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        const DockPersistenceManager s(options, markers, clock);
        try {
            s.loadDockData();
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
    EXPECT_NO_THROW(store().loadDockData());
    defaults.set("SUHasLaunchedBefore", true);
    EXPECT_THROW(store().loadDockData(), PersistenceError);
    EXPECT_NO_THROW(store(true).loadDockData());
}

TEST_F(DockStore, GarbagePrimaryLoadsTheEmergencyCopyAndStaysUntouched) {
    auto s = store();
    s.save(configurationWithDocks(2));
    writeText(primary(), "{ not json");
    const auto data = s.loadDockData();
    EXPECT_EQ(data.docks.size(), 2u);
    EXPECT_EQ(readText(primary()), "{ not json");
    const auto records = logs.records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
        return r.message == "Primary dock state failed to load: The dock configuration data is invalid.";
    }));
    EXPECT_TRUE(logs.contains("Loaded dock configuration from emergency snapshot in user defaults"));
    EXPECT_TRUE(logs.contains("Loaded dock state from backup after primary failure"));
}

TEST_F(DockStore, UnreadablePrimaryWithoutAnyBackupIsUnrecoverable) {
    writeText(primary(),
              R"({"version":5,"docks":[],"globalSettings":{"defaultIconSize":"big","animationSpeed":1}})");
    try {
        store().loadDockData();
        FAIL();
    } catch (const PersistenceError& error) {
        EXPECT_EQ(error.kind(), PersistenceError::Kind::unrecoverableConfiguration);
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

TEST_F(DockStore, LoadFailureDescriptionsNameTheKindAndThePath) {
    const auto describe = [](const char* text) {
        try {
            decodeDockDataV5(text);
        } catch (const std::exception& error) {
            return DockPersistenceManager::loadFailureDescription(error);
        }
        return std::string("no error");
    };
    EXPECT_EQ(describe(R"({"docks":[],"globalSettings":{}})")
                  .rfind("Missing required key 'version' at <root>. ", 0),
              0u);
    EXPECT_EQ(describe(R"({"version":null,"docks":[],"globalSettings":{}})").rfind("Missing value for ", 0),
              0u);
    EXPECT_EQ(describe(R"({"version":5,"docks":{},"globalSettings":{}})")
                  .rfind("Type mismatch for Array at docks. ", 0),
              0u);
    EXPECT_EQ(DockPersistenceManager::loadFailureDescription(PersistenceError::invalidData()),
              "The dock configuration data is invalid.");
}

TEST_F(DockStore, ZeroDockPrimaryOnAnExistingInstallFallsBackToANonEmptyBackup) {
    markExistingInstall();
    auto s = store();
    writeText(primary(), encodeDockDataV5(configurationWithDocks(0)));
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
    EXPECT_TRUE(s.loadDockData().docks.empty());
}

TEST_F(DockStore, MissingPrimaryTriesTheEmergencyCopyThenBackupsNewestFirstThenTheRecoveryFile) {
    auto s = store();
    writeText(support() / "dockState.recovery.json", encodeDockDataV5(configurationWithDocks(1, "Recovery")));
    writeText(support() / "dockState.json.backup", encodeDockDataV5(configurationWithDocks(1, "Copy")));
    writeText(backups() / "dockState-20240428.json", encodeDockDataV5(configurationWithDocks(1, "Older")));
    writeText(backups() / "dockState-20240429.json", "garbage");
    writeText(backups() / "dockState-20240430-081500.json",
              encodeDockDataV5(configurationWithDocks(1, "Newest")));
    defaults.setData(DockPersistenceManager::kEmergencyCopyKey,
                     bytesFromString(encodeDockDataV5(configurationWithDocks(1, "Emergency"))));

    const auto name = [&] { return s.loadDockData().docks.at(0).metadata.name; };
    EXPECT_EQ(name(), "Emergency 1");
    EXPECT_TRUE(logs.contains("Loaded dock state from backup because primary file is missing"));
    defaults.remove(DockPersistenceManager::kEmergencyCopyKey);
    EXPECT_EQ(name(), "Newest 1");
    fs::remove(backups() / "dockState-20240430-081500.json");
    EXPECT_EQ(name(), "Older 1");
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
    markExistingInstall();
    EXPECT_THROW(store().loadDockData(), PersistenceError);
}

TEST_F(DockStore, CandidatesListEachFileOnceInOrderAndOnlyExistingOnes) {
    const auto legacy = folder / "legacy";
    writeText(legacy / "dockState.json", "{}");
    writeText(legacy / "Backups" / "dockState-20240101.json", "{}");
    writeText(legacy / "dockState.json.pre-migration-backup", "{}");
    writeText(support() / "dockState.json.backup", "{}");
    writeText(backups() / "dockState-20240102.json", "{}");
    writeText(support() / "dockState.recovery.json", "{}");
    // The same legacy folder given twice, once through a detour: listed once.
    const auto s = store(false, {legacy, folder / "legacy" / ".." / "legacy"});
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
    EXPECT_EQ(service.backupDate(backups() / "dockState-20240101.json"), localNoonish(2024, 1, 1, 0));
    EXPECT_EQ(service.backupDate(backups() / "dockState-20240102-101010.json"), localNoonish(2024, 1, 2, 0));
    // No stamp in the name: the file's own date, which is now-ish.
    EXPECT_GT(service.backupDate(backups() / "dockState-draft.json"), localNoonish(2024, 1, 3));
    const std::vector<fs::path> expected = {backups() / "dockState-draft.json",
                                            backups() / "dockState-20240102-101010.json",
                                            backups() / "dockState-20240101.json"};
    EXPECT_EQ(service.backupFiles(), expected);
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
    s.backupService().pruneBackups(7, 80);
    // Of the two files of 30 April the second in the listing ("-" sorts before ".") goes; the 24th is
    // before the cut-off (the 25th); a future day stays.
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"dockState-20240425.json", "dockState-20240430-235959.json",
                                        "dockState-20240501.json", "dockState-20240601.json"}));
    s.backupService().pruneBackups(7, 2);
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"dockState-20240501.json", "dockState-20240601.json"}));
}

// MARK: saving

TEST_F(DockStore, SavesOverTwoDaysKeepOneDatedBackupADayAndSkipUnchangedWrites) {
    auto s = store();
    const auto first = configurationWithDocks(1, "First");
    s.save(first);
    EXPECT_EQ(readText(primary()), encodeDockDataV5(first));
    EXPECT_TRUE(backupNames().empty()) << "no backup of a file that did not exist";
    EXPECT_FALSE(fs::exists(support() / "dockState.json.backup"));

    const auto second = configurationWithDocks(1, "Second");
    s.save(second);
    EXPECT_EQ(backupNames(), std::vector<std::string>{"dockState-20240501.json"});
    EXPECT_EQ(readText(backups() / "dockState-20240501.json"), encodeDockDataV5(first));
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    EXPECT_EQ(readText(primary()), encodeDockDataV5(second));

    const auto third = configurationWithDocks(1, "Third");
    s.save(third);
    EXPECT_EQ(backupNames(), std::vector<std::string>{"dockState-20240501.json"});
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    const auto emergency = defaults.data(DockPersistenceManager::kEmergencyCopyKey);
    ASSERT_TRUE(emergency);
    EXPECT_EQ(stringFromBytes(*emergency), encodeDockDataV5(third));

    // Unchanged: nothing written, the recovery file stays, the line is logged.
    writeText(support() / "dockState.recovery.json", "side");
    const auto before = fs::last_write_time(primary());
    s.save(third);
    EXPECT_EQ(fs::last_write_time(primary()), before);
    EXPECT_TRUE(fs::exists(support() / "dockState.recovery.json"));
    EXPECT_TRUE(logs.contains("Dock state unchanged; skipped disk write", "Persistence"));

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
    const std::string current = " " + encodeDockDataV5(docks);
    struct Case {
        const char* what;
        std::string onDisk;
        bool changeBeforeSaving;
        bool keptAsItWas;
    };
    const Case cases[] = {
        {"current version, unchanged", current, false, true},
        {"earlier version, unchanged", readText(fixturePath("dockState-v4.json")), false, false},
        {"current version, changed", current, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(support());
        fs::create_directories(support());
        writeText(primary(), c.onDisk);
        auto s = store();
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
        EXPECT_EQ(encodeDockDataV5(decodeConfiguration(stringFromBytes(*emergency), clock.now())),
                  encodeDockDataV5(loaded));
    }
}

TEST_F(DockStore, ADatedBackupCutShortIsNoBackupAndARealOneTakesItsPlace) {
    const auto first = configurationWithDocks(1, "First");
    const auto second = configurationWithDocks(1, "Second");
    const std::string firstBytes = encodeDockDataV5(first);
    struct Case {
        const char* what;
        std::string today;
        bool keptAside;
    };
    const Case cases[] = {{"empty", "", false},
                          {"cut short", firstBytes.substr(0, firstBytes.size() / 2), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(support());
        auto s = store();
        s.save(first);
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
    fs::create_symlink("../dotfiles/wharfside-docks.json", primary());
    auto s = store();
    EXPECT_EQ(s.loadDockData().docks[0].metadata.name, "First 1");
    s.save(second);
    EXPECT_TRUE(fs::is_symlink(primary()));
    EXPECT_EQ(fs::read_symlink(primary()), "../dotfiles/wharfside-docks.json");
    EXPECT_EQ(readText(linked), encodeDockDataV5(second));
    EXPECT_EQ(readText(backups() / "dockState-20240501.json"), encodeDockDataV5(first));
    EXPECT_EQ(readText(support() / "dockState.json.backup"), encodeDockDataV5(first));
    EXPECT_EQ(std::distance(fs::directory_iterator(linked.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
}

TEST_F(DockStore, LeftoversOfWritesCutShortAreRemovedAtTheNextStart) {
    const auto dotfiles = folder / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(backups());
    fs::create_symlink(dotfiles / "docks.json", primary());
    const std::vector<fs::path> leftovers = {
        dotfiles / ".docks.json.tmp-a1B2c3",  // the primary's, written through its link
        support() / ".dockState.json.tmp-a1B2c3",
        support() / ".dockState.json.backup.tmp-d4E5f6",
        support() / ".dockState.recovery.json.tmp-g7H8i9",
        backups() / ".dockState-20240430.json.tmp-j0K1l2",
        folder / ".defaults.json.com.wharfSide.emergencyDockState.v1.data.tmp-m3N4o5",
    };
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
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(DockStore, TheEmergencyCopyOfALargeConfigurationIsWrittenOnlyWhenItChanges) {
    const auto copy = folder / "defaults.json.com.wharfSide.emergencyDockState.v1.data";
    const auto first = configurationWithDocks(60, "First");
    ASSERT_GE(encodeDockDataV5(first).size(), platform::UserDefaults::kSideFileThreshold);
    auto s = store();
    s.save(first);
    EXPECT_EQ(readText(copy), encodeDockDataV5(first));
    const auto written = inodeOf(copy);

    s.save(first);
    EXPECT_TRUE(logs.contains("Dock state unchanged; skipped disk write", "Persistence"));
    EXPECT_EQ(inodeOf(copy), written) << "an unchanged copy was written again";
    defaults.set("dockHoverPreviewDelay", 0.5);
    defaults.flush();
    EXPECT_EQ(inodeOf(copy), written) << "another setting wrote the copy";
    EXPECT_LT(fs::file_size(folder / "defaults.json"), 1000u);

    const auto second = configurationWithDocks(61, "Second");
    s.save(second);
    EXPECT_NE(inodeOf(copy), written);
    EXPECT_EQ(readText(copy), encodeDockDataV5(second));

    // A restore without the primary finds the copy, in this run and the next.
    fs::remove(primary());
    EXPECT_TRUE(s.hasEmergencySnapshot());
    EXPECT_EQ(encodeDockDataV5(s.loadDockData()), encodeDockDataV5(second));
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
    writeText(folder / "defaults.json", Json{{DockPersistenceManager::kEmergencyCopyKey,
                                              {{"$data", base64Encode(bytesFromString(bytes))}}},
                                             {"appSettingsVersion", 3}}
                                            .dump(2));
    defaults.synchronize();
    auto s = store();
    EXPECT_TRUE(s.hasEmergencySnapshot());
    EXPECT_EQ(encodeDockDataV5(s.loadDockData()), bytes);
    EXPECT_FALSE(fs::exists(primary()));

    s.save(data);
    defaults.flush();
    EXPECT_EQ(readText(folder / "defaults.json.com.wharfSide.emergencyDockState.v1.data"), bytes);
    const Json settings = Json::parse(readText(folder / "defaults.json"));
    EXPECT_EQ(settings[DockPersistenceManager::kEmergencyCopyKey],
              (Json{{"$dataFile", "defaults.json.com.wharfSide.emergencyDockState.v1.data"}}));
    EXPECT_EQ(settings["appSettingsVersion"], 3);
    fs::remove(primary());
    EXPECT_EQ(encodeDockDataV5(store().loadDockData()), bytes);
}

TEST_F(DockStore, SavingOverAnUnreadablePrimaryMovesItAsideFirst) {
    auto s = store();
    writeText(primary(), "not a configuration");
    s.save(configurationWithDocks(1));
    EXPECT_TRUE(fs::exists(support() / "dockState.json.corrupt-20240501-100000"));
    EXPECT_EQ(readText(support() / "dockState.json.corrupt-20240501-100000"), "not a configuration");
    EXPECT_TRUE(
        logs.contains("Preserved unreadable dockState.json as dockState.json.corrupt-20240501-100000"));
    EXPECT_TRUE(backupNames().empty());
    EXPECT_FALSE(fs::exists(support() / "dockState.json.backup"));
}

TEST_F(DockStore, SavingRecreatesAMissingSupportFolder) {
    auto s = store();
    fs::remove_all(support());
    s.save(configurationWithDocks(1));
    EXPECT_TRUE(fs::exists(primary()));
    EXPECT_TRUE(logs.contains("Application Support folder is missing; recreating it before save"));
}

TEST_F(DockStore, NothingIsWrittenWhenTheConfigurationCannotBeEncoded) {
    auto s = store();
    s.save(configurationWithDocks(1));
    const auto before = readText(primary());
    auto broken = configurationWithDocks(1);
    broken.docks[0].appearance.iconSize = std::nan("");
    EXPECT_THROW(s.save(broken), EncodeError);
    EXPECT_EQ(readText(primary()), before);
}

TEST_F(DockStore, TheRecoveryFileLeavesThePrimaryAlone) {
    auto s = store();
    s.save(configurationWithDocks(1, "Primary"));
    const auto primaryBytes = readText(primary());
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
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting is not allowed here";
    struct Unmount {
        fs::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};

    DockPersistenceManager::Options options;
    options.supportDirectory = small / "Wharfside";
    platform::UserDefaults elsewhere(folder / "other-defaults.json");
    const DockPersistenceManager s(options, elsewhere, clock);
    s.save(configurationWithDocks(1, "Old"));
    const auto old = readText(small / "Wharfside" / "dockState.json");
    EXPECT_ANY_THROW(s.save(configurationWithDocks(200, "Too big for the disk")));
    EXPECT_EQ(readText(small / "Wharfside" / "dockState.json"), old);
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(small / "Wharfside"))
            count += entry.path().filename().string().find(".tmp-") != std::string::npos;
        return count;
    };
    EXPECT_EQ(leftovers(), 0);

    ASSERT_EQ(mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_ANY_THROW(s.save(configurationWithDocks(1, "Read-only")));
    EXPECT_EQ(readText(small / "Wharfside" / "dockState.json"), old);
}

// MARK: restore

TEST_F(DockStore, RestoringAnOlderBackupKeepsTheCurrentPrimaryAsTodaysBackup) {
    auto s = store();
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
    EXPECT_EQ(stringFromBytes(*defaults.data(DockPersistenceManager::kEmergencyCopyKey)), chosenBytes);
    EXPECT_FALSE(fs::exists(support() / "dockState.recovery.json"));

    // Today's own backup: no new dated backup, but the backup copy still takes the current primary.
    s.save(configurationWithDocks(1, "Later"));
    const auto later = readText(primary());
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
    s.save(configurationWithDocks(2, "Changed"));
    const auto changed = readText(primary());
    const auto preRestoreCopies = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(support()))
            if (entry.path().filename().string().starts_with("dockState.pre-restore-"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    s.restoreBackup(backups() / "dockState-20240501.json");
    const std::string stamp = backupTimeStamp(clock.now());
    ASSERT_EQ(preRestoreCopies(), std::vector<std::string>{"dockState.pre-restore-" + stamp + ".json"});
    EXPECT_EQ(readText(support() / ("dockState.pre-restore-" + stamp + ".json")), changed);
    EXPECT_NE(readText(primary()), changed);

    // A second restore in the same second keeps both copies.
    const auto restored = readText(primary());
    s.restoreBackup(backups() / "dockState-20240501.json");
    ASSERT_EQ(preRestoreCopies().size(), 2u);
    EXPECT_EQ(readText(support() / ("dockState.pre-restore-" + stamp + "-2.json")), restored);
    // None is a candidate a start would load or a dated backup the page lists.
    EXPECT_EQ(s.listBackups().size(), 1u);
}

TEST_F(DockStore, RestoreAcceptsOnlyExistingFilesOfTheBackupsFolder) {
    auto s = store();
    s.save(configurationWithDocks(1));
    const auto before = supportNames();
    const auto outside = folder / "elsewhere" / "dockState-20240428.json";
    writeText(outside, encodeDockDataV5(configurationWithDocks(2)));
    for (const auto& path :
         {backups() / "dockState-20240101.json", outside, backups() / ".." / "dockState.json",
          backups() / "dockState-20240101.json" / ".."}) {
        try {
            s.restoreBackup(path);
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
    two.docks[0].elements.push_back({DockDataV5::WidgetData{Uuid::generate(), "com.x", {}}});
    writeText(backups() / "dockState-20240430.json", encodeDockDataV5(two));
    writeText(backups() / "dockState-20240429.json", "broken");
    writeText(backups() / "dockState-20240428.json", encodeDockDataV5(configurationWithDocks(1)));
    const auto list = s.listBackups();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].url, backups() / "dockState-20240430.json");
    EXPECT_EQ(list[0].dockCount, 2);
    EXPECT_EQ(list[0].elementCount, 1);
    EXPECT_EQ(list[0].byteCount,
              static_cast<std::int64_t>(fs::file_size(backups() / "dockState-20240430.json")));
    EXPECT_EQ(list[1].createdAt, localNoonish(2024, 4, 28, 0));
}

}  // namespace
}  // namespace wharfside::testing
