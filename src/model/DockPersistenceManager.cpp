/*
 * Keeps the dock configuration on disk and finds the best surviving copy when the primary file
 * fails. A load tries the primary, then the emergency snapshot in the user defaults, then the
 * backup files in a fixed order of preference. A save encodes and test-decodes first, backs up
 * what it is about to replace, writes atomically, and refreshes the snapshot only after the
 * written file has been read back and decoded. Dated backups live in their own folder, where the
 * day in the file name decides order and pruning. The store's methods share one cached pair of
 * configuration and encoded bytes, which lets an unchanged save skip the write.
 */
#include "DockPersistenceManager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <system_error>

#include "ConfigurationDecoding.h"
#include "PersistenceLog.h"
#include "platform/AtomicFile.h"
#include "platform/FileCallPath.h"
#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// These names are the on-disk layout, and the first one is looked up in legacy folders too.
// Changing one leaves files already written under the old name unfound.
constexpr const char* kPrimaryName = "dockState.json";
constexpr const char* kBackupCopyName = "dockState.json.backup";
constexpr const char* kRecoveryName = "dockState.recovery.json";
// Only read here, as a recovery candidate; no method below writes it.
constexpr const char* kPreMigrationName = "dockState.json.pre-migration-backup";
constexpr const char* kBackupsFolder = "Backups";
// The trailing dash matters: it keeps dockState.json itself from matching as a dated backup.
constexpr const char* kBackupPrefix = "dockState-";

// Markers that only an installation that has run before leaves in the user defaults.
constexpr const char* kInstallMarkers[] = {"hasSeenV4Onboarding",
                                           "appSettingsVersion",
                                           "com.wharfSide.screenRegistry",
                                           "com.wharfSide.screenRegistry.baseIdentity",
                                           "com.wharfSide.screenIdentityRegistry.v2",
                                           "respectDockSpaceMigrated"};
// Unlike the markers above, which count by mere presence, this key counts only when its boolean
// value is true.
constexpr const char* kUpdaterLaunchedKey = "SUHasLaunchedBefore";

// The error_code overload turns a failed lookup, such as a folder without search permission, into
// "not there" instead of an exception. Links are followed, so a link to a missing file counts as
// absent.
bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::tm localTime(Date date) {
    // Floor rather than a plain cast, which rounds toward zero: half a second before the epoch
    // must become -1, not 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

Date fromLocal(std::tm tm) {
    // -1 makes mktime work out daylight saving for the date itself. A flag carried over from
    // another hour or day could shift the result by an hour, and pruning and day parsing depend on
    // exact local midnights. mktime also normalises out-of-range fields, which the cutoff in
    // pruneBackups uses.
    tm.tm_isdst = -1;
    return Date::fromUnixSeconds(static_cast<double>(std::mktime(&tm)));
}

Date startOfDay(Date date) {
    std::tm tm = localTime(date);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return fromLocal(tm);
}

std::string format(Date date, const char* pattern) {
    const std::tm tm = localTime(date);
    // The pattern's result and its terminator must fit in these 32 bytes, since strftime leaves
    // the contents unspecified otherwise. The longest one used, a day and time stamp, needs 16.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, pattern, &tm);
    return buffer;
}

// Tests only the two ends of the name, so "dockState-old.json" passes as well; backupDate then
// dates it by its file times.
bool isDatedBackupName(std::string_view name) {
    return name.starts_with(kBackupPrefix) && name.ends_with(".json");
}

// Empty text is refused, so a caller never converts nothing into 0.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and does not check for overflow. The callers pass at most four digits,
// already tested with allDigits.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// "yyyyMMdd" (and "yyyyMMdd-HHmmss") as a local date, checked field by field.
std::optional<Date> parseDayStamp(std::string_view text) {
    if (text.size() != 8 || !allDigits(text)) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so "20250314" becomes 125, 2 and 14.
    tm.tm_year = number(text.substr(0, 4)) - 1900;
    tm.tm_mon = number(text.substr(4, 2)) - 1;
    tm.tm_mday = number(text.substr(6, 2));
    // This admits day 31 for each month; the comparison after the conversion catches the
    // impossible ones.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31) return std::nullopt;
    const int month = tm.tm_mon, day = tm.tm_mday;
    const Date date = fromLocal(tm);
    // mktime rolls an impossible date forward instead of failing. "20250230" comes back as 2
    // March, the month no longer matches, and the text is rejected.
    const std::tm check = localTime(date);
    if (check.tm_mon != month || check.tm_mday != day) return std::nullopt;
    return date;
}

std::optional<Date> parseTimeStamp(std::string_view text) {
    // The length is tested first, so reading index 8 and the slices below stay within the text.
    // The first eight characters are left to parseDayStamp.
    if (text.size() != 15 || text[8] != '-' || !allDigits(text.substr(9))) return std::nullopt;
    auto day = parseDayStamp(text.substr(0, 8));
    if (!day) return std::nullopt;
    const int hours = number(text.substr(9, 2)), minutes = number(text.substr(11, 2)),
              seconds = number(text.substr(13, 2));
    // The time of day is validated but not kept.
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    return day;  // the start of that day
}

std::optional<Date> fileCreationDate(const fs::path& file) {
    struct statx info {};
    // Relative paths resolve against the working directory, and with no flags set a link is
    // followed to its target.
    if (statx(AT_FDCWD, platform::fileCallPath(file), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    // Not every file system records a birth time. The mask tells which fields were really filled
    // in, so without that bit the modification time stands in for it.
    if (info.stx_mask & STATX_BTIME)
        return Date::fromUnixSeconds(static_cast<double>(info.stx_btime.tv_sec) +
                                     info.stx_btime.tv_nsec / 1e9);
    if (info.stx_mask & STATX_MTIME)
        return Date::fromUnixSeconds(static_cast<double>(info.stx_mtime.tv_sec) +
                                     info.stx_mtime.tv_nsec / 1e9);
    return std::nullopt;
}

std::optional<Date> fileModificationDate(const fs::path& file) {
    struct statx info {};
    if (statx(AT_FDCWD, platform::fileCallPath(file), 0, STATX_MTIME, &info) != 0 ||
        !(info.stx_mask & STATX_MTIME))
        return std::nullopt;
    return Date::fromUnixSeconds(static_cast<double>(info.stx_mtime.tv_sec) + info.stx_mtime.tv_nsec / 1e9);
}

// A date before any real file: where a file without any date of its own sorts.
constexpr Date kBeforeAnyFile{-63114076800.0};

// "a/b/../c/." and "a/c" name one folder: compare paths in their normal form, without a trailing slash.
fs::path standardized(const fs::path& path) {
    // Purely textual: links are not resolved, so two routes to one folder through a link still
    // count as different paths.
    auto normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    // Normalising "a/c/." leaves "a/c/", whose file name is empty, and the step above cuts it to
    // "a/c". The root is exempt because it has no shorter form.
    return normal;
}

// The common read for state files, bounded by the store's size limit. Callers take an empty result
// as "not readable" and move on or set the file aside.
std::optional<std::string> readBytes(const fs::path& path) {
    return platform::readWholeFile(path, DockPersistenceManager::kMaximumFileBytes);
}

std::string errorText(const std::exception& error) {
    return error.what();
}

}  // namespace

// The local calendar day as eight digits, such as 20250314. Comparing two of these texts is how
// the code decides that two moments fall on the same day.
std::string backupDayStamp(Date date) {
    return format(date, "%Y%m%d");
}
std::string backupTimeStamp(Date date) {
    return format(date, "%Y%m%d-%H%M%S");
}

// MARK: dated backups

DockConfigurationBackupService::DockConfigurationBackupService(fs::path backupDirectory,
                                                               const platform::Clock& clock)
    : backupDirectory_(std::move(backupDirectory)), clock_(clock) {}

// One name per local day, so a second backup on the same day meets the first one's file.
fs::path DockConfigurationBackupService::backupURL(Date date) const {
    return backupDirectory_ / (std::string(kBackupPrefix) + backupDayStamp(date) + ".json");
}

// Lists the dated backups newest first. Recovery takes the first usable entry and pruning keeps
// the first entry of each day, so both depend on this order.
std::vector<fs::path> DockConfigurationBackupService::backupFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing or unreadable folder sets ec and gives an empty list; an error partway ends the
    // loop with the files found so far.
    for (fs::directory_iterator it(backupDirectory_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (!isDatedBackupName(name)) continue;
        files.push_back(it->path());
    }
    // The folder's own order is arbitrary on Linux; by name it is the same on every run.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<Date, fs::path>> dated;
    dated.reserve(files.size());
    // Each date is worked out once, before sorting, because backupDate may have to ask the file
    // system. The std::move is only a cast here, so backupDate still sees the full path whichever
    // argument is evaluated first.
    for (auto& file : files) dated.emplace_back(backupDate(file), std::move(file));
    // Stable, so files of one day keep their name order: dockState-20250314-101500.json stays
    // ahead of dockState-20250314.json, as both date to the start of that day.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    files.clear();
    for (auto& entry : dated) files.push_back(std::move(entry.second));
    return files;
}

// The name outranks the file's own times, so copying the folder elsewhere does not change a
// backup's day. The file times count only when the name holds no valid day.
Date DockConfigurationBackupService::backupDate(const fs::path& file) const {
    const auto name = file.stem().string();
    if (name.rfind(kBackupPrefix, 0) == 0) {
        // substr clamps to what is left, so a short remainder such as "old" simply fails to parse.
        const std::string_view rest = std::string_view(name).substr(std::string_view(kBackupPrefix).size());
        if (auto day = parseDayStamp(rest.substr(0, 8))) return *day;
        if (auto stamp = parseTimeStamp(rest.substr(0, 15))) return *stamp;
    }
    return fileCreationDate(file).value_or(kBeforeAnyFile);
}

// The name yields only midnight. The modification time adds the hour, but is believed only when it
// falls on the named day: a backup named for 14 March and touched on 20 March is still shown as 14
// March, 00:00.
Date DockConfigurationBackupService::writtenDate(const fs::path& file) const {
    const Date day = backupDate(file);
    const auto written = fileModificationDate(file);
    if (written && backupDayStamp(*written) == backupDayStamp(day)) return *written;
    return day;
}

void DockConfigurationBackupService::ensureBackupDirectory() const {
    // The throwing overload is used, so a folder that cannot be created surfaces as an exception
    // from createBackup.
    if (!fileExists(backupDirectory_)) fs::create_directories(backupDirectory_);
}

// Returns the new path only when a file was written; an unreadable source, or an existing backup
// that may not be replaced, gives nullopt, while failing to create the folder throws. The bytes
// are copied without decoding, so callers check beforehand that the source decodes.
std::optional<fs::path> DockConfigurationBackupService::createBackup(const fs::path& source,
                                                                     bool replaceExisting) const {
    const auto bytes = platform::readWholeFile(source, DockPersistenceManager::kMaximumFileBytes);
    if (!bytes) return std::nullopt;
    ensureBackupDirectory();
    const auto destination = backupURL(clock_.now());
    if (fileExists(destination) && !replaceExisting) return std::nullopt;
    // Whole or not at all: a copy cut short would pass for the day's backup.
    platform::writeFileAtomically(destination, *bytes);
    return destination;
}

// Compares day stamps, not times, so a backup dated to midnight matches any moment of the same
// local day.
bool DockConfigurationBackupService::isBackupFromToday(const fs::path& file) const {
    return backupDayStamp(backupDate(file)) == backupDayStamp(clock_.now());
}

// Keeps one file for each of the newest days inside the age window and deletes the other dated
// backups. maxCount therefore counts days, not files.
void DockConfigurationBackupService::pruneBackups(int maxAgeDays, int maxCount) const {
    const auto files = backupFiles();
    if (files.empty()) return;
    std::tm cutoffDay = localTime(startOfDay(clock_.now()));
    // Today is one of the days, hence the minus 1: with maxAgeDays 7 on 20 March the cutoff is 14
    // March, 00:00. On 3 March 2025 the day field becomes -3, which fromLocal normalises to 25
    // February.
    cutoffDay.tm_mday -= maxAgeDays - 1;
    const Date cutoff = fromLocal(cutoffDay);
    std::set<std::string> keptDays;
    for (const auto& file : files) {
        const Date date = backupDate(file);
        const auto day = backupDayStamp(date);
        // Files arrive newest first, so the first one met for a day wins. With room for two days,
        // files of the 5th, 5th, 4th and 3rd leave one of the 5th and the one of the 4th.
        const bool keep =
            !keptDays.contains(day) && date >= cutoff && keptDays.size() < static_cast<std::size_t>(maxCount);
        if (keep) {
            keptDays.insert(day);
            continue;
        }
        // A file that cannot be deleted does not fail the save that triggered the pruning; a later
        // pruning meets it again.
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

// MARK: the store

DockPersistenceManager::DockPersistenceManager(Options options, platform::UserDefaults& userDefaults,
                                               const platform::Clock& clock)
    : supportDirectory_(options.supportDirectory.value_or(platform::Paths::applicationSupport())),
      fileURL_(supportDirectory_ / kPrimaryName),
      backupURL_(supportDirectory_ / kBackupCopyName),
      recoveryFileURL_(supportDirectory_ / kRecoveryName),
      backupService_(supportDirectory_ / kBackupsFolder, clock),
      userDefaults_(userDefaults),
      clock_(clock),
      uiTesting_(options.uiTesting) {
    // A failure is ignored here so that the store can still be built and load from elsewhere;
    // ensureSupportDirectory tries again, and throws, before a write.
    std::error_code ignored;
    if (!fileExists(supportDirectory_)) fs::create_directories(supportDirectory_, ignored);

    auto legacy = options.legacySupportDirectories;
    // The container's counterpart folder is derived only for the default location. An explicitly
    // chosen support folder brings in no folder beyond those the options list.
    if (!options.supportDirectory)
        if (auto container = containerSupportDirectory(supportDirectory_)) legacy.push_back(*container);
    // The store's own folder must not count as legacy, or its primary file would turn up among its
    // own recovery candidates. Repeated folders are dropped while the order of first mention is
    // kept, because that order is also the order of recovery.
    const auto own = standardized(supportDirectory_);
    std::vector<fs::path> seen;
    for (const auto& folder : legacy) {
        const auto path = standardized(folder);
        if (path == own || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
    }
    legacySupportDirectories_ = std::move(seen);
}

DockPersistenceManager& DockPersistenceManager::shared() {
    // Built once, on the first call, so later changes to the environment have no effect. The
    // folder override is honoured only under UI testing, and an empty value is ignored.
    static DockPersistenceManager store = [] {
        Options options;
        options.uiTesting = platform::isUITesting();
        if (options.uiTesting)
            if (const char* folder = std::getenv("WHARFSIDE_SUPPORT_DIR"); folder && *folder)
                options.supportDirectory = fs::path(folder);
        return DockPersistenceManager(options, platform::UserDefaults::standard(), platform::Clock::system());
    }();
    return store;
}

// Maps a support folder inside a container to the one outside it:
// /Users/u/Library/Containers/x/Data/Library/... gives /Users/u/Library/Application
// Support/Wharfside. Other shapes of path give nullopt.
std::optional<fs::path> DockPersistenceManager::containerSupportDirectory(const fs::path& support) {
    std::vector<std::string> components;
    for (const auto& component : standardized(support)) components.push_back(component.string());
    const auto library = std::find(components.begin(), components.end(), "Library");
    if (library == components.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(library - components.begin());
    // The bound is tested first, so the component reads stay in range. In the example "Library" is
    // component 3, counting the root as 0, and "Data" is component 6.
    if (i + 3 >= components.size() || components[i + 1] != "Containers" || components[i + 3] != "Data")
        return std::nullopt;
    fs::path home;
    for (std::size_t k = 0; k < i; ++k) home /= components[k];
    // Empty when "Library" is the very first component, which leaves no home folder to build on.
    if (home.empty()) return std::nullopt;
    return home / "Library" / "Application Support" / "Wharfside";
}

// MARK: loading

int DockPersistenceManager::formatVersion(std::string_view bytes) {
    // The full qualification reaches the free function; an unqualified name would find this member
    // again and recurse without end.
    return ::wharfside::formatVersion(bytes);
}

DockDataV5 DockPersistenceManager::decodeConfiguration(std::string_view bytes, int* readVersion) const {
    // Passes the store's clock as the current time, so decoding follows the same clock as the
    // backups.
    return ::wharfside::decodeConfiguration(bytes, clock_.now(), readVersion);
}

bool DockPersistenceManager::hasEmergencySnapshot() const {
    // Tells only that a snapshot is stored, not that it decodes.
    return userDefaults_.data(kEmergencyCopyKey).has_value();
}

std::vector<fs::path> DockPersistenceManager::legacyStateFileURLs() const {
    // Paths are built without checking that the files exist.
    std::vector<fs::path> files;
    for (const auto& folder : legacySupportDirectories_) files.push_back(folder / kPrimaryName);
    return files;
}

void DockPersistenceManager::captureInstallState() {
    // Freezes the first answer, so that markers written to the user defaults later in the run
    // cannot turn a first run into an existing install.
    if (!capturedExistingInstall_) capturedExistingInstall_ = isExistingInstall();
}

bool DockPersistenceManager::isExistingInstall() const {
    if (capturedExistingInstall_) return *capturedExistingInstall_;
    for (const char* key : kInstallMarkers)
        if (userDefaults_.contains(key)) return true;
    return userDefaults_.boolValue(kUpdaterLaunchedKey).value_or(false);
}

// The order is the preference, since loadRecoveryCandidate takes the first file that qualifies:
// own dated backups newest first, the backup copy, the pre-migration copy, then the same kinds for
// each legacy folder headed by its primary, and the recovery file last. The store's own primary is
// absent because this list serves when that file has failed.
std::vector<fs::path> DockPersistenceManager::candidateStateFiles() const {
    std::vector<fs::path> candidates = backupService_.backupFiles();
    candidates.push_back(backupURL_);
    candidates.push_back(supportDirectory_ / kPreMigrationName);
    for (const auto& folder : legacySupportDirectories_) {
        candidates.push_back(folder / kPrimaryName);
        // The temporary service is gone once the list has been made, but the returned vector owns
        // its paths and lives for the whole loop.
        for (auto& file : DockConfigurationBackupService(folder / kBackupsFolder, clock_).backupFiles())
            candidates.push_back(std::move(file));
        candidates.push_back(folder / kBackupCopyName);
        candidates.push_back(folder / kPreMigrationName);
    }
    candidates.push_back(recoveryFileURL_);

    std::vector<fs::path> unique;
    for (const auto& candidate : candidates) {
        const auto path = standardized(candidate);
        if (std::find(unique.begin(), unique.end(), path) != unique.end()) continue;
        unique.push_back(path);
    }
    std::erase_if(unique, [](const fs::path& path) { return !fileExists(path); });
    return unique;
}

// Tries the snapshot, then the files, and returns the first that decodes. A candidate that fails
// to decode is passed over silently so that one damaged copy does not hide a good one behind it.
// With requireNonEmpty, a readable configuration with zero docks is passed over too.
std::optional<DockDataV5> DockPersistenceManager::loadRecoveryCandidate(bool requireNonEmpty) const {
    if (auto bytes = userDefaults_.data(kEmergencyCopyKey)) {
        try {
            auto data = decodeConfiguration(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (!(requireNonEmpty && data.docks.empty())) {
                persistenceLog().info("Loaded dock configuration from emergency snapshot in user defaults");
                return data;
            }
        } catch (const std::exception&) {
        }
    }
    for (const auto& file : candidateStateFiles()) {
        auto bytes = readBytes(file);
        if (!bytes) continue;
        try {
            auto data = decodeConfiguration(*bytes);
            if (requireNonEmpty && data.docks.empty()) continue;
            persistenceLog().info("Loaded dock configuration recovery candidate: " + file.string());
            return data;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// Zero docks are legitimate on a first run and suspicious on an existing install. There the result
// is either a non-empty backup or an exception, never the empty configuration.
DockDataV5 DockPersistenceManager::recoverFromZeroDockPrimary(DockDataV5 data, bool isExistingInstall) const {
    if (!isExistingInstall || !data.docks.empty()) return data;
    if (auto backup = loadRecoveryCandidate(true)) {
        persistenceLog().error(
            "Primary dock state decoded to zero docks on an existing install; loaded non-empty backup "
            "instead.");
        return std::move(*backup);
    }
    persistenceLog().error(
        "Primary dock state decoded to zero docks on an existing install, and no non-empty backup was "
        "available.");
    throw PersistenceError::unrecoverableConfiguration(
        "Wharfside found dockState.json, but it contains zero docks even though this looks like an existing "
        "installation. To prevent data loss, a temporary starter dock was opened without saving. Restore an "
        "automatic backup or contact support with diagnostics.");
}

// Reads only; no file is written on any path through here. UI testing counts as a fresh install,
// so an empty configuration loads as it is.
DockDataV5 DockPersistenceManager::loadDockData() const {
    const bool existingInstall = !uiTesting_ && isExistingInstall();
    if (fileExists(fileURL_)) {
        std::string description;
        try {
            // Why it does not read (a pipe, a file far too large) is what the alert tells.
            std::string bytes = platform::readFileWithin(fileURL_, kMaximumFileBytes);
            // Stays 0 unless the decoder reports a version, and the cache below is filled only for
            // the current one.
            int version = 0;
            auto data = decodeConfiguration(bytes, &version);
            // A file of an earlier version is written again in the current one at the next save; an
            // empty one on an existing install gives way to a backup.
            if (version == DockDataV5{}.version && (!existingInstall || !data.docks.empty()))
                lastEncoded_ = Encoded{data, std::move(bytes)};
            // The cache took its own copy, so data can be moved from here. Keeping the file's
            // original bytes there means that saving the unchanged configuration finds them
            // identical on disk and skips the write.
            return recoverFromZeroDockPrimary(std::move(data), existingInstall);
        } catch (const PersistenceError& error) {
            // The zero-dock guard's own verdict is final.
            if (error.kind() == PersistenceError::Kind::unrecoverableConfiguration) throw;
            description = loadFailureDescription(error);
        } catch (const std::exception& error) {
            description = loadFailureDescription(error);
        }
        persistenceLog().error("Primary dock state failed to load: " + description);
        // The install state doubles as the requirement: an existing install accepts only a backup
        // with docks, a fresh one also an empty backup.
        if (auto backup = loadRecoveryCandidate(existingInstall)) {
            persistenceLog().info("Loaded dock state from backup after primary failure");
            return std::move(*backup);
        }
        throw PersistenceError::unrecoverableConfiguration(
            "Wharfside could not read dockState.json or any valid backup. Your current file was not "
            "overwritten. "
            "Primary read error: " +
            description);
    }

    if (auto backup = loadRecoveryCandidate(existingInstall)) {
        persistenceLog().info("Loaded dock state from backup because primary file is missing");
        return std::move(*backup);
    }
    // With nothing left to load, only the install state separates lost data, which is reported by
    // an exception, from a first run, which gets the defaults.
    if (existingInstall) {
        persistenceLog().error(
            "Dock state, backups, and emergency snapshot are all missing on an existing install. Starting a "
            "fresh "
            "configuration.");
        throw PersistenceError::configurationMissing(
            "Wharfside could not find dockState.json, any automatic backup, or an emergency snapshot, even "
            "though "
            "this does not look like a first run. A fresh dock configuration was started; if you have an "
            "exported "
            "backup, you can import it from Settings > Import / Export.");
    }
    persistenceLog().info("No dock state or backups found - first run detected");
    return DockDataV5{};
}

// Decoding errors carry a kind, a subject and a coding path, which are put together into one
// sentence for the log and the alert; other exceptions give their own text.
std::string DockPersistenceManager::loadFailureDescription(const std::exception& error) {
    const auto* decode = dynamic_cast<const DecodeError*>(&error);
    if (!decode) return errorText(error);
    const auto path = describeCodingPath(decode->codingPath());
    switch (decode->kind()) {
        case DecodeError::Kind::TypeMismatch:
            return "Type mismatch for " + decode->subject() + " at " + path + ". " + decode->description();
        case DecodeError::Kind::ValueNotFound:
            return "Missing value for " + decode->subject() + " at " + path + ". " + decode->description();
        case DecodeError::Kind::KeyNotFound:
            return "Missing required key '" + decode->subject() + "' at " + path + ". " +
                   decode->description();
        case DecodeError::Kind::DataCorrupted:
            return "Corrupt value at " + path + ". " + decode->description();
    }
    return errorText(error);
}

// MARK: saving

// Encoding is a function of the configuration and decoding one of the bytes, so equal configurations
// give the same bytes and the same verdict.
const std::string& DockPersistenceManager::encode(const DockDataV5& data) const {
    // The returned reference points into the cache and lasts until a different configuration is
    // encoded or a load refills the cache. Callers must finish with it before then.
    if (lastEncoded_ && lastEncoded_->data == data) return lastEncoded_->bytes;
    // Cleared first, so an encoding that throws leaves no entry behind.
    lastEncoded_.reset();
    auto bytes = encodeDockDataV5(data);
    // Nothing is written that would not load again.
    (void)decodeConfiguration(bytes);
    // Stored only after the test decode has passed, so bytes found in the cache are known to load.
    lastEncoded_ = Encoded{data, std::move(bytes)};
    return lastEncoded_->bytes;
}

// Unlike the constructor, this throws when the folder cannot be made, which stops a save before it
// writes.
void DockPersistenceManager::ensureSupportDirectory() const {
    if (fileExists(supportDirectory_)) return;
    persistenceLog().error("Application Support folder is missing; recreating it before save");
    fs::create_directories(supportDirectory_);
}

void DockPersistenceManager::preserveUnreadablePrimary() const {
    const auto target = supportDirectory_ / ("dockState.json.corrupt-" + backupTimeStamp(clock_.now()));
    std::error_code ec;
    // Renaming within the folder leaves the bytes as they are and frees the primary's name for the
    // write that follows. A failure is logged, not thrown.
    fs::rename(fileURL_, target, ec);
    if (ec)
        persistenceLog().error("Failed to preserve unreadable dockState.json: " + ec.message());
    else
        persistenceLog().error("Preserved unreadable dockState.json as " + target.filename().string());
}

// Turns the decoder's exceptions into a yes or no. Bytes that could not be read count as not
// decoding, so both cases take the same route in save and restoreBackup.
bool DockPersistenceManager::decodes(const std::optional<std::string>& bytes) const {
    if (!bytes) return false;
    try {
        (void)decodeConfiguration(*bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A file with today's date that does not decode is no backup, so save goes on to make a proper
// one.
bool DockPersistenceManager::hasReadableBackupForToday() const {
    for (const auto& file : backupService_.backupFiles())
        if (backupService_.isBackupFromToday(file) && decodes(readBytes(file))) return true;
    return false;
}

// Only called when no file of today reads: an empty one (a copy cut short) is simply replaced, anything
// else in its place is kept under another name.
void DockPersistenceManager::setAsideUnreadableBackupOfToday() const {
    const auto today = backupService_.backupURL(clock_.now());
    std::error_code ec;
    // symlink_status looks at the entry itself, not at what a link leads to. A missing entry, a
    // link or a folder is therefore left alone here, as is an empty file, which createBackup may
    // overwrite.
    if (fs::symlink_status(today, ec).type() != fs::file_type::regular || fs::file_size(today, ec) == 0)
        return;
    if (const auto aside = platform::moveAside(today, ".unreadable"))
        persistenceLog().error("Kept unreadable " + today.filename().string() + " as " +
                               aside->filename().string());
}

void DockPersistenceManager::removeLeftoverTemporaryFiles() const {
    const auto removeFor = [](const fs::path& folder, const std::function<bool(std::string_view)>& isTarget) {
        for (const auto& file : platform::removeLeftoverTemporaryFiles(folder, isTarget))
            persistenceLog().info("Removed the leftover of an interrupted write: " + file.string());
    };
    // The files written under fixed names. The snapshot's side file joins them when the user
    // defaults keep one.
    std::vector<fs::path> files = {fileURL_, backupURL_, recoveryFileURL_};
    if (auto emergencyCopy = userDefaults_.sideFile(kEmergencyCopyKey))
        files.push_back(std::move(*emergencyCopy));
    for (const auto& file : files) {
        // A file that is a link is written where the link leads.
        std::set<fs::path> written = {file};
        // Both the link's folder and its target's folder are searched; the set keeps an ordinary
        // file from being handled twice.
        if (const auto target = platform::writeTarget(file)) written.insert(*target);
        for (const auto& path : written)
            removeFor(path.parent_path(), [name = path.filename().string()](std::string_view leftover) {
                return leftover == name;
            });
    }
    // Dated backups have no fixed name, so leftovers are matched by the name pattern.
    removeFor(backupService_.backupDirectoryURL(), isDatedBackupName);
}

// The backup copy is replaced whole or not at all: a failed copy keeps the previous one.
void DockPersistenceManager::refreshBackupCopy() const {
    // In save this runs before the primary is replaced, so the copy receives the previous
    // configuration, not the new one.
    auto bytes = readBytes(fileURL_);
    if (!bytes) return;
    try {
        platform::writeFileAtomically(backupURL_, *bytes);
    } catch (const std::exception& error) {
        persistenceLog().error(std::string("Failed to refresh dockState.json.backup: ") + error.what());
    }
}

// The order matters: the file is read back and decoded before the snapshot is replaced, the
// recovery file deleted and old backups pruned. If the check throws, those other copies are still
// there to recover from.
void DockPersistenceManager::finishWrite(const std::string& bytes) const {
    const auto written = readBytes(fileURL_);
    if (!written)
        throw PersistenceError::fileSystemError("The file " + fileURL_.string() + " could not be read back.");
    (void)decodeConfiguration(*written);
    userDefaults_.setData(kEmergencyCopyKey, bytes);
    std::error_code ignored;
    fs::remove(recoveryFileURL_, ignored);
    backupService_.pruneBackups(kBackupMaxAgeDays, kBackupMaxCount);
}

void DockPersistenceManager::save(const DockDataV5& data) const {
    // Encoding comes first because it throws for a configuration that would not load again, and at
    // this point nothing on disk has been touched.
    const auto& bytes = encode(data);
    ensureSupportDirectory();
    if (fileExists(fileURL_)) {
        const auto current = readBytes(fileURL_);
        // Bytes equal to the new ones decode as the new ones did: no need to decode them again.
        if (current && *current == bytes) {
            // The snapshot is set even without a disk write, as it may be missing or hold
            // something else.
            userDefaults_.setData(kEmergencyCopyKey, bytes);
            backupService_.pruneBackups(kBackupMaxAgeDays, kBackupMaxCount);
            persistenceLog().debug("Dock state unchanged; skipped disk write");
            return;
        }
        // A primary that does not decode is moved aside and never copied into the backups, where
        // it would pass for a good one.
        if (!decodes(current)) {
            preserveUnreadablePrimary();
        } else if (!hasReadableBackupForToday()) {
            // Stays empty when the backup fails, and then the backup copy keeps its older content.
            // The failure is logged and does not stop the save.
            std::optional<fs::path> made;
            try {
                setAsideUnreadableBackupOfToday();
                // Stores the file as it was before this save. The first changing save on 14 March
                // thus puts the earlier state into dockState-20250314.json, and later saves that
                // day leave it alone. Replacing is allowed because no file of today was found
                // readable.
                made = backupService_.createBackup(fileURL_, true);
            } catch (const std::exception& error) {
                persistenceLog().error(std::string("Failed to write today's backup: ") + error.what());
            }
            // The backup copy follows the first changing save of each day.
            if (made) refreshBackupCopy();
        }
    }
    platform::writeFileAtomically(fileURL_, bytes);
    finishWrite(bytes);
}

// Returns false when the disk already held these bytes and true when the primary was written,
// which includes the cases where there was no readable file to copy.
bool DockPersistenceManager::saveKeepingReplacedCopy(const DockDataV5& data) const {
    const auto& bytes = encode(data);
    if (fileExists(fileURL_)) {
        const auto current = readBytes(fileURL_);
        if (current && *current == bytes) {
            // Still goes through save, which refreshes the snapshot and prunes without rewriting
            // the file.
            save(data);
            return false;
        }
        // An unreadable file is set aside by the save itself.
        if (decodes(current)) writePreRestoreCopy();
    }
    save(data);
    return true;
}

// Leaves the primary and the snapshot untouched. The file is the last recovery candidate, and the
// next completed primary write deletes it.
void DockPersistenceManager::writeRecoveryFile(const DockDataV5& data) const {
    const auto& bytes = encode(data);
    ensureSupportDirectory();
    platform::writeFileAtomically(recoveryFileURL_, bytes);
}

// Newest first, as backupFiles orders them. Files that cannot be read or decoded are left out, so
// an entry in the list decoded at the time of listing.
std::vector<DockConfigurationBackup> DockPersistenceManager::listBackups() const {
    std::vector<DockConfigurationBackup> backups;
    for (const auto& file : backupService_.backupFiles()) {
        auto bytes = readBytes(file);
        if (!bytes) continue;
        try {
            const auto data = decodeConfiguration(*bytes);
            DockConfigurationBackup backup{file, backupService_.writtenDate(file),
                                           static_cast<std::int64_t>(data.docks.size()), 0, 0};
            for (const auto& dock : data.docks)
                backup.elementCount += static_cast<std::int64_t>(dock.elements.size());
            std::error_code ec;
            const auto size = fs::file_size(file, ec);
            // On an error file_size returns the largest unsigned value, which must not reach the
            // signed count.
            backup.byteCount = ec ? 0 : static_cast<std::int64_t>(size);
            backups.push_back(std::move(backup));
        } catch (const std::exception&) {
        }
    }
    return backups;
}

// Throws instead of returning nothing, because its callers must not replace the primary without
// this copy. The copies sit outside the backups folder, so pruning does not reach them.
fs::path DockPersistenceManager::writePreRestoreCopy() const {
    const auto bytes = readBytes(fileURL_);
    if (!bytes)
        throw fs::filesystem_error("Could not read the current configuration", fileURL_,
                                   std::make_error_code(std::errc::io_error));
    // Two restores in one second keep both copies.
    const std::string stem = "dockState.pre-restore-" + backupTimeStamp(clock_.now());
    fs::path copy = supportDirectory_ / (stem + ".json");
    std::error_code ec;
    // symlink_status also counts a link to a missing file as a taken name. A second copy in the
    // same second gets "-2" before ".json", a third "-3".
    for (int n = 2; fs::exists(fs::symlink_status(copy, ec)); ++n)
        copy = supportDirectory_ / (stem + "-" + std::to_string(n) + ".json");
    platform::writeFileAtomically(copy, *bytes);
    persistenceLog().info("Kept the configuration being replaced as " + copy.filename().string());
    return copy;
}

DockDataV5 DockPersistenceManager::restoreBackup(const fs::path& backup) const {
    // Only the store's own dated backups can be restored; callers only ever pass those.
    const auto folder = standardized(backupService_.backupDirectoryURL());
    // Compared in normal form, a path like Backups/../other.json is judged by the folder it ends
    // in and refused.
    const auto chosen = standardized(backup);
    std::error_code ec;
    if (chosen.parent_path() != folder || !fileExists(chosen) || !fs::is_regular_file(chosen, ec))
        throw PersistenceError::backupNotFound();

    // The bytes are held in memory from here on, so the backups rewritten or pruned below cannot
    // change what is restored.
    const auto bytes = readBytes(chosen);
    if (!bytes) throw PersistenceError::backupNotFound();
    // Written whole, as it is stored: past the layout's bounds it opens up to them, as at launch.
    auto data = decodeConfiguration(*bytes);
    ensureSupportDirectory();
    if (fileExists(fileURL_)) {
        if (!decodes(readBytes(fileURL_))) {
            preserveUnreadablePrimary();
        } else {
            // Whatever the restore replaces stays on disk, today's backup restored or not: the
            // confirmation promised that copy, so a restore that cannot write it writes nothing.
            writePreRestoreCopy();
            // A backup of today would be the very file being restored: keep the current primary
            // only as the backup copy then.
            if (!backupService_.isBackupFromToday(chosen)) {
                try {
                    // A failure here is tolerated because the copy just written already holds the
                    // same bytes.
                    backupService_.createBackup(fileURL_, true);
                } catch (const std::exception&) {
                }
            }
            refreshBackupCopy();
        }
    }
    // The stored bytes are written, not a new encoding, so a backup in an earlier format keeps
    // that format until a later save.
    platform::writeFileAtomically(fileURL_, *bytes);
    finishWrite(*bytes);
    return data;
}

}  // namespace wharfside
