/*
 * Copies, moves, renames, duplicates, trashes and tags files, and plans what goes into an archive.
 * The planning functions check a whole batch and throw at the first problem; transferFileItems
 * carries out a finished plan item by item and turns exceptions into failure lines. A name can
 * still be taken between check and action, so the calls that move or copy without replacing have
 * the last word. Results are keyed by the path text the caller passed in, and nothing is kept
 * between calls.
 */
#include "widgets/stacks/DockFolderFileOperations.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/DesktopTrash.h"
#include "platform/FileCallPath.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTagsAttribute = "user.xdg.tags";

// A failed query counts as no folder, so an unreachable path is refused instead of throwing.
bool isWritableFolder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && ::access(platform::fileCallPath(folder), W_OK) == 0;
}

// Compares text only, so both paths must already be in the same standardised form. The added slash
// keeps "/a/bc" from counting as below "/a/b"; the root already ends in one, and "//" would match
// nothing. A path is not below itself.
bool isBelow(const fs::path& inner, const fs::path& outer) {
    const std::string innerText = inner.string(), outerText = outer.string();
    const std::string prefix = outerText == "/" ? outerText : outerText + "/";
    return innerText.size() > prefix.size() && innerText.compare(0, prefix.size(), prefix) == 0;
}

// A key for comparing names, not for display. QString also lowers letters outside ASCII.
std::string lowerCaseName(const std::string& name) {
    return QString::fromStdString(name).toLower().toStdString();
}

std::string itemName(const fs::path& item) {
    return standardizedPath(item).filename().string();
}

// "Report.pdf" splits into "Report" and "pdf"; ".profile" and "Docs" have no extension.
std::pair<std::string, std::string> baseAndExtension(const std::string& name) {
    // The last dot decides: "archive.tar.gz" splits into "archive.tar" and "gz". A name ending in
    // a dot stays whole.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::string failureLine(const fs::path& item, const std::exception& error) {
    return visibleName(itemName(item)) + ": " + failureDescription(error);
}

namespace {

// The sources once each (by their standardised paths, links kept), with their resolved paths, once
// no source lies inside another.
struct CheckedSources {
    // The two lists run in parallel: resolved[i] belongs to unique[i], and planFileTransfer relies
    // on that.
    std::vector<fs::path> unique;
    std::vector<fs::path> resolved;
};

CheckedSources checkedSources(const std::vector<fs::path>& sources) {
    CheckedSources checked;
    std::set<std::string> seen;
    for (const auto& source : sources)
        if (seen.insert(standardizedPath(source).string()).second) checked.unique.push_back(source);
    checked.resolved.reserve(checked.unique.size());
    for (const auto& source : checked.unique) checked.resolved.push_back(resolvedStandardizedPath(source));
    // Every pair is tried in both orders, so it does not matter whether the folder or its content
    // was selected first. A link and its target resolve to equal paths, which are not below each
    // other, so the two may be selected together.
    for (std::size_t a = 0; a < checked.resolved.size(); ++a)
        for (std::size_t b = 0; b < checked.resolved.size(); ++b)
            if (a != b && isBelow(checked.resolved[a], checked.resolved[b]))
                throw DockFolderFileFailure(
                    "Select a folder or its contents, rather than both, then try again.");
    return checked;
}

void requireReadable(const fs::path& source, const std::string& name) {
    // access follows links, so a link that leads nowhere is refused here.
    if (!itemExists(source) || ::access(platform::fileCallPath(source), R_OK) != 0)
        throw DockFolderFileFailure(name + " is missing or cannot be read.");
}

// Also records the name, so one set must serve the whole batch. After "Report.pdf", "report.PDF"
// is refused, as both become "report.pdf". `taken` carries what the caller found at the
// destination.
void requireNewName(const std::string& name, std::set<std::string>& plannedNames, bool taken) {
    if (taken || !plannedNames.insert(lowerCaseName(name)).second)
        throw DockFolderFileFailure(name +
                                    " already exists at the destination. Rename it or choose another "
                                    "folder; nothing was replaced.");
}

}  // namespace

DockFolderTransferPlan planFileTransfer(const std::vector<fs::path>& sources, const fs::path& destination,
                                        bool moving) {
    if (!isWritableFolder(destination))
        throw DockFolderFileFailure(
            "The destination folder is unavailable or you do not have permission to write to it.");
    // Used for the containment check only; targets are built from the destination as it was given.
    const fs::path resolvedDestination = resolvedStandardizedPath(destination);
    const CheckedSources checked = checkedSources(sources);

    DockFolderTransferPlan plan;
    std::set<std::string> plannedNames;
    for (std::size_t i = 0; i < checked.unique.size(); ++i) {
        const fs::path& source = checked.unique[i];
        const std::string name = itemName(source);
        requireReadable(source, name);
        // Moving takes the entry out of its parent folder, which needs write permission there;
        // copying does not.
        if (moving && !isWritableFolder(standardizedPath(source).parent_path()))
            throw DockFolderFileFailure("You do not have permission to move " + name + ".");
        // With the source "/a/b", the destinations "/a/b" and "/a/b/c" are both refused. Resolved
        // paths are compared, so a link cannot hide the overlap.
        if (resolvedDestination == checked.resolved[i] || isBelow(resolvedDestination, checked.resolved[i]))
            throw DockFolderFileFailure("A folder cannot be placed inside itself or one of its subfolders.");
        const fs::path target = destination / name;
        requireNewName(name, plannedNames, itemExists(target));
        plan.emplace_back(source, target);
    }
    return plan;
}

DockFolderTransferPlan planArchiveItems(const std::vector<fs::path>& items) {
    const CheckedSources checked = checkedSources(items);
    DockFolderTransferPlan plan;
    std::set<std::string> plannedNames;
    for (const fs::path& source : checked.unique) {
        const std::string name = itemName(source);
        // A link goes in as itself, whatever it leads to (or whether it leads anywhere).
        std::error_code error;
        // symlink_status looks at the link itself. If it fails, the type is not a link and
        // requireReadable reports the item.
        if (!fs::is_symlink(fs::symlink_status(source, error))) requireReadable(source, name);
        // No destination folder exists to look at, so only names within the batch can clash, such
        // as "/a/x.txt" and "/b/X.txt".
        requireNewName(name, plannedNames, false);
        plan.emplace_back(source, name);
    }
    return plan;
}

DockFolderFileResult transferFileItems(const std::vector<fs::path>& sources, const fs::path& destination,
                                       bool moving) {
    // A refusal leaves this function as an exception before any file is touched; from here on,
    // failures are collected per item.
    const auto plan = planFileTransfer(sources, destination, moving);
    DockFolderFileResult result;
    for (const auto& [source, target] : plan) {
        try {
            if (moving)
                moveItemWithoutReplacing(source, target);
            else
                copyItemWithoutReplacing(source, target);
        } catch (const std::exception& error) {
            result.failures.push_back(failureLine(source, error));
            continue;
        }
        result.created.push_back(target);
        if (moving) result.replacements[source.string()] = target;
    }
    return result;
}

DockFolderFileResult renameFileItem(const fs::path& item, const std::string& newName) {
    // The length 3 is needed to include the NUL, which would otherwise end the set after the
    // colon.
    if (newName.empty() || newName == "." || newName == ".." ||
        newName.find_first_of(std::string("/:\0", 3)) != std::string::npos)
        throw DockFolderFileFailure("Enter a file name without slashes or colons.");
    const fs::path original = standardizedPath(item);
    const fs::path target = original.parent_path() / newName;
    // Must come before the existence check, which would find the item itself and report its own
    // name as in use.
    if (target == original) return {};
    const auto inUse = [] {
        return DockFolderFileFailure("That name is already in use. Nothing was replaced.");
    };
    if (itemExists(target)) throw inUse();
    try {
        moveItemWithoutReplacing(original, target);
    } catch (const std::system_error& error) {
        // Another program may take the name after the check above, so the late refusal gets the
        // same words.
        if (error.code() == std::errc::file_exists) throw inUse();
        throw;
    }
    DockFolderFileResult result;
    result.replacements[item.string()] = target;
    return result;
}

// For "Report.pdf" and " copy" the candidates are "Report copy.pdf", "Report copy 2.pdf" and so
// on. The name is only found, not reserved, so the caller must be ready for it to be taken.
fs::path uniqueSiblingURL(const fs::path& item, const std::string& suffix) {
    const fs::path original = standardizedPath(item);
    const auto [base, extension] = baseAndExtension(original.filename().string());
    for (int n = 1;; ++n) {
        std::string name = base + suffix;
        if (n >= 2) name += " " + std::to_string(n);
        if (!extension.empty()) name += "." + extension;
        const fs::path candidate = original.parent_path() / name;
        if (!itemExists(candidate)) return candidate;
    }
}

DockFolderFileResult duplicateFileItems(const std::vector<fs::path>& items) {
    DockFolderFileResult result;
    for (const auto& item : items) {
        // A name taken between the choice and the copy is passed over for the next free one.
        for (int attempt = 0;; ++attempt) {
            const fs::path target = uniqueSiblingURL(item, " copy");
            try {
                copyItemWithoutReplacing(item, target);
                result.created.push_back(target);
                break;
            } catch (const std::system_error& error) {
                // Tries again only if the target is really there, since uniqueSiblingURL would
                // otherwise pick the same name again. Attempts 0 to 99 may repeat, so the 101st
                // failure is reported.
                if (error.code() == std::errc::file_exists && attempt < 100 && itemExists(target)) continue;
                result.failures.push_back(failureLine(item, error));
                break;
            } catch (const std::exception& error) {
                result.failures.push_back(failureLine(item, error));
                break;
            }
        }
    }
    return result;
}

DockFolderFileResult trashFileItems(const std::vector<fs::path>& items) {
    std::vector<fs::path> ordered = items;
    // An item's path is longer than that of the folder holding it, so "/a/b/c" goes before "/a/b".
    // The other way round, the inner item would already be gone with its folder. Equal lengths
    // keep the given order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() > b.string().size();
    });
    const platform::DesktopTrash trash;
    DockFolderFileResult result;
    for (const auto& item : ordered) {
        try {
            trash.moveToTrash(item);
            result.removed.insert(item.string());
        } catch (const std::system_error& error) {
            result.failures.push_back(failureLine(item, error));
        }
    }
    return result;
}

DockFolderFileResult applyTags(const std::vector<std::string>& tags, const std::vector<fs::path>& items) {
    std::string value;
    // Nothing is escaped, so a tag must not contain a comma; parseTagText yields none that do.
    for (const auto& tag : tags) value += (value.empty() ? "" : ",") + tag;
    DockFolderFileResult result;
    for (const auto& item : items) {
        const int status = tags.empty() ? ::removexattr(platform::fileCallPath(item), kTagsAttribute)
                                        : ::setxattr(platform::fileCallPath(item), kTagsAttribute,
                                                     value.data(), value.size(), 0);
        // ENODATA on removal means the item had no tags, which is already the wanted state.
        if (status == 0 || (tags.empty() && errno == ENODATA)) continue;
        result.failures.push_back(failureLine(item, std::system_error(errno, std::generic_category())));
    }
    return result;
}

std::vector<std::string> parseTagText(const std::string& text) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    // Start may equal the size, as after a final comma or for empty text; that round yields an
    // empty part, which is dropped. The last part sets start past the size and ends the loop.
    while (start <= text.size()) {
        const auto end = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, end - start);
        const auto first = part.find_first_not_of(" \t");
        // " work, ,big plan" gives "work" and "big plan": in " work" the first kept character is
        // at 1 and the last at 4, so the length is 4. Spaces inside a tag stay.
        if (first != std::string::npos)
            tags.push_back(part.substr(first, part.find_last_not_of(" \t") - first + 1));
        start = end + 1;
    }
    return tags;
}

}  // namespace wharfside
