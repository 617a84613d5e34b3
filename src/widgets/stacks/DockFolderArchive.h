#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "widgets/stacks/DockFolderFileOperations.h"

namespace wharfside {

// Packs a folder's contents into a new zip archive; throws on failure.
class DockFolderArchiver {
  public:
    virtual ~DockFolderArchiver();
    virtual void pack(const std::filesystem::path& folder, const std::filesystem::path& archive) = 0;

    // In process, with the zip writer of the backup bundles.
    static DockFolderArchiver& zip();
};

// Compresses the items into one zip archive beside the first: "<name>.zip" for one item, else
// "Archive.zip" (with " copy" when taken). The items are first copied into "Inputs" of a private
// working folder (the transfer's checks apply), which is removed whatever happens. `workRoot` is
// where that folder is made: this user's private runtime folder when none is given.
DockFolderFileResult compressFileItems(const std::vector<std::filesystem::path>& items,
                                       DockFolderArchiver& archiver = DockFolderArchiver::zip(),
                                       const std::optional<std::filesystem::path>& workRoot = std::nullopt);

}  // namespace wharfside
