/*
 * Turns a folder stack's stored settings into what the dock shows: clean path lists, a label, a
 * verdict on whether its folders can be reached, and sorted panel entries; it also reads and
 * writes the settings as JSON. The paths are a public field, and the older single-path form is
 * stored raw, so the label, the count, the availability checks and the encoder all go through
 * normalizedPaths() again. Availability runs from there through KnownPaths into
 * availableFolderPaths(), whose result feeds the panel's entries. Hashing works on the raw fields
 * instead.
 */
#include "widgets/stacks/FolderStackConfiguration.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_set>

#include "model/FolderBrowserSettings.h"
#include "model/HashCombine.h"
#include "platform/CanonicalText.h"
#include "platform/FileIcons.h"
#include "platform/StoredNames.h"

namespace wharfside {

namespace {

// The parent folder's name; the path itself where that is empty.
std::string folderStackParentName(const std::string& path) {
    // Trailing slashes go first, or "/a/b/" would give "b" as its own parent. With them cut,
    // "/a/b/" becomes "/a/b", its parent "/a", and the result "a".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return path;
    // A slash at index 0 would leave an empty parent, so "/b" gets "/" explicitly.
    const std::string parent = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
    const std::string name = folderStackLastPathComponent(parent);
    return name.empty() ? path : name;
}

}  // namespace

// Only the paths are cleaned here. A blank name is stored as given and becomes none when
// displayName() or encode() reads it.
FolderStackConfiguration::FolderStackConfiguration(Uuid id, std::vector<std::string> paths,
                                                   FolderStackDisplayMode mode,
                                                   std::optional<std::string> name,
                                                   std::optional<std::string> tint, bool showName,
                                                   std::optional<Uuid> icon,
                                                   std::optional<std::string> openWith)
    : id(id),
      sourceFolderPaths(normalizedFolderPaths(paths)),
      displayMode(mode),
      customVisibleName(std::move(name)),
      iconTintColor(std::move(tint)),
      alwaysDisplayName(showName),
      customIconId(icon),
      openWithAppPath(std::move(openWith)) {}

std::vector<std::string> FolderStackConfiguration::normalizedFolderPaths(
    const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    kept.reserve(paths.size());
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string trimmed = trimmedText(path);
        if (trimmed.empty()) continue;
        // The set holds the canonical form and the list the first spelling met, so {" /a ", "",
        // "/a"} gives {"/a"}. "/a" and "/a/" stay two entries.
        if (seen.insert(canonicalText(trimmed)).second) kept.push_back(std::move(trimmed));
    }
    return kept;
}

std::optional<std::string> FolderStackConfiguration::normalizedOptionalText(
    const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed = trimmedText(*text);
    // Blank becomes none, so callers need only test whether a value is present.
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::vector<std::string> FolderStackConfiguration::availableFolderPaths(platform::KnownPaths& known) const {
    std::vector<std::string> available;
    // The loop runs over a fresh list made by normalizedPaths(), so moving strings out of it
    // leaves the stored paths intact.
    for (auto& path : normalizedPaths())
        if (known.isFolder(path)) available.push_back(std::move(path));
    return available;
}

// One known folder settles the answer at once; the other verdicts need the whole list. States
// {notAnswering, unknown} give unknown, since a path not learnt yet may still prove to be a
// folder, and an empty list gives none.
FolderStackReach FolderStackConfiguration::reach(platform::KnownPaths& known) const {
    bool unknown = false, notAnswering = false;
    for (const auto& path : normalizedPaths()) {
        const platform::PathState state = known.state(path);
        if (state == platform::PathState::folder) return FolderStackReach::available;
        unknown = unknown || state == platform::PathState::unknown;
        notAnswering = notAnswering || state == platform::PathState::notAnswering;
    }
    if (unknown) return FolderStackReach::unknown;
    return notAnswering ? FolderStackReach::notAnswering : FolderStackReach::none;
}

std::string FolderStackConfiguration::displayName() const {
    if (const auto name = normalizedOptionalText(customVisibleName)) return *name;
    const auto paths = normalizedPaths();
    // Counted after normalising: {"/a/b", " /a/b "} is one folder and shows "b". No folders, or
    // two and more, fall through to the general label.
    if (paths.size() == 1) return folderStackLastPathComponent(paths.front());
    return "Folder Stack";
}

std::string FolderStackConfiguration::selectionSummary() const {
    const std::size_t count = normalizedPaths().size();
    return std::to_string(count) + (count == 1 ? " folder" : " folders") + " selected";
}

std::string folderStackLastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // "/" and "///" both end up here; without this case the cut after the last slash would give an
    // empty name.
    if (trimmed == "/") return trimmed;
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::vector<FolderStackEntry> FolderStackEntry::entries(const FolderStackConfiguration& configuration,
                                                        platform::KnownPaths& known) {
    // Keyed by path: a later folder of the same path takes the earlier one's place.
    std::map<std::string, FolderStackEntry> byPath;
    for (const auto& path : configuration.availableFolderPaths(known)) {
        FolderStackEntry entry;
        entry.path = path;
        entry.sourceFolderPath = path;
        entry.name = folderStackLastPathComponent(path);
        entry.sourceFolderName = folderStackParentName(path);
        // A stand-in until a file reader has read the folder's picture: its button shows it then.
        entry.icon = platform::FileIcons::shared().iconWithoutWaiting(path, nullptr, {}, true);
        byPath.insert_or_assign(path, std::move(entry));
    }
    std::vector<FolderStackEntry> sorted;
    sorted.reserve(byPath.size());
    // The map yields entries in path order, which is not the panel's order, so they are moved to a
    // vector to be sorted.
    for (auto& [path, entry] : byPath) sorted.push_back(std::move(entry));
    std::sort(sorted.begin(), sorted.end(), [](const FolderStackEntry& a, const FolderStackEntry& b) {
        // The parent name decides only between equal names: "/x/Docs" and "/a/Docs" tie on "Docs",
        // then "a" goes before "x".
        if (const int byName = localizedStandardCompare(a.name, b.name); byName != 0) return byName < 0;
        return localizedStandardCompare(a.sourceFolderName, b.sourceFolderName) < 0;
    });
    return sorted;
}

FolderStackConfiguration Coder<FolderStackConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    FolderStackConfiguration c;
    // Without a stored id, the fresh one from the member's default stays, so decoding the same
    // text twice gives two unequal values.
    if (auto id = reader.optional<Uuid>("id")) c.id = *id;
    c.displayMode = reader.valueOr("displayMode", FolderStackDisplayMode::list);
    c.customVisibleName =
        FolderStackConfiguration::normalizedOptionalText(reader.optional<std::string>("customVisibleName"));
    c.iconTintColor = reader.optional<std::string>("iconTintColor");
    c.alwaysDisplayName = reader.valueOr("alwaysDisplayName", false);
    c.customIconId = reader.optional<Uuid>("customIconId");
    c.openWithAppPath =
        FolderStackConfiguration::normalizedOptionalText(optionalStoredName(reader, "openWithAppPath"));
    // The test is on the list's presence, not its contents: an empty list still wins over the
    // older key.
    if (auto paths = optionalStoredNames(reader, "sourceFolderPaths")) {
        c.sourceFolderPaths = FolderStackConfiguration::normalizedFolderPaths(*paths);
    } else if (auto single = optionalStoredName(reader, "sourceFolderPath"); single && !single->empty()) {
        // The older form's one folder, as it was stored; every reader normalises.
        c.sourceFolderPaths = {*single};
    }
    return c;
}

Json Coder<FolderStackConfiguration>::encode(const FolderStackConfiguration& c) {
    const auto name = FolderStackConfiguration::normalizedOptionalText(c.customVisibleName);
    JsonObject object;
    object.set("id", c.id);
    // Writes the cleaned list, so a raw older path such as " /a " is stored as ["/a"] under the
    // newer key at the next save.
    setStoredNames(object, "sourceFolderPaths", c.normalizedPaths());
    object.set("displayMode", encodeJson(c.displayMode))
        .set("customVisibleName", name ? Json(*name) : Json(nullptr))
        .setIfPresent("iconTintColor", c.iconTintColor)
        .set("alwaysDisplayName", c.alwaysDisplayName)
        .setIfPresent("customIconId", c.customIconId);
    setStoredNameIfPresent(object, "openWithAppPath", c.openWithAppPath);
    return object;
}

}  // namespace wharfside

// Covers the same fields as the defaulted operator==, raw and in order, so equal configurations
// hash alike. A field left out of == must stay out of here too.
std::size_t std::hash<wharfside::FolderStackConfiguration>::operator()(
    const wharfside::FolderStackConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    std::size_t h = 0;
    hashCombine(h, c.id);
    for (const auto& path : c.sourceFolderPaths) hashCombine(h, path);
    hashCombine(h, static_cast<int>(c.displayMode));
    hashCombine(h, c.customVisibleName);
    hashCombine(h, c.iconTintColor);
    hashCombine(h, c.alwaysDisplayName);
    hashCombine(h, c.customIconId);
    hashCombine(h, c.openWithAppPath);
    return h;
}
