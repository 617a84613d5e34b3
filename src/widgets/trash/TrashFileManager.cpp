#include "widgets/trash/TrashFileManager.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fcntl.h>
#include <QMimeDatabase>
#include <QString>
#include <cerrno>
#include <system_error>

#include "platform/FileCopy.h"
#include "platform/OwnFolder.h"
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

// The stored item's own attribute, set through a descriptor of it: on a link it would describe the
// link's target, and pipes and devices are not opened for it.
void setOriginalPathAttribute(const platform::OwnFolder& folder, const std::string& name,
                              const std::string& value) {
    struct stat info {};
    if (::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return;
    const int fd =
        ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ::fsetxattr(fd, TrashFileManager::kOriginalPathAttribute, value.data(), value.size(), 0);
    ::close(fd);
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

    const platform::OwnFolder folder = openFolder();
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
    if (!isSafeRecord(record)) throw TrashError::unsafeRecord(record.trashedFileName);
    openFolder().removeEntry(record.trashedFileName);
    logger_.info("Permanently deleted: " + record.trashedFileName);
}

platform::OwnFolder TrashFileManager::openFolder() const {
    // Made again, private, when something removed it; a link or a stranger's folder is refused.
    return platform::OwnFolder::open(trashFolderURL_, true);
}

std::vector<std::string> TrashFileManager::storedNames() const {
    std::vector<std::string> names = openFolder().entryNames();
    std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });
    return names;
}

TrashEmptyResult TrashFileManager::emptyTrash() {
    const platform::OwnFolder folder = openFolder();
    std::vector<std::string> names = folder.entryNames();
    std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });

    TrashEmptyResult result;
    for (const auto& name : names) {
        try {
            folder.removeEntry(name);
        } catch (const std::system_error&) {
        }
        if (folder.hasEntry(name))
            result.remaining.push_back(name);
        else
            ++result.removed;
    }
    logger_.info("Emptied trash: deleted " + std::to_string(result.removed) + " files");
    return result;
}

}  // namespace wharfside
