#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/FolderBrowserSettings.h"
#include "platform/Date.h"
#include "widgets/stacks/DockFolderConfiguration.h"

namespace wharfside {

// One reading of a folder for the browser: its entries in display order with the modification date
// of each (the order may depend on it), or why it could not be read ("Permission denied").
struct DockFolderListing {
    std::vector<DockFolderItem> items;
    std::vector<std::optional<Date>> modified;
    std::optional<std::string> error;
};

// The folder's entries, skipping dangling links and, unless `pinned` asks for them, hidden names
// (beginning with "."). Application desktop entries are applications, other directories folders, the
// rest files. A pinned folder orders them by its settings; a folder reached from an app stack puts
// folders first and then names. Any thread: runs on a worker.
DockFolderListing listDockFolder(const std::filesystem::path& folder, bool pinned,
                                 const FolderBrowserSettings& settings, Date now);

// Some names of a folder read again after the folder said they changed: the entries found there now
// (as the listing would make them, in no particular order), and the paths where nothing is (or what
// is there is not listed: a dangling link, a hidden name). Any thread: runs on a worker.
struct DockFolderChangeReading {
    std::vector<DockFolderItem> items;
    std::vector<std::optional<Date>> modified;
    std::vector<std::string> gone;
};
DockFolderChangeReading readDockFolderNames(const std::filesystem::path& folder,
                                            const std::set<std::string>& names, bool pinned,
                                            const FolderBrowserSettings& settings, Date now);

// The shown entries (in display order, with their dates) after a change reading, without ordering
// the folder again: every path read is taken out, and what was found is put back where the listing's
// order places it. An entry read again keeps its identity; so does one renamed within the folder
// (`renamed`: old path to new path). Main thread; a pass over the entries and a search per change.
void mergeDockFolderChanges(std::vector<DockFolderItem>& items, std::vector<std::optional<Date>>& modified,
                            DockFolderChangeReading reading,
                            const std::map<std::string, std::string>& renamed, bool pinned,
                            const FolderBrowserSettings& settings);

}  // namespace wharfside
