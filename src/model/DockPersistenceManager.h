#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DockDataV5.h"
#include "PersistenceError.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace wharfside {

// One dated backup, for lists. Identified by its path.
struct DockConfigurationBackup {
    std::filesystem::path url;
    Date createdAt;
    std::int64_t dockCount = 0;
    std::int64_t elementCount = 0;
    std::int64_t byteCount = 0;
};

// The dated backups in the "Backups" folder: "dockState-" + day stamp + ".json", one per local day.
class DockConfigurationBackupService {
  public:
    DockConfigurationBackupService(std::filesystem::path backupDirectory, const platform::Clock& clock);

    const std::filesystem::path& backupDirectoryURL() const { return backupDirectory_; }

    std::filesystem::path backupURL(Date date) const;
    // Newest first; a folder that cannot be listed gives none.
    std::vector<std::filesystem::path> backupFiles() const;
    // From the day stamp in the name, else the file's creation or modification date.
    Date backupDate(const std::filesystem::path& file) const;
    // When it was written, as lists show it: its last write where that falls on the day its name
    // gives (a day's backup is written at any hour of it), else that day.
    Date writtenDate(const std::filesystem::path& file) const;

    void ensureBackupDirectory() const;
    std::optional<std::filesystem::path> createBackup(const std::filesystem::path& source,
                                                      bool replaceExisting) const;
    bool isBackupFromToday(const std::filesystem::path& file) const;
    // Keeps the newest file of each of the last maxAgeDays days, at most maxCount files.
    void pruneBackups(int maxAgeDays, int maxCount) const;

  private:
    std::filesystem::path backupDirectory_;
    const platform::Clock& clock_;
};

// The store of the dock configuration: "dockState.json" in the support folder with its backup copy,
// dated backups, recovery side file and the emergency copy in the user defaults. Loading never
// writes; saving never writes bytes that would not load again, and never overwrites an unreadable
// file without moving it aside first.
class DockPersistenceManager {
  public:
    struct Options {
        // The support folder; the default is the XDG data folder's "Wharfside".
        std::optional<std::filesystem::path> supportDirectory;
        std::vector<std::filesystem::path> legacySupportDirectories;
        // UI-testing runs treat every load as a first run.
        bool uiTesting = false;
    };

    DockPersistenceManager(Options options, platform::UserDefaults& userDefaults,
                           const platform::Clock& clock);

    // The store of the running application: honours "WHARFSIDE_SUPPORT_DIR" in UI-testing mode.
    static DockPersistenceManager& shared();

    static constexpr const char* kEmergencyCopyKey = "com.wharfSide.emergencyDockState.v1";
    static constexpr int kBackupMaxAgeDays = 7;
    static constexpr int kBackupMaxCount = 80;
    // The largest layout within its bounds (model/DockLayoutBounds.h) is a few megabytes written; a
    // dock file, backup or emergency copy far past that is no layout of ours and is refused by its
    // size, unread, so that it cannot take a start's memory.
    static constexpr std::int64_t kMaximumFileBytes = 64 * 1024 * 1024;

    const std::filesystem::path& supportDirectoryURL() const { return supportDirectory_; }
    const std::filesystem::path& fileURL() const { return fileURL_; }
    const std::filesystem::path& backupURL() const { return backupURL_; }
    const std::filesystem::path& recoveryFileURL() const { return recoveryFileURL_; }
    const DockConfigurationBackupService& backupService() const { return backupService_; }
    const std::vector<std::filesystem::path>& legacySupportDirectories() const {
        return legacySupportDirectories_;
    }

    // Loading.
    DockDataV5 loadDockData() const;
    DockDataV5 decodeConfiguration(std::string_view bytes, int* readVersion = nullptr) const;
    static int formatVersion(std::string_view bytes);
    bool hasEmergencySnapshot() const;
    std::vector<std::filesystem::path> legacyStateFileURLs() const;
    bool isExistingInstall() const;
    // Fixes the answer of isExistingInstall for the rest of the run. Called at start, before anything
    // of this run writes one of the markers (the application settings do on their first read).
    void captureInstallState();
    std::vector<std::filesystem::path> candidateStateFiles() const;
    std::optional<DockDataV5> loadRecoveryCandidate(bool requireNonEmpty) const;
    DockDataV5 recoverFromZeroDockPrimary(DockDataV5 data, bool isExistingInstall) const;
    static std::string loadFailureDescription(const std::exception& error);

    // Saving.
    // The file's bytes for the configuration, checked to load again; kept for a write of the same
    // configuration that follows. Throws EncodeError for a text that is not UTF-8 (or a number that
    // is not finite), DecodeError for bytes that would not load.
    const std::string& encode(const DockDataV5& data) const;
    // Removes what writes of this store that were cut short (a kill, a full disk) left behind.
    void removeLeftoverTemporaryFiles() const;
    // The first changing save of a day first writes the day's backup, unless a readable one exists.
    void save(const DockDataV5& data) const;
    // A save that first keeps a readable file it would change as the copy `writePreRestoreCopy`
    // writes, and writes nothing when that copy cannot be written. True when the file was replaced.
    bool saveKeepingReplacedCopy(const DockDataV5& data) const;
    void writeRecoveryFile(const DockDataV5& data) const;
    void ensureSupportDirectory() const;
    void preserveUnreadablePrimary() const;
    std::vector<DockConfigurationBackup> listBackups() const;
    // Only files of the "Backups" folder are restored; anything else is `backupNotFound`. A readable
    // current file is first copied to "dockState.pre-restore-<yyyyMMdd-HHmmss>.json" beside it.
    DockDataV5 restoreBackup(const std::filesystem::path& backup) const;
    // That copy, never over an earlier one; its path. Throws when it cannot be written.
    std::filesystem::path writePreRestoreCopy() const;

    // The sandbox container's own support folder for a support folder inside a container, if any.
    static std::optional<std::filesystem::path> containerSupportDirectory(
        const std::filesystem::path& support);

  private:
    bool decodes(const std::optional<std::string>& bytes) const;
    bool hasReadableBackupForToday() const;
    void setAsideUnreadableBackupOfToday() const;
    void refreshBackupCopy() const;
    void finishWrite(const std::string& bytes) const;

    std::filesystem::path supportDirectory_;
    std::filesystem::path fileURL_;
    std::filesystem::path backupURL_;
    std::filesystem::path recoveryFileURL_;
    DockConfigurationBackupService backupService_;
    std::vector<std::filesystem::path> legacySupportDirectories_;
    platform::UserDefaults& userDefaults_;
    const platform::Clock& clock_;
    bool uiTesting_;
    std::optional<bool> capturedExistingInstall_;
    // The last configuration encoded and the bytes it gave, which decoded (or, after a load, the
    // primary file's own bytes of the current version and what they decoded to): saving it again, as
    // the coordinator does after every debounce and once after a start, needs neither encoding nor
    // checking.
    struct Encoded {
        DockDataV5 data;
        std::string bytes;
    };
    mutable std::optional<Encoded> lastEncoded_;
};

// The day stamp "yyyyMMdd" and time stamp "yyyyMMdd-HHmmss" of a date in local time.
std::string backupDayStamp(Date date);
std::string backupTimeStamp(Date date);

}  // namespace wharfside
