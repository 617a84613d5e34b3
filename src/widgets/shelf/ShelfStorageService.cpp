/*
 * Keeps the shelf's files and the list of its entries on disk, in a folder per kind and widget
 * below the support folder. Files enter through an open handle of the "files" folder and under a
 * name of a single part. The list is written whole, and reading it leaves out entries whose files
 * are gone. A cloud import builds its entry first and then hands it to transferIntoStore()
 * together with the downloaded file. Loading, saving, importing and removing catch their failures,
 * log or print them and return an empty or false result; copying and moving into the store throw.
 */
#include "widgets/shelf/ShelfStorageService.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <ctime>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileCallPath.h"
#include "platform/FileCopy.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace {

// "20250301-101530" in UTC: the suffix of a list set aside.
std::string asideStamp(Date date) {
    const auto seconds = static_cast<std::time_t>(date.unixSeconds());
    // The _r form fills this struct; plain gmtime would return one shared by all threads.
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // The stamp takes 15 characters and its end mark, so "19700101-000000" fits with room to
    // spare.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string lowered(const std::string& text) {
    // Goes through QString so that letters beyond ASCII are lowered too; lowering byte by byte
    // would miss them in UTF-8.
    return QString::fromStdString(text).toLower().toStdString();
}

}  // namespace

ShelfFiles ShelfFiles::standard() {
    return {platform::Paths::applicationSupport(), nullptr, nullptr};
}

const ShelfCloudSyncLog& ShelfFiles::syncLog() const {
    // An unset log means the standard one, and now() treats the clock the same way, so a caller
    // sets only what it wants to replace.
    return log ? *log : ShelfCloudSyncLog::standard();
}

const platform::Clock& ShelfFiles::now() const {
    return clock ? *clock : platform::Clock::system();
}

ShelfStorageService::ShelfStorageService(ShelfScope scope, ShelfFiles files)
    : scope_(scope), files_(std::move(files)) {}

std::filesystem::path ShelfStorageService::scopeDirectory(ShelfKind kind, const Uuid& widgetID) const {
    return supportDirectory() / "shelves" / std::string(toRaw(kind)) / widgetID.toString();
}

std::filesystem::path ShelfStorageService::scopeDirectory() const {
    // The widget part is the kind's shared id. importCloudFile() writes the same id into its
    // entries, which is how fileURL() leads back to this folder.
    return scopeDirectory(scope_.kind, sharedWidgetID(scope_.kind));
}

std::filesystem::path ShelfStorageService::filesDirectory() const {
    return scopeDirectory() / "files";
}

// A slash or ".." could lead out of the folder, and a zero byte would cut the name short at a
// system call. Names such as "..a" or "a..b" pass.
bool ShelfStorageService::isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> ShelfStorageService::childOf(const std::filesystem::path& folder,
                                                                  const std::string& name) {
    if (!isPlainName(name)) return std::nullopt;
    // Joining with a name that starts with a slash would drop the folder altogether; the check
    // above rules that out.
    return folder / name;
}

std::optional<std::filesystem::path> ShelfStorageService::fileURL(const ShelfItem& item) const {
    // The list is a file anyone of this user may edit: a stored name never leads out of its folder.
    if (!isPlainName(item.storedFileName)) return std::nullopt;
    // The entry's own kind and widget pick the folder, not this service's scope. With either of
    // them missing, the entry is looked up in the legacy folder.
    if (item.shelfKind && item.shelfWidgetID)
        return scopeDirectory(*item.shelfKind, *item.shelfWidgetID) / "files" / item.storedFileName;
    return legacyDirectory() / "files" / item.storedFileName;
}

bool ShelfStorageService::fileExists(const ShelfItem& item) const {
    // An entry with a refused name counts as missing, so loadMetadata() drops it like one whose
    // file is gone.
    const auto path = fileURL(item);
    return path && itemExists(*path);
}

std::int64_t ShelfStorageService::fileSize(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A 0 means an empty file or one whose size could not be read; callers cannot tell them apart.
    return ec ? 0 : static_cast<std::int64_t>(size);
}

void ShelfStorageService::ensureDirectories() const {
    try {
        (void)filesFolder();
    } catch (const std::exception&) {
        // Shows at the first transfer or save.
    }
}

platform::OwnFolder ShelfStorageService::filesFolder() const {
    return platform::OwnFolder::open(filesDirectory(), true);
}

void ShelfStorageService::copyFileIntoStore(const std::filesystem::path& source,
                                            const std::string& storedFileName) const {
    if (!isPlainName(storedFileName))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    // The stored name is resolved against this folder's descriptor, so the handle has to stay open
    // until the copy has ended.
    const platform::OwnFolder folder = filesFolder();
    // A link's target is what was chosen (and what an approval saw): the shelf keeps that content,
    // not a link that dies with it.
    platform::copyFileItem(source, {folder.descriptor(), storedFileName}, {.followTopLink = true});
}

void ShelfStorageService::moveFileIntoStore(const std::filesystem::path& source,
                                            const std::string& storedFileName) const {
    if (!isPlainName(storedFileName))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    const platform::OwnFolder folder = filesFolder();
    // lstat looks at the link itself; stat would follow it, and the branch for links would not be
    // taken.
    struct stat info {};
    // When it cannot be looked at, the move says why.
    const bool seen = ::lstat(platform::fileCallPath(source), &info) == 0;
    if (seen && S_ISLNK(info.st_mode)) {
        // Moving a link takes the link away and keeps a copy of what it leads to.
        platform::copyFileItem(source, {folder.descriptor(), storedFileName}, {.followTopLink = true});
        // Told once the copy is whole and before the source goes, so at this step the content
        // exists in both places.
        if (files_.step) files_.step(ShelfTransferStep::copied);
        // The content has arrived by now. The error has a type of its own so that a caller can
        // tell a source left behind from a move that failed.
        if (::unlink(platform::fileCallPath(source)) != 0)
            throw platform::SourceNotRemoved(errno, std::generic_category(), source.string());
        return;
    }
    // A rename would take in what a copy refuses: pipes, sockets and devices are no documents.
    if (seen && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw std::system_error(std::make_error_code(std::errc::not_supported), source.string());
    platform::FileCopyOptions options;
    // Set only when there is a step to tell, as calling an empty std::function throws.
    if (files_.step) options.copied = [this] { files_.step(ShelfTransferStep::copied); };
    platform::moveFileItem(source, {folder.descriptor(), storedFileName}, options);
}

void ShelfStorageService::writeMetadata(const std::vector<ShelfItem>& items) const {
    // Replaces the whole list, so an entry missing from items is gone from it afterwards. Mode
    // 0600 leaves the list to its owner. This form throws; saveMetadata() turns the failure into
    // false.
    platform::writeFileAtomically(metadataFile(), writeJson(encodeJson(items)), 0600);
}

bool ShelfStorageService::saveMetadata(const std::vector<ShelfItem>& items) const {
    const std::string count = std::to_string(items.size());
    try {
        writeMetadata(items);
    } catch (const std::exception& error) {
        log("metadata.save.error", "items=" + count + " error=" + ShelfCloudSyncLog::describe(error));
        platform::writeConsoleLine(std::string("[ShelfStorage] Failed to save metadata: ") + error.what());
        return false;
    }
    log("metadata.save.success", "items=" + count);
    platform::writeConsoleLine("[ShelfStorage] Saved " + count + " items to metadata");
    return true;
}

// An empty result can mean no list yet, a list that could not be read, or one whose files are all
// gone. Entries dropped for a missing file stay in the list on disk until the next save.
std::vector<ShelfItem> ShelfStorageService::loadMetadata() const {
    const auto file = metadataFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::vector<ShelfItem> decoded;
    try {
        const auto text = platform::readWholeFile(file);
        // Made an exception so that a failed read takes the same path as text that does not
        // decode.
        if (!text) throw std::system_error(std::make_error_code(std::errc::io_error));
        decoded = decodeJsonText<std::vector<ShelfItem>>(*text);
    } catch (const std::exception& error) {
        log("metadata.load.error", "error=" + ShelfCloudSyncLog::describe(error));
        platform::writeConsoleLine(std::string("[ShelfStorage] Failed to load metadata: ") + error.what());
        // Kept under another name before anything writes a new list.
        if (const auto aside = platform::moveAside(file, ".unreadable-" + asideStamp(files_.now().now()))) {
            log("metadata.set_aside", "file=" + aside->filename().string());
            platform::writeConsoleLine("[ShelfStorage] Set unreadable metadata aside as " +
                                       aside->filename().string());
        } else {
            log("metadata.set_aside.error", "file=metadata.json");
        }
        return {};
    }
    std::vector<ShelfItem> kept;
    for (auto& item : decoded)
        if (fileExists(item)) kept.push_back(std::move(item));
    // Moving entries out leaves decoded's size as it was, so both counts hold: five entries with
    // two files gone log items=5 validItems=3.
    log("metadata.load.success",
        "items=" + std::to_string(decoded.size()) + " validItems=" + std::to_string(kept.size()));
    platform::writeConsoleLine("[ShelfStorage] Loaded " + std::to_string(kept.size()) +
                               " items from metadata");
    return kept;
}

std::string ShelfStorageService::storedNameFor(const std::string& originalName) {
    // The fresh id lets two files named "a.pdf" lie side by side. The original name is not checked
    // here: one with a slash gives a stored name that isPlainName() refuses later.
    return Uuid::generate().toString() + "_" + originalName;
}

ShelfItemType ShelfStorageService::typeOf(const std::string& name, const std::filesystem::path& source) {
    // An application here is its launcher, a desktop entry.
    if (lowered(name).ends_with(".desktop")) return ShelfItemType::application;
    std::error_code ec;
    return std::filesystem::is_directory(source, ec) ? ShelfItemType::folder : ShelfItemType::file;
}

std::optional<ShelfItem> ShelfStorageService::importCloudFile(const std::filesystem::path& downloaded,
                                                              const std::string& originalName,
                                                              const std::string& cloudFileID,
                                                              const std::string& ownerUserID,
                                                              const std::string& server) const {
    using Log = ShelfCloudSyncLog;
    const std::string stored = storedNameFor(originalName);
    const std::string source = "source=" + Log::nameDescriptor(downloaded.filename().string());
    const std::string destination = "destination=" + Log::nameDescriptor(stored);
    log("local.import_cloud.start",
        "cloudFilePresent=true " + source + " " + destination + " " + Log::nameDescriptor(originalName));
    const auto target = filesDirectory() / stored;
    ShelfItem item;
    // Not the id in the stored name, which storedNameFor() generated for itself; one cannot be
    // derived from the other.
    item.id = Uuid::generate();
    // An address built from the cloud file's id, not a path on this disk; code that opens
    // originalPath must expect both.
    item.originalPath = "brindle-services://storage/" + cloudFileID;
    item.originalName = originalName;
    item.storedFileName = stored;
    item.dateAdded = files_.now().now();
    // Asked while the download is still in place: after the move a folder would no longer be found
    // there and would be listed as a file.
    item.fileType = typeOf(originalName, downloaded);
    item.cloudFileID = cloudFileID;
    item.cloudOwnerUserID = ownerUserID;
    item.cloudServer = server;
    item.cloudSyncStatus = ShelfCloudSyncStatus::synced;
    // Both fields are needed for fileURL() to look in this scope instead of the legacy folder.
    item.shelfKind = scope_.kind;
    item.shelfWidgetID = sharedWidgetID(scope_.kind);
    try {
        // Checked inside the try, so a refused name ends like other failures here: logged, with an
        // empty result.
        if (!isPlainName(stored)) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
        const platform::OwnFolder folder = filesFolder();
        if (folder.hasEntry(stored)) folder.removeEntry(stored);
        // Recorded like a drop: a start after an end here finds the entry with its remote file's id.
        transferIntoStore({item, ShelfAction::move, downloaded, ShelfSourceState::of(downloaded)});
    } catch (const std::exception& error) {
        // Reached also when the failure came before the transfer began, as with a refused name.
        forgetTransfer(item.id);
        log("local.import_cloud.error",
            "cloudFilePresent=true " + source + " " + destination + " error=" + Log::describe(error));
        platform::writeConsoleLine(std::string("[ShelfStorage] Failed to import cloud file: ") +
                                   error.what());
        return std::nullopt;
    }
    log("local.import_cloud.success",
        "itemID=" + item.id.toString() + " cloudFilePresent=true " + Log::nameDescriptor(originalName) +
            " storedHash=" + Log::nameDescriptor(stored) + " size=" + std::to_string(fileSize(target)));
    platform::writeConsoleLine("[ShelfStorage] Imported cloud file: " + originalName + " -> " + stored);
    return item;
}

bool ShelfStorageService::removeFile(const ShelfItem& item) const {
    const auto path = fileURL(item);
    std::string failure;
    try {
        // fileURL() is empty for a name that is not plain. For the others, parent and file name
        // split cleanly, as the stored name is a single part.
        if (!path) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
        // Through the folder itself: a link in its place never leads the removal elsewhere.
        platform::OwnFolder::open(path->parent_path()).removeEntry(path->filename().string());
    } catch (const std::system_error& error) {
        // Only the system's reason, without what else what() may add. This handler stands first
        // because system_error is itself a std::exception, which the next one would catch.
        failure = error.code().message();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The text doubles as the flag: empty means that nothing was thrown.
    if (!failure.empty()) {
        platform::writeConsoleLine("[ShelfStorage] Failed to remove file: " + failure);
        return false;
    }
    platform::writeConsoleLine("[ShelfStorage] Removed file: " + item.originalName);
    return true;
}

// The console lines are written apart from this, as they may carry original names and full error
// texts.
void ShelfStorageService::log(std::string_view event, const std::string& details) const {
    files_.syncLog().log(event, details);
}

}  // namespace wharfside
