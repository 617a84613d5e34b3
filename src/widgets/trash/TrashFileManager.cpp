#include "widgets/trash/TrashFileManager.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fcntl.h>
#include <QMimeDatabase>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/Paths.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwTrashFileError(const std::string& what, const fs::path& a, const fs::path& b,
                                      int error) {
    throw fs::filesystem_error(what, a, b, std::error_code(error, std::generic_category()));
}

// A name and its extension as the path rules split it: "Report.final.pdf" is "Report.final" and
// ".pdf", "Makefile" has none, ".profile" is a name without an extension.
std::pair<std::string, std::string> splitTrashName(const fs::path& name) {
    return {name.stem().string(), name.extension().string()};
}

bool isBareTrashName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Never replaces what is at `to`: a rename on one file system, else a copy and the original's
// removal. A copy that fails is taken back. Gives false when something is already at `to`.
bool moveTrashItem(const fs::path& from, const fs::path& to, const platform::Log& log) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int error = errno;
    if (error == EINVAL) {
        // A file system that cannot refuse to replace: look first, then rename.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) return false;
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        error = errno;
    }
    if (error == EEXIST) return false;
    if (error != EXDEV) throwTrashFileError("Cannot move the item", from, to, error);

    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    try {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    } catch (const fs::filesystem_error&) {
        fs::remove_all(to, ec);
        throw;
    }
    // The copy is whole: what could not be removed of the original stays beside it rather than
    // taking the copy with it.
    fs::remove_all(from, ec);
    if (ec) log.error("Copied " + from.string() + " but could not remove it: " + ec.message());
    return true;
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

bool TrashFileManager::isSafeRecord(const TrashedFileMetadata& record) {
    if (!isBareTrashName(record.trashedFileName)) return false;
    if (record.originalPath.find('\0') != std::string::npos) return false;
    const fs::path original(record.originalPath);
    return original.is_absolute() && isBareTrashName(original.filename().string());
}

std::string TrashFileManager::storedName(const std::string& fileName, const Uuid& id) {
    const auto [base, extension] = splitTrashName(fs::path(fileName));
    return base + "_" + id.toString() + extension;
}

TrashedFileMetadata TrashFileManager::moveToTrash(const fs::path& item) {
    fs::path location = fs::absolute(item).lexically_normal();
    if (location.filename().empty()) location = location.parent_path();

    struct stat properties {};
    if (::lstat(location.c_str(), &properties) != 0)
        throwTrashFileError("Cannot read the item's properties", location, {}, errno);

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

    const fs::path destination = trashFolderURL_ / record.trashedFileName;
    if (!moveTrashItem(location, destination, logger_))
        throwTrashFileError("Cannot move the item", location, destination, EEXIST);
    // The attribute describes the stored item itself, not what a link leads to; a file system
    // without user attributes keeps the item all the same.
    ::lsetxattr(destination.c_str(), kOriginalPathAttribute, record.originalPath.data(),
                record.originalPath.size(), 0);
    record.trashedDate = clock_.now();
    logger_.info("Moved to trash: " + record.originalPath + " -> " + record.trashedFileName);
    return record;
}

void TrashFileManager::restore(const TrashedFileMetadata& record) {
    if (!isSafeRecord(record)) throw TrashError::unsafeRecord(record.trashedFileName);
    const fs::path source = trashFolderURL_ / record.trashedFileName;
    const fs::path original(record.originalPath);
    const fs::path folder = original.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw TrashError::originalDirectoryNotFound(folder.string());

    const auto [base, extension] = splitTrashName(original.filename());
    fs::path candidate = original;
    for (long counter = 1;; ++counter) {
        if (!fs::exists(fs::symlink_status(candidate, ec)) && moveTrashItem(source, candidate, logger_))
            break;
        candidate = folder / (base + " " + std::to_string(counter) + extension);
    }
    logger_.info("Restored from trash: " + record.trashedFileName + " -> " + candidate.string());
}

void TrashFileManager::deletePermanently(const TrashedFileMetadata& record) {
    if (!isSafeRecord(record)) throw TrashError::unsafeRecord(record.trashedFileName);
    const fs::path stored = trashFolderURL_ / record.trashedFileName;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(stored, ec)))
        throwTrashFileError("Cannot remove the item", stored, {}, ENOENT);
    fs::remove_all(stored);
    logger_.info("Permanently deleted: " + record.trashedFileName);
}

TrashEmptyResult TrashFileManager::emptyTrash() {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(trashFolderURL_))
        if (entry.path().filename().string().rfind('.', 0) != 0) entries.push_back(entry.path());

    TrashEmptyResult result;
    for (const auto& entry : entries) {
        std::error_code ec;
        fs::remove_all(entry, ec);
        if (ec || fs::exists(fs::symlink_status(entry, ec)))
            result.remaining.push_back(entry.filename().string());
        else
            ++result.removed;
    }
    logger_.info("Emptied trash: deleted " + std::to_string(result.removed) + " files");
    return result;
}

}  // namespace wharfside
