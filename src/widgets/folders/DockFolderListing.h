#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/FolderBrowserSettings.h"
#include "platform/Date.h"
#include "widgets/stacks/DockFolderConfiguration.h"

namespace wharfside {

// One reading of a folder for the browser: its entries in display order, or why it could not be
// read ("Permission denied").
struct DockFolderListing {
    std::vector<DockFolderItem> items;
    std::optional<std::string> error;
};

// The folder's entries, skipping dangling links and, unless `pinned` asks for them, hidden names
// (beginning with "."). Application desktop entries are applications, other directories folders, the
// rest files. A pinned folder orders them by its settings; a folder reached from an app stack puts
// folders first and then names. Any thread: runs on a worker.
DockFolderListing listDockFolder(const std::filesystem::path& folder, bool pinned,
                                 const FolderBrowserSettings& settings, Date now);

}  // namespace wharfside
