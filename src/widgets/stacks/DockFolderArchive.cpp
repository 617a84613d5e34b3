#include "widgets/stacks/DockFolderArchive.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "backup/ZipArchive.h"
#include "platform/Paths.h"

namespace wharfside {

namespace fs = std::filesystem;

DockFolderArchiver::~DockFolderArchiver() = default;

namespace {

class ZipFolderArchiver final : public DockFolderArchiver {
  public:
    void pack(const fs::path& folder, const fs::path& archive) override { packFolder(folder, archive); }
};

// A folder of this user's only, removed with everything in it when the compression ends.
class PrivateWorkFolder {
  public:
    explicit PrivateWorkFolder(const fs::path& root) {
        std::string pattern = (root / "compress-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), root.string());
        path_ = pattern;
    }
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;
    ~PrivateWorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

fs::path compressionWorkRoot(const std::optional<fs::path>& given) {
    if (given) return *given;
    if (auto folder = platform::Paths::privateRuntimeFolder()) return *folder;
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            "No private folder for the archive's working copy");
}

}  // namespace

DockFolderArchiver& DockFolderArchiver::zip() {
    static ZipFolderArchiver archiver;
    return archiver;
}

DockFolderFileResult compressFileItems(const std::vector<fs::path>& items, DockFolderArchiver& archiver,
                                       const std::optional<fs::path>& workRoot) {
    if (items.empty()) return {};
    const PrivateWorkFolder work(compressionWorkRoot(workRoot));
    const fs::path inputs = work.path() / "Inputs";
    if (::mkdir(inputs.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), inputs.string());

    const auto copied = transferFileItems(items, inputs, false);
    if (!copied.failures.empty()) {
        std::string message;
        for (const auto& line : copied.failures) message += (message.empty() ? "" : "\n") + line;
        throw DockFolderFileFailure(message);
    }
    const fs::path output = work.path() / ".wharfside-output.zip";
    try {
        archiver.pack(inputs, output);
    } catch (const std::exception&) {
        throw DockFolderFileFailure(
            "The archive could not be created. Check that every selected item is readable.");
    }

    const fs::path first = standardizedPath(items.front());
    const std::string base = items.size() == 1 ? first.filename().string() : "Archive";
    fs::path target = first.parent_path() / (base + ".zip");
    // Another program may take the name between the choice and the move: the next free one then.
    for (int attempt = 0;; ++attempt) {
        if (itemExists(target)) target = uniqueSiblingURL(target, " copy");
        try {
            moveItemWithoutReplacing(output, target);
            break;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists || attempt >= 100) throw;
        }
    }
    DockFolderFileResult result;
    result.created.push_back(target);
    return result;
}

}  // namespace wharfside
