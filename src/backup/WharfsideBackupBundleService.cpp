/*
 * Writes the whole dock layout with its icon folder into a zip archive, and reads such archives
 * and share packages back as decoded docks. An export runs from wholeDockConfiguration through
 * writeBackup, which stages manifest, docks and icons in a private folder, to packAndRemove. The
 * background variant takes docks and icon count on the calling thread and leaves only the archive
 * writing to a worker with its own copy of the collaborators. Both readers share readArchive,
 * which unpacks chosen entries, checks the manifest and then decodes the docks. Exports remove
 * their staging folder on success and failure, while a successful read leaves its folder to the
 * caller.
 */
#include "WharfsideBackupBundleService.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <set>
#include <system_error>

#include "backup/ZipArchive.h"
#include "model/CustomIconManager.h"
#include "model/DockPersistenceManager.h"
#include "platform/AtomicFile.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "platform/FileIcons.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"

namespace wharfside {

namespace fs = std::filesystem;
using Service = WharfsideBackupBundleService;

namespace {

// The archive paths ("icons/<name>") of the pictures an icon index names by a plain file name; none
// when it does not read.
std::set<fs::path> picturesNamedByIndex(const fs::path& index) {
    std::set<fs::path> pictures;
    const auto text = platform::readWholeFile(index);
    if (!text) return pictures;
    // A malformed index is not an error for the import: whatever was gathered before the exception
    // is returned, and the docks can still be read without pictures.
    try {
        const Json parsed = parseJson(*text);
        if (!parsed.is_object() || !parsed.contains("items") || !parsed.at("items").is_array())
            return pictures;
        for (const auto& item : parsed.at("items")) {
            if (!item.is_object() || !item.contains("filename") || !item.at("filename").is_string()) continue;
            const std::string name = item.at("filename").get<std::string>();
            // The name comes from the archive, so it must stay one plain component below "icons":
            // "star.png" gives "icons/star.png", while "../star.png" is skipped for its slash.
            // "library.json" is left out because the index itself was unpacked before this runs.
            if (name.empty() || name == "." || name == ".." || name == "library.json" ||
                name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
                continue;
            pictures.insert(fs::path("icons") / name);
        }
    } catch (const std::exception&) {
    }
    return pictures;
}

std::string description(Service::BundleError::Code code) {
    using C = Service::BundleError::Code;
    // There is no default case, so a compiler that warns about unhandled enumerators points at a
    // code added without a text. The empty string at the end serves only values outside the enum.
    switch (code) {
        case C::processFailed:
            return "Archive process failed.";
        case C::missingAppSupportDirectory:
            return "Wharfside's Application Support folder could not be found.";
        case C::missingDockState:
            return "No dock state is available to export.";
        case C::invalidManifest:
            return "The selected file is not a valid Wharfside backup.";
        case C::unsupportedFormat:
            return "This backup format is not supported by this version of Wharfside.";
        case C::missingDockData:
            return "The backup does not contain dock data.";
        case C::noDocksSelected:
            return "Select at least one dock to import.";
        case C::selectedDockNotFound:
            return "The selected dock could not be found. Try reopening the management window and sharing "
                   "again.";
    }
    return {};
}

// False when no Qt application object exists, so callers then fall back to the stored docks
// instead of touching live ones.
bool onMainThread() {
    const auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Copies folders and regular files; links and special files stay behind, as they do in the archive.
void copyRegularTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        // symlink_status looks at the link itself, so a link to a folder counts as neither folder
        // nor regular file. Following it could copy files from outside the tree or recurse without
        // end.
        const auto status = entry.symlink_status();
        const auto target = to / entry.path().filename();
        if (fs::is_directory(status))
            copyRegularTree(entry.path(), target);
        else if (fs::is_regular_file(status))
            fs::copy_file(entry.path(), target);
    }
}

}  // namespace

// The message is used for processFailed alone; each other code gets its fixed text from
// description, whatever message was passed.
Service::BundleError::BundleError(Code code, std::string message)
    : std::runtime_error(code == Code::processFailed ? std::move(message) : description(code)), code_(code) {}

Service::WharfsideBackupBundleService(Collaborators collaborators) : c_(std::move(collaborators)) {}

Service& Service::shared() {
    // Built on the first call, with initialisation guarded by the language against concurrent
    // callers. The managers are handed over as functions, so they are looked up at use and not
    // while this service is constructed. Until setApplication is called, application() gives null
    // and operations work from the stored docks.
    static Service service([] {
        Collaborators c;
        c.persistence = []() -> DockPersistenceManager& { return DockPersistenceManager::shared(); };
        c.icons = []() -> CustomIconManager& { return CustomIconManager::shared(); };
        // Only what is known without reading the file on the main thread.
        c.fileIcon = [](const std::string& path) {
            // An icon that is not kept yet becomes a null QImage, not a wait.
            return platform::FileIcons::shared().iconIfKept(path).value_or(QImage());
        };
        c.requestFileIcon = [](const std::string& path, std::function<void(QImage)> done) {
            platform::FileIcons::shared().requestIcon(path, QCoreApplication::instance(), std::move(done));
        };
        return c;
    }());
    return service;
}

void Service::setApplication(std::function<BackupApplication*()> application) {
    c_.application = std::move(application);
}

void Service::setWidgetItemCount(const std::string& widgetIdentifier, WidgetItemCount count) {
    // Registering the same identifier twice replaces the earlier counter.
    c_.widgetItemCounts[widgetIdentifier] = std::move(count);
}

const platform::Clock& Service::clock() const {
    // The clock is borrowed, not owned: it must outlive this service and also the worker copies
    // made by exportBackupInBackground, which hold the same pointer.
    return c_.clock ? *c_.clock : platform::Clock::system();
}

fs::path Service::temporaryRoot() const {
    return c_.temporaryDirectory ? *c_.temporaryDirectory : platform::Paths::runtimeDir();
}

fs::path Service::makeTemporaryDirectory(const std::string& prefix) const {
    const fs::path root = temporaryRoot();
    // mkdir below creates just the last level, so the root has to exist first. create_directories
    // would not do for the folder itself, since it accepts one that is already there.
    fs::create_directories(root);
    const fs::path folder = root / (prefix + "-" + Uuid::generate().toString());
    // Made new and private: never a folder someone else prepared under the same name.
    if (::mkdir(platform::fileCallPath(folder), 0700) != 0)
        throw fs::filesystem_error("Could not create a temporary folder", folder,
                                   std::error_code(errno, std::generic_category()));
    return folder;
}

fs::path Service::applicationSupportDirectory() const {
    const fs::path folder =
        c_.supportDirectory ? *c_.supportDirectory : platform::Paths::applicationSupport();
    // Checked before use because callers append names to the result: an empty folder plus "icons"
    // would become a path relative to the working directory.
    if (folder.empty()) throw BundleError(BundleError::Code::missingAppSupportDirectory);
    fs::create_directories(folder);
    return folder;
}

void Service::removeItemQuietly(const fs::path& path) noexcept {
    std::error_code ignored;
    // A path that does not exist is no error for remove_all, so cleanup may run twice on the same
    // folder, as it does when packing fails.
    fs::remove_all(path, ignored);
}

DockDataV5 Service::wholeDockConfiguration() const {
    BackupApplication* running = application();
    // Flushed before the branch, so that a caller off the main thread, who reads the stored file,
    // also gets edits that were still waiting to be saved.
    if (running) running->flushPendingSave();
    if (running && onMainThread()) return running->makeStoredConfiguration();
    return c_.persistence().loadDockData();
}

ImportPlanningDocks Service::planningDocks() const {
    ImportPlanningDocks current;
    if (BackupApplication* running = application(); running && onMainThread()) {
        current.docks = running->makeDockConfigurations().docks;
        current.windows = running->shownDocks();
        return current;
    }
    // Unlike wholeDockConfiguration, this path swallows load errors, since a plan can be made
    // without current docks. The windows are not filled here; only a running application can give
    // them.
    try {
        current.docks = c_.persistence().loadDockData().docks;
    } catch (const std::exception&) {
        // Planned against no docks: every backup dock is new.
    }
    return current;
}

fs::path archiveLocation(const fs::path& destination, const std::string& extension) {
    // The comparison is exact. With "wharfsidebackup", "My.wharfsidebackup" stays, "My.zip"
    // becomes "My.zip.wharfsidebackup" and "My.WharfsideBackup" gets the extension appended too. A
    // file called just ".wharfsidebackup" has no extension by the rules of std::filesystem, so it
    // is extended as well.
    if (destination.extension() == "." + extension) return destination;
    fs::path location = destination;
    location += "." + extension;
    return location;
}

void Service::packAndRemove(const fs::path& folder, const fs::path& destination,
                            const std::string& extension) {
    try {
        // A ZipArchiveError is turned into BundleError, so callers meet one error type for archive
        // trouble. Other exceptions pass unchanged, and the catch in writeBackup then removes the
        // folder.
        packFolder(folder, archiveLocation(destination, extension));
    } catch (const ZipArchiveError& error) {
        removeItemQuietly(folder);
        throw BundleError::processFailed(error.what());
    }
    removeItemQuietly(folder);
}

// ---- Backup bundles ----

Service::OperationResult Service::exportBackup(const fs::path& destination) const {
    const DockDataV5 configuration = wholeDockConfiguration();
    // Refused before any folder or archive is made, so an empty layout leaves an existing file at
    // the destination untouched.
    if (configuration.docks.empty()) throw BundleError(BundleError::Code::missingDockState);
    return writeBackup(destination, configuration,
                       static_cast<std::int64_t>(c_.icons().library().items.size()));
}

void Service::exportBackupInBackground(const fs::path& destination,
                                       std::function<void(ExportOutcome)> completion) const {
    DockDataV5 configuration;
    std::int64_t icons = 0;
    // A failure while collecting is reported through the completion on the calling thread, before
    // this method returns; nothing is queued then.
    try {
        configuration = wholeDockConfiguration();
        if (configuration.docks.empty()) throw BundleError(BundleError::Code::missingDockState);
        icons = static_cast<std::int64_t>(c_.icons().library().items.size());
    } catch (...) {
        completion(std::current_exception());
        return;
    }
    // A copy of the service that writes the archive from what is taken here, and nothing else of the
    // running program.
    auto worker = std::make_shared<Service>(c_);
    // With no application the worker cannot reach live docks, which belong to the main thread.
    worker->c_.application = [] { return nullptr; };
    platform::runPathWork(
        destination.string(), [worker, destination, configuration = std::move(configuration), icons,
                               completion = std::move(completion)]() mutable {
            // Exceptions are caught here and carried as a value, so none leaves the worker's
            // function and the completion hears of success and failure alike.
            ExportOutcome outcome;
            try {
                outcome = worker->writeBackup(destination, configuration, icons);
            } catch (...) {
                outcome = std::current_exception();
            }
            platform::MainQueue::async(
                [completion = std::move(completion), outcome = std::move(outcome)]() mutable {
                    completion(std::move(outcome));
                });
        });
}

Service::OperationResult Service::writeBackup(const fs::path& destination, const DockDataV5& configuration,
                                              std::int64_t iconCount) const {
    const fs::path staging = makeTemporaryDirectory("WharfsideBackupExport");
    try {
        OperationResult result;
        result.dockCount = static_cast<std::int64_t>(configuration.docks.size());
        // Two docks with 3 and 5 elements give a dockCount of 2 and an elementCount of 8.
        for (const auto& dock : configuration.docks)
            result.elementCount += static_cast<std::int64_t>(dock.elements.size());
        result.iconCount = iconCount;

        // Filled by position, so the order must follow the fields of Manifest. The three counts
        // share one type, and swapping them would compile without complaint. The literal 1 is the
        // format version validateManifest accepts; the two have to change together.
        const Manifest manifest{kFormat,
                                1,
                                kBackupProfile,
                                clock().now(),
                                configuration.version,
                                result.dockCount,
                                result.elementCount,
                                result.iconCount};
        platform::writeFileAtomically(staging / "manifest.json",
                                      writeJson(encodeJson(manifest), {.pretty = true}));
        // readBackup asks for exactly this entry name; renaming it here alone would make new
        // bundles fail with missingDockData.
        platform::writeFileAtomically(staging / "dockState.json", encodeDockDataV5(configuration));
        const fs::path icons = applicationSupportDirectory() / "icons";
        // A missing icon folder, or one that is a link, is passed over: the bundle then has no
        // "icons" entries, which readArchive accepts.
        if (fs::is_directory(fs::symlink_status(icons))) copyRegularTree(icons, staging / "icons");

        packAndRemove(staging, destination, kBackupExtension);
        return result;
    } catch (...) {
        // Also reached after packAndRemove has deleted the folder itself; the second removal then
        // finds nothing.
        removeItemQuietly(staging);
        throw;
    }
}

void Service::validateBackupManifest(const Manifest& manifest) {
    validateManifest(manifest, kBackupProfile);
}

void Service::validateManifest(const Manifest& manifest, const std::string& profile) {
    // Kind is judged before version: a share package opened as a backup is invalidManifest
    // whatever its version, while a real backup of version 2 is unsupportedFormat.
    if (manifest.format != kFormat || manifest.profile != profile)
        throw BundleError(BundleError::Code::invalidManifest);
    if (manifest.formatVersion != 1) throw BundleError(BundleError::Code::unsupportedFormat);
}

Service::ReadBackup Service::readBackup(const fs::path& bundle) const {
    return readArchive(bundle, "WharfsideBackupImport", kBackupProfile, "dockState.json");
}

Service::ReadBackup Service::readMoorpostPackage(const fs::path& package) const {
    return readArchive(package, "WharfsideMoorpostImport", kSharePackageProfile, "dockState.public.json");
}

Service::ReadBackup Service::readArchive(const fs::path& archive, const std::string& folderPrefix,
                                         const std::string& profile, const std::string& dockDataFile) const {
    const fs::path folder = makeTemporaryDirectory(folderPrefix);
    try {
        try {
            // Only what an import reads leaves the archive: the manifest, the docks, a backup's icon
            // index and then the pictures that index names. Anything else, however large, stays in.
            const bool isBackup = profile == kBackupProfile;
            // First of two passes. The pictures cannot be chosen until the index is on disk, so it
            // comes out now along with the manifest and docks. A share package needs this pass
            // only.
            unpackArchive(archive, folder, {}, [&](const fs::path& entry) {
                return entry == "manifest.json" || entry == dockDataFile ||
                       (isBackup && entry == fs::path("icons") / "library.json");
            });
            if (isBackup) {
                // A backup without an index, or with an unreadable one, gives an empty set and the
                // second pass is skipped.
                const std::set<fs::path> pictures = picturesNamedByIndex(folder / "icons" / "library.json");
                if (!pictures.empty())
                    unpackArchive(archive, folder, {},
                                  [&pictures](const fs::path& entry) { return pictures.contains(entry); });
            }
        } catch (const ZipArchiveError& error) {
            throw BundleError::processFailed(error.what());
        }
        const auto manifestText = platform::readWholeFile(folder / "manifest.json");
        if (!manifestText) throw BundleError(BundleError::Code::invalidManifest);
        const auto manifest = decodeJsonText<Manifest>(*manifestText);
        // Checked before the dock file is looked for. A share package opened as a backup lacks
        // "dockState.json", and would otherwise be reported as missing dock data instead of as the
        // wrong kind of file.
        validateManifest(manifest, profile);
        const auto dockText = platform::readWholeFile(folder / dockDataFile);
        if (!dockText) throw BundleError(BundleError::Code::missingDockData);
        DockDataV5 dockData = decodeDockDataV5(*dockText);
        // Docks that decode can still hold paths that cannot be used; they are refused here,
        // before any import plan sees them.
        if (const auto problem = unusablePathProblem(dockData)) throw BundleError::processFailed(*problem);
        // The folder is kept on this path alone, because an import still needs the unpacked icons;
        // its removal passes to the caller.
        return {folder, manifest, std::move(dockData)};
    } catch (...) {
        removeItemQuietly(folder);
        throw;
    }
}

}  // namespace wharfside

namespace wharfside {

// Serves backups and share packages alike and reads by key name, so the keys must match those in
// encode. Renaming one would make archives already written unreadable, and a new required key
// would do the same.
Service::Manifest Coder<Service::Manifest>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    Service::Manifest m;
    m.format = r.required<std::string>("format");
    m.formatVersion = r.required<std::int64_t>("formatVersion");
    m.profile = r.required<std::string>("profile");
    m.exportedAt = r.required<Date>("exportedAt");
    m.dockDataVersion = r.required<std::int64_t>("dockDataVersion");
    m.dockCount = r.required<std::int64_t>("dockCount");
    m.elementCount = r.required<std::int64_t>("elementCount");
    m.iconCount = r.required<std::int64_t>("iconCount");
    return m;
}

Json Coder<Service::Manifest>::encode(const Service::Manifest& m) {
    return JsonObject()
        .set("format", m.format)
        .set("formatVersion", m.formatVersion)
        .set("profile", m.profile)
        .set("exportedAt", m.exportedAt)
        .set("dockDataVersion", m.dockDataVersion)
        .set("dockCount", m.dockCount)
        .set("elementCount", m.elementCount)
        .set("iconCount", m.iconCount);
}

}  // namespace wharfside
