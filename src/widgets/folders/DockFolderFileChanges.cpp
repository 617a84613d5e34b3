/*
 * Carries the outcome of a finished file operation over to the browser's records: the stack's
 * entries, the selection and the open locations. The three functions that do this look paths up in
 * the result's removed set and its old-to-new replacements, testing removal first, so a path found
 * in both is dropped. Reordering by drag works on the entry list alone.
 */
#include "widgets/folders/DockFolderFileChanges.h"

#include <algorithm>
#include <set>

#include "dock/items/ApplicationEntries.h"

namespace wharfside {

namespace fs = std::filesystem;

std::string dockFolderDisplayName(const fs::path& path) {
    // The cheap extension test comes first, so other files never reach the bundle check. A
    // .desktop file that fails it shows its plain file name.
    if (path.extension() == ".desktop" && isApplicationBundle(path)) return applicationDisplayName(path);
    return path.filename().string();
}

DockFolderConfiguration applyFileChanges(const DockFolderFileResult& changes,
                                         DockFolderConfiguration configuration, bool atTopLevel) {
    std::erase_if(configuration.items,
                  [&](const DockFolderItem& item) { return changes.removed.contains(item.path); });
    for (auto& item : configuration.items) {
        const auto moved = changes.replacements.find(item.path);
        if (moved == changes.replacements.end()) continue;
        // Only path and name are rewritten; the rest of the entry, its id included, stays as it
        // was.
        item.path = moved->second.string();
        item.name = dockFolderDisplayName(moved->second);
    }
    if (atTopLevel && !changes.createdEntries.empty())
        configuration = configuration.addingLearntItems(changes.createdEntries);
    return configuration;
}

DockFolderSelection adoptedSelection(DockFolderSelection selection, const DockFolderFileResult& changes) {
    const auto follow = [&](const std::string& path) {
        const auto moved = changes.replacements.find(path);
        return moved == changes.replacements.end() ? path : moved->second.string();
    };
    // A set, so two selected paths that end up at the same place count once.
    std::set<std::string> paths;
    for (const auto& path : selection.paths)
        if (!changes.removed.contains(path)) paths.insert(follow(path));
    selection.paths = std::move(paths);
    if (selection.anchor) selection.anchor = follow(*selection.anchor);
    if (selection.focus) selection.focus = follow(*selection.focus);
    return selection;
}

std::vector<fs::path> adoptedLocations(const std::vector<fs::path>& locations,
                                       const DockFolderFileResult& changes) {
    std::vector<fs::path> result;
    for (const auto& location : locations) {
        if (changes.removed.contains(location.string())) continue;
        const auto moved = changes.replacements.find(location.string());
        result.push_back(moved == changes.replacements.end() ? location : moved->second);
    }
    return result;
}

std::vector<DockFolderItem> reorderedStackItems(const std::vector<DockFolderItem>& items,
                                                const std::vector<std::string>& draggedPaths,
                                                std::size_t dropIndex) {
    const std::set<std::string> dragged(draggedPaths.begin(), draggedPaths.end());
    std::vector<DockFolderItem> moving;
    std::vector<DockFolderItem> staying;
    std::size_t insertion = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (dragged.contains(items[i].path)) {
            moving.push_back(items[i]);
        } else {
            // Turns an index in the full list into one among the entries that stay. With A B C D,
            // A and C dragged and dropIndex 3, only B counts, so insertion is 1 and the result is
            // B A C D.
            if (i < dropIndex) ++insertion;
            staying.push_back(items[i]);
        }
    }
    insertion = std::min(insertion, staying.size());
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insertion), moving.begin(), moving.end());
    return staying;
}

}  // namespace wharfside
