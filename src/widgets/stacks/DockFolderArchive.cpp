#include "widgets/stacks/DockFolderArchive.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "backup/ZipArchive.h"
#include "platform/FileCallPath.h"
#include "platform/Uuid.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

DockFolderArchiver::~DockFolderArchiver() = default;

namespace {

class ZipItemsArchiver final : public DockFolderArchiver {
  public:
    std::vector<std::string> pack(const std::vector<fs::path>& items, const fs::path& archive) override {
        return packItems(items, archive);
    }
};

// The archive being written: a hidden name beside where it goes, removed unless it was moved there.
class PartialArchive {
  public:
    explicit PartialArchive(const fs::path& folder, const std::string& base)
        : path_(folder / ("." + base + ".zip-" + Uuid::generate().toString() + ".partial")) {}
    PartialArchive(const PartialArchive&) = delete;
    PartialArchive& operator=(const PartialArchive&) = delete;
    ~PartialArchive() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Only folders, regular files and links go into an archive.
bool isArchivable(const fs::path& source) {
    struct stat info {};
    return ::lstat(platform::fileCallPath(source), &info) != 0 || S_ISDIR(info.st_mode) ||
           S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

}  // namespace

DockFolderArchiver& DockFolderArchiver::zip() {
    static ZipItemsArchiver archiver;
    return archiver;
}

DockFolderFileResult compressFileItems(const std::vector<fs::path>& items, DockFolderArchiver& archiver) {
    if (items.empty()) return {};
    const DockFolderTransferPlan plan = planArchiveItems(items);
    // A pipe or a device among the chosen items stays out, as one inside a chosen folder does; the
    // rest is archived all the same.
    std::vector<fs::path> sources;
    std::vector<std::string> leftOut;
    std::string unarchivable;
    for (const auto& [source, unused] : plan) {
        (void)unused;
        if (isArchivable(source)) {
            sources.push_back(source);
            continue;
        }
        leftOut.push_back(source.filename().string());
        unarchivable +=
            (unarchivable.empty() ? "" : "\n") +
            failureLine(source, std::system_error(std::make_error_code(std::errc::not_supported)));
    }
    if (sources.empty()) throw DockFolderFileFailure(unarchivable);

    const fs::path first = standardizedPath(items.front());
    const std::string base = items.size() == 1 ? first.filename().string() : "Archive";
    const PartialArchive partial(first.parent_path(), base);
    try {
        const std::vector<std::string> inside = archiver.pack(sources, partial.path());
        leftOut.insert(leftOut.end(), inside.begin(), inside.end());
    } catch (const std::exception&) {
        throw DockFolderFileFailure(
            "The archive could not be created. Check that every selected item is readable.");
    }

    fs::path target = first.parent_path() / (base + ".zip");
    // Another program may take the name between the choice and the move: the next free one then.
    for (int attempt = 0;; ++attempt) {
        if (itemExists(target)) target = uniqueSiblingURL(target, " copy");
        try {
            moveItemWithoutReplacing(partial.path(), target);
            break;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists || attempt >= 100) throw;
        }
    }
    DockFolderFileResult result;
    result.created.push_back(target);
    for (const auto& name : leftOut)
        result.failures.push_back(visibleName(name) + ": left out of " +
                                  visibleName(target.filename().string()) +
                                  "; only files, folders and links go into an archive");
    return result;
}

}  // namespace wharfside
