#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

// The file operations of the browser that shows folders and app stacks: free of any view, run on a
// worker one at a time. A check that stops an operation before it touches anything throws a
// DockFolderFileFailure whose message is shown as it is; an operation on several items goes on
// after one fails and reports each failure in its result. Nothing ever replaces an existing item.

// An operation refused as a whole, in the words shown to the user.
class DockFolderFileFailure : public std::runtime_error {
  public:
    explicit DockFolderFileFailure(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// What one operation changed.
struct DockFolderFileResult {
    // The old path of each item that now lives elsewhere (moved or renamed), and where.
    std::map<std::string, std::filesystem::path> replacements;
    // Paths of items that are gone from their place (moved to the Trash).
    std::set<std::string> removed;
    // Items that exist now and did not before: copies, moved-in items, duplicates, archives.
    std::vector<std::filesystem::path> created;
    // The app stack entries of `created`, made where the operation ran, so that the main thread
    // need not look at them.
    std::vector<DockFolderItem> createdEntries;
    // One line per failed item, in order: its name, ": " and the reason.
    std::vector<std::string> failures;

    bool empty() const {
        return replacements.empty() && removed.empty() && created.empty() && failures.empty();
    }
};

// Source and target of each item a transfer would place.
using DockFolderTransferPlan = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;

// Checks a copy or move of the sources into the folder without touching a file: the folder must be
// writable, no item may lie inside another, each must be readable (and its folder writable when
// moving), none may go into itself, and no target name may be taken or repeated ignoring case.
// Repeated sources count once.
DockFolderTransferPlan planFileTransfer(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination, bool moving);
// The checks of a copy that need no destination, for items that go into one archive: each source
// and its name in the archive (the item's own), in order. A link needs only to be there.
DockFolderTransferPlan planArchiveItems(const std::vector<std::filesystem::path>& items);
// The plan carried out: created targets, and when moving where each source went.
DockFolderFileResult transferFileItems(const std::vector<std::filesystem::path>& sources,
                                       const std::filesystem::path& destination, bool moving);
// Gives the item a new name in its folder. Throws DockFolderFileFailure for a name with a slash,
// colon or NUL (or empty, "." or "..") and for a name in use; the file system's refusal as
// std::system_error.
DockFolderFileResult renameFileItem(const std::filesystem::path& item, const std::string& newName);
// Copies each item beside itself as "<name> copy", "<name> copy 2", ...
DockFolderFileResult duplicateFileItems(const std::vector<std::filesystem::path>& items);
// Moves the items to the desktop's Trash, items inside a selected folder before the folder.
DockFolderFileResult trashFileItems(const std::vector<std::filesystem::path>& items);
// Sets each item's tags (the "user.xdg.tags" attribute, comma-separated) to exactly these; none
// removes them.
DockFolderFileResult applyTags(const std::vector<std::string>& tags,
                               const std::vector<std::filesystem::path>& items);
// The tags as a person typed them: split at commas, spaces and tabs trimmed, empty ones dropped.
std::vector<std::string> parseTagText(const std::string& text);

// The first free name beside the item: base + suffix, then " 2", " 3" ..., then the extension.
std::filesystem::path uniqueSiblingURL(const std::filesystem::path& item, const std::string& suffix);
// The failure line of one item.
std::string failureLine(const std::filesystem::path& item, const std::exception& error);

}  // namespace wharfside
