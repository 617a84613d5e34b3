#include "widgets/trash/TrashFileManager.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fcntl.h>
#include <QCryptographicHash>
#include <QMimeDatabase>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/CanonicalText.h"
#include "platform/FileCallPath.h"
#include "platform/FileCopy.h"
#include "platform/OwnFolder.h"
#include "platform/Paths.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// The longest name a Linux file system takes, in bytes.
constexpr std::size_t kMaximumNameBytes = 255;

[[noreturn]] void throwTrashFileError(const std::string& what, const fs::path& a, const fs::path& b,
                                      int error) {
    throw fs::filesystem_error(what, a, b, std::error_code(error, std::generic_category()));
}

// A name and its extension as the path rules split it: "Report.final.pdf" is "Report.final" and
// ".pdf", "Makefile" has none, ".profile" is a name without an extension.
std::pair<std::string, std::string> splitTrashName(const fs::path& name) {
    return {name.stem().string(), name.extension().string()};
}

// The stored item's own attribute, set through a descriptor of it: on a link it would describe the
// link's target, and pipes and devices are not opened for it.
int openStoredItem(const platform::OwnFolder& folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder.descriptor(), platform::fileCallPath(name), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return -1;
    return ::openat(folder.descriptor(), platform::fileCallPath(name),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

void setOriginalPathAttribute(const platform::OwnFolder& folder, const std::string& name,
                              const std::string& value) {
    const int fd = openStoredItem(folder, name);
    if (fd < 0) return;
    ::fsetxattr(fd, TrashFileManager::kOriginalPathAttribute, value.data(), value.size(), 0);
    ::close(fd);
}

std::string originalPathAttribute(const platform::OwnFolder& folder, const std::string& name) {
    const int fd = openStoredItem(folder, name);
    if (fd < 0) return {};
    std::string value(4096, '\0');
    const ssize_t got = ::fgetxattr(fd, TrashFileManager::kOriginalPathAttribute, value.data(), value.size());
    ::close(fd);
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return value;
}

}  // namespace

TrashFileManager::TrashFileManager(const fs::path& supportFolder, const platform::Clock& clock)
    : trashFolderURL_(supportFolder / "Trash"), clock_(clock), logger_("com.wharfSide", "TrashFileManager") {
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(trashFolderURL_, ec));
    fs::create_directories(supportFolder);
    if (!existed) {
        platform::Paths::createPrivateDirectories(trashFolderURL_);
        logger_.info("Created virtual trash folder at " + trashFolderURL_.string());
    }
}

fs::path TrashFileManager::defaultFolder() {
    return platform::Paths::applicationSupport();
}

bool TrashFileManager::isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool TrashFileManager::isSafeRecord(const TrashedFileMetadata& record) {
    if (!isBareName(record.trashedFileName)) return false;
    if (record.originalPath.find('\0') != std::string::npos) return false;
    const fs::path original(record.originalPath);
    return original.is_absolute() && isBareName(original.filename().string());
}

std::string TrashFileManager::storedName(const std::string& fileName, const Uuid& id) {
    const auto [base, extension] = splitTrashName(fs::path(fileName));
    // The record keeps the name byte for byte; the stored one is text, so that every reader of the
    // records can still find the item by it, and no longer than a name may be, so that a long name
    // can be trashed too: the base gives way first, then the end of the extension.
    std::string text = utf8TextOf(base), tail = utf8TextOf(extension);
    const std::string middle = "_" + id.toString();
    const std::size_t room = kMaximumNameBytes - middle.size();
    const auto cut = [](std::string& utf8, std::size_t bytes) {
        if (utf8.size() <= bytes) return;
        while (bytes > 0 && (static_cast<unsigned char>(utf8[bytes]) & 0xC0) == 0x80) --bytes;
        utf8.resize(bytes);
    };
    cut(tail, room);
    cut(text, room - tail.size());
    return text + middle + tail;
}

std::optional<TrashFileManager::StoredName> TrashFileManager::parseStoredName(const std::string& name) {
    constexpr std::size_t idLength = 36;
    for (std::size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 1)) {
        if (name.size() < at + 1 + idLength) break;
        const auto id = Uuid::parse(std::string_view(name).substr(at + 1, idLength));
        if (!id) continue;
        std::string original = name.substr(0, at) + name.substr(at + 1 + idLength);
        if (storedName(original, *id) == name) return StoredName{*id, std::move(original)};
    }
    return std::nullopt;
}

Uuid TrashFileManager::entryID(const std::string& storedName) {
    if (const auto parsed = parseStoredName(storedName)) return parsed->id;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromStdString("com.wharfside.trash.entry:" + storedName), QCryptographicHash::Sha256);
    std::array<std::uint8_t, 16> bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()), bytes.size(), bytes.begin());
    // Marked as a name-based identifier, so that it never passes for a random one.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

bool TrashFileManager::isOwnEntry(const std::string& name, const std::set<std::string>& recorded) {
    return !name.starts_with('.') || recorded.contains(name) || parseStoredName(name).has_value();
}

TrashedFileMetadata TrashFileManager::moveToTrash(const fs::path& item) {
    fs::path location = fs::absolute(item).lexically_normal();
    if (location.filename().empty()) location = location.parent_path();

    struct stat properties {};
    if (::lstat(platform::fileCallPath(location), &properties) != 0)
        throwTrashFileError("Cannot read the item's properties", location, {}, errno);

    // A refused folder refuses before the item is looked into.
    const platform::OwnFolder folder = openFolder();
    TrashedFileMetadata record;
    record.id = Uuid::generate();
    record.fileName = location.filename().string();
    record.trashedFileName = storedName(record.fileName, record.id);
    record.originalPath = location.string();
    record.fileSize = S_ISREG(properties.st_mode) ? static_cast<std::int64_t>(properties.st_size) : 0;
    const QString type =
        QMimeDatabase()
            .mimeTypeForFile(QString::fromStdString(location.string()), QMimeDatabase::MatchDefault)
            .name();
    if (!type.isEmpty()) record.fileType = type.toStdString();

    try {
        platform::moveFileItem(location, {folder.descriptor(), record.trashedFileName});
    } catch (const platform::SourceNotRemoved& error) {
        // The copy in the trash is whole: what could not be removed of the original stays beside it
        // rather than taking the copy with it.
        logger_.error("Copied " + location.string() + " but could not remove it: " + error.code().message());
    }
    setOriginalPathAttribute(folder, record.trashedFileName, record.originalPath);
    record.trashedDate = clock_.now();
    logger_.info("Moved to trash: " + record.originalPath + " -> " + record.trashedFileName);
    return record;
}

void TrashFileManager::restore(const TrashedFileMetadata& record) {
    if (record.originalPath.empty()) throw TrashError::originalUnknown(record.fileName);
    if (!isSafeRecord(record)) throw TrashError::unsafeRecord(record.trashedFileName);
    const fs::path original(record.originalPath);
    const fs::path folder = original.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw TrashError::originalDirectoryNotFound(folder.string());

    const platform::OwnFolder trash = openFolder();
    const auto [base, extension] = splitTrashName(original.filename());
    fs::path candidate = original;
    for (long counter = 1;; ++counter) {
        try {
            platform::moveFileItem({trash.descriptor(), record.trashedFileName}, candidate);
            break;
        } catch (const platform::SourceNotRemoved& error) {
            logger_.error("Restored " + candidate.string() +
                          " but could not remove its stored copy: " + error.code().message());
            break;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists) throw;
        }
        candidate = folder / (base + " " + std::to_string(counter) + extension);
    }
    logger_.info("Restored from trash: " + record.trashedFileName + " -> " + candidate.string());
}

void TrashFileManager::deletePermanently(const TrashedFileMetadata& record) {
    // An entry found without its record has no original path, and can still go; one that is given
    // must be sound.
    if (record.originalPath.empty() ? !isBareName(record.trashedFileName) : !isSafeRecord(record))
        throw TrashError::unsafeRecord(record.trashedFileName);
    openFolder().removeEntry(record.trashedFileName);
    logger_.info("Permanently deleted: " + record.trashedFileName);
}

platform::OwnFolder TrashFileManager::openFolder() const {
    // Made again, private, when something removed it; a link or a stranger's folder is refused.
    return platform::OwnFolder::open(trashFolderURL_, true);
}

std::optional<platform::OwnFolder> TrashFileManager::openFolderToRead() const {
    // Reading makes nothing: a missing folder holds nothing, and is made at the next move in.
    try {
        return platform::OwnFolder::open(trashFolderURL_);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
        throw;
    }
}

std::vector<std::string> TrashFileManager::storedNames(const std::set<std::string>& recorded) const {
    const auto folder = openFolderToRead();
    std::vector<std::string> names = folder ? folder->entryNames() : std::vector<std::string>{};
    std::erase_if(names, [&](const std::string& name) { return !isOwnEntry(name, recorded); });
    return names;
}

TrashedFileMetadata TrashFileManager::unrecordedEntry(const std::string& storedName) const {
    const platform::OwnFolder folder = platform::OwnFolder::open(trashFolderURL_);
    struct stat info {};
    if (!isBareName(storedName) ||
        ::fstatat(folder.descriptor(), platform::fileCallPath(storedName), &info, AT_SYMLINK_NOFOLLOW) != 0)
        throwTrashFileError("Cannot read the item's properties", trashFolderURL_ / storedName, {}, errno);
    TrashedFileMetadata record;
    const auto parsed = parseStoredName(storedName);
    record.id = entryID(storedName);
    record.fileName = parsed ? parsed->fileName : storedName;
    record.trashedFileName = storedName;
    // A move into the folder changes the item's status time: the closest to when it was trashed.
    record.trashedDate = Date::fromUnixSeconds(static_cast<double>(info.st_ctim.tv_sec));
    record.fileSize = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
    // By the name alone: the item itself is not opened.
    const QList<QMimeType> types =
        QMimeDatabase().mimeTypesForFileName(QString::fromStdString(record.fileName));
    if (S_ISDIR(info.st_mode))
        record.fileType = "inode/directory";
    else if (!types.isEmpty())
        record.fileType = types.front().name().toStdString();
    const std::string original = originalPathAttribute(folder, storedName);
    const fs::path originalPath(original);
    // Only a place the item could go back to; anything else leaves it to be deleted.
    if (originalPath.is_absolute() && original.find('\0') == std::string::npos &&
        isBareName(originalPath.filename().string()))
        record.originalPath = original;
    return record;
}

TrashEmptyResult TrashFileManager::emptyTrash(const std::set<std::string>& recorded) {
    TrashEmptyResult result;
    const auto folder = openFolderToRead();
    std::vector<std::string> names = folder ? folder->entryNames() : std::vector<std::string>{};
    std::erase_if(names, [&](const std::string& name) { return !isOwnEntry(name, recorded); });

    for (const auto& name : names) {
        std::string why;
        try {
            folder->removeEntry(name);
        } catch (const std::system_error& error) {
            why = error.code().message();
        }
        if (!folder->hasEntry(name)) {
            result.removed.push_back(name);
            continue;
        }
        result.remaining.push_back(name);
        if (!why.empty()) result.reasons[name] = why;
    }
    logger_.info("Emptied trash: deleted " + std::to_string(result.removed.size()) + " files");
    return result;
}

}  // namespace wharfside
