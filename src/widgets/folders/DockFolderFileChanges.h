#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/DockFolderFileOperations.h"
#include "widgets/stacks/DockFolderSelection.h"

namespace wharfside {

// What one finished file operation changes in the browser's records. Pure; any thread.

// The app stack with the result applied: removed entries dropped, moved ones following their files
// (new path and name, same identity), and at the top level the created items added as entries.
DockFolderConfiguration applyFileChanges(const DockFolderFileResult& changes,
                                         DockFolderConfiguration configuration, bool atTopLevel);
// The selection without removed paths, moved ones (and the anchor and focus) at their new paths.
DockFolderSelection adoptedSelection(DockFolderSelection selection, const DockFolderFileResult& changes);
// The folders descended into, without removed ones and with moved ones at their new places; only exact
// paths are matched.
std::vector<std::filesystem::path> adoptedLocations(const std::vector<std::filesystem::path>& locations,
                                                    const DockFolderFileResult& changes);
// The stack's entries with the dragged ones (by path, in their order) moved before the entry that was
// at `dropIndex`, or to the end.
std::vector<DockFolderItem> reorderedStackItems(const std::vector<DockFolderItem>& items,
                                                const std::vector<std::string>& draggedPaths,
                                                std::size_t dropIndex);
// The name the browser shows for an item at the path: an application entry's Name, else its file name.
std::string dockFolderDisplayName(const std::filesystem::path& path);

}  // namespace wharfside
