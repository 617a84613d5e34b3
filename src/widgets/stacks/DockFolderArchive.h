#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "widgets/stacks/DockFolderFileOperations.h"

namespace wharfside {

// Packs items into a new zip archive, each at its top under its own name, a link as a link; gives the
// names (inside the archive) of what it left out. Throws on failure.
class DockFolderArchiver {
  public:
    virtual ~DockFolderArchiver();
    virtual std::vector<std::string> pack(const std::vector<std::filesystem::path>& items,
                                          const std::filesystem::path& archive) = 0;

    // In process, with the zip writer of the backup bundles: the files are read as the archive is
    // written, never copied anywhere first.
    static DockFolderArchiver& zip();
};

// Compresses the items into one zip archive beside the first: "<name>.zip" for one item, else
// "Archive.zip" (with " copy" when taken). The items are checked as a copy would check them (each
// there and readable, none inside another, no two names alike ignoring case, no pipe, socket or
// device); the archive is written under a hidden name in that same folder, so it takes room only
// where it will stay, and takes its name only once complete. What a failure left is removed. A link
// goes in as a link, never followed; a pipe, socket or device inside a selected folder stays out,
// one line each in `failures`.
DockFolderFileResult compressFileItems(const std::vector<std::filesystem::path>& items,
                                       DockFolderArchiver& archiver = DockFolderArchiver::zip());

}  // namespace wharfside
