#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// How the folder stack's panel lays out its folders.
enum class FolderStackDisplayMode { list, grid };

template <>
struct EnumTraits<FolderStackDisplayMode> {
    static constexpr std::string_view name = "FolderStackDisplayMode";
    static constexpr std::pair<FolderStackDisplayMode, std::string_view> cases[] = {
        {FolderStackDisplayMode::list, "List"}, {FolderStackDisplayMode::grid, "Grid"}};
};

// Whether any folder of a stack can be shown, by what was last learnt of them: one that is a folder,
// else one not learnt yet, else one whose disk does not answer; else none of them is there.
enum class FolderStackReach { available, unknown, notAnswering, none };

// The folder stack widget's settings: several folders behind one dock icon, in the user's order.
struct FolderStackConfiguration {
    Uuid id = Uuid::generate();
    std::vector<std::string> sourceFolderPaths;
    FolderStackDisplayMode displayMode = FolderStackDisplayMode::list;
    std::optional<std::string> customVisibleName;
    std::optional<std::string> iconTintColor;  // hex colour text
    bool alwaysDisplayName = false;
    std::optional<Uuid> customIconId;
    std::optional<std::string> openWithAppPath;  // the application entry that opens the folders

    FolderStackConfiguration() = default;
    // Stores the paths through `normalizedFolderPaths`.
    FolderStackConfiguration(Uuid id, std::vector<std::string> sourceFolderPaths,
                             FolderStackDisplayMode displayMode, std::optional<std::string> customVisibleName,
                             std::optional<std::string> iconTintColor, bool alwaysDisplayName,
                             std::optional<Uuid> customIconId, std::optional<std::string> openWithAppPath);

    // Each path trimmed; blank ones and repeats (canonically equal text) dropped; order kept.
    // Nothing else is rewritten: "~", links, "..", a trailing slash and case stay as they are.
    static std::vector<std::string> normalizedFolderPaths(const std::vector<std::string>& paths);
    // Trimmed; blank text is none.
    static std::optional<std::string> normalizedOptionalText(const std::optional<std::string>& text);

    std::vector<std::string> normalizedPaths() const { return normalizedFolderPaths(sourceFolderPaths); }
    // The normalised paths known as folders (a link to one counts); what is known was learnt away
    // from the main thread and is asked again when old. Main thread.
    std::vector<std::string> availableFolderPaths(
        platform::KnownPaths& known = platform::KnownPaths::shared()) const;
    FolderStackReach reach(platform::KnownPaths& known = platform::KnownPaths::shared()) const;
    // The custom name, else the one folder's name, else "Folder Stack".
    std::string displayName() const;
    // "0 folders selected", "1 folder selected", "2 folders selected".
    std::string selectionSummary() const;

    friend bool operator==(const FolderStackConfiguration&, const FolderStackConfiguration&) = default;
};

// One folder of a stack as its panel lists it.
struct FolderStackEntry {
    std::string path;
    std::string name;  // the folder's own name
    std::string sourceFolderPath;
    std::string sourceFolderName;  // its parent folder's name
    QImage icon;

    // One entry per available folder, by name and then by parent name, both compared as file
    // managers order names (case ignored, digit runs by value). Each icon is the kept picture or a
    // stand-in; the folder is read meanwhile. Main thread (icons).
    static std::vector<FolderStackEntry> entries(
        const FolderStackConfiguration& configuration,
        platform::KnownPaths& known = platform::KnownPaths::shared());
};

// The last component of a path as a file URL names it: "/a/b/" gives "b", "/" gives "/".
std::string folderStackLastPathComponent(const std::string& path);

// Missing keys take their defaults and a wrong type or display mode fails. "sourceFolderPath", an
// older single folder, is read when "sourceFolderPaths" is missing and never written;
// "customVisibleName" is always written (null when blank), the other optionals only when present.
template <>
struct Coder<FolderStackConfiguration> {
    static constexpr std::string_view optionalFields[] = {"iconTintColor", "customIconId", "openWithAppPath"};
    static FolderStackConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const FolderStackConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::FolderStackConfiguration> {
    std::size_t operator()(const wharfside::FolderStackConfiguration& c) const noexcept;
};
