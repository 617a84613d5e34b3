#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Date.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "platform/PathQuestions.h"
#include "platform/RawEnum.h"

class QObject;
#include "platform/Uuid.h"

namespace wharfside {

// What an app stack entry was when it was added.
enum class DockFolderItemKind { application, folder, file };
// The spacing of the stack panel's grid.
enum class DockFolderGridDensity { comfortable, compact };
// The look of the stack's dock icon: its entries' icons, or a folder.
enum class DockFolderIconStyle { iconView, folderView };

template <>
struct EnumTraits<DockFolderItemKind> {
    static constexpr std::string_view name = "DockFolderItemKind";
    static constexpr std::pair<DockFolderItemKind, std::string_view> cases[] = {
        {DockFolderItemKind::application, "application"},
        {DockFolderItemKind::folder, "folder"},
        {DockFolderItemKind::file, "file"}};
};
template <>
struct EnumTraits<DockFolderGridDensity> {
    static constexpr std::string_view name = "DockFolderGridDensity";
    static constexpr std::pair<DockFolderGridDensity, std::string_view> cases[] = {
        {DockFolderGridDensity::comfortable, "comfortable"}, {DockFolderGridDensity::compact, "compact"}};
};
template <>
struct EnumTraits<DockFolderIconStyle> {
    static constexpr std::string_view name = "DockFolderIconStyle";
    static constexpr std::pair<DockFolderIconStyle, std::string_view> cases[] = {
        {DockFolderIconStyle::iconView, "iconView"}, {DockFolderIconStyle::folderView, "folderView"}};
};

// One entry of an app stack: an application (its desktop entry), a folder or a file.
struct DockFolderItem {
    Uuid id = Uuid::generate();
    std::string name;
    std::string path;
    DockFolderItemKind kind = DockFolderItemKind::file;
    Date addedAt;

    // The desktop's picture of the path, or a generic file's when nothing is there any more.
    // Main thread.
    QImage icon() const;
    // The same without looking at the path on the main thread: the kept picture or a stand-in now,
    // and `arrived` gets the picture once a file reader has read it, unless `context` went first; a
    // generic file's for a path known to be gone. Main thread.
    QImage iconWithoutWaiting(QObject* context, std::function<void(QImage)> arrived,
                              platform::KnownPaths& known = platform::KnownPaths::shared()) const;
    // What was last learnt of the path away from the main thread (asked again when old). Main thread.
    platform::PathState knownState(platform::KnownPaths& known = platform::KnownPaths::shared()) const {
        return path.empty() ? platform::PathState::missing : known.state(path);
    }

    friend bool operator==(const DockFolderItem&, const DockFolderItem&) = default;
};

// The app stack widget's configuration: its entries in the user's order and how it looks.
struct DockFolderConfiguration {
    static constexpr std::int64_t kMinimumGridSize = 3;
    static constexpr std::int64_t kMaximumGridSize = 8;

    Uuid id = Uuid::generate();
    std::string name = "App stack";
    std::string colorHex = tintColorHex();
    std::vector<DockFolderItem> items;
    DockFolderGridDensity gridDensity = DockFolderGridDensity::comfortable;
    std::int64_t gridSize = 4;  // columns and visible rows; 3...8 wherever it is stored
    bool alwaysDisplayName = true;
    std::optional<Uuid> customIconId;
    DockFolderIconStyle iconStyle = DockFolderIconStyle::iconView;

    // One of the seven stack colours, picked afresh (uniformly) on every call: "#4F8EF7" and so on.
    static std::string tintColorHex();
    static const std::vector<std::string>& tintPalette();
    // The entries without those of an empty path or of a path an earlier entry has; paths are
    // compared as text under canonical equivalence, never standardised.
    static std::vector<DockFolderItem> deduplicatedItems(const std::vector<DockFolderItem>& items);

    // A copy with an entry appended for each path that exists and is not in the stack yet, added
    // at `now`. Desktop entries of applications are applications, named as the desktop names
    // them; other folders are folders, the rest files. Looks at the paths: away from the main
    // thread only (`learnItems` below, for a view).
    DockFolderConfiguration addingItems(const std::vector<std::filesystem::path>& urls, Date now) const;
    DockFolderConfiguration addingItems(const std::vector<std::filesystem::path>& urls) const;
    // The entries `addingItems` makes of `urls`, one for each path that exists. Any thread.
    static std::vector<DockFolderItem> itemsFor(const std::vector<std::filesystem::path>& urls, Date now);
    // A copy with `items` appended, those of paths already in the stack left out. Touches no disk.
    DockFolderConfiguration addingLearntItems(std::vector<DockFolderItem> items) const;

    // The colour the stack is tinted with; none when the text is no colour.
    std::optional<Color> tintColor() const { return Color::fromHexString(colorHex); }
    std::int64_t clampedGridSize() const;

    friend bool operator==(const DockFolderConfiguration&, const DockFolderConfiguration&) = default;
};

// What is said when the paths to add did not answer in time.
inline constexpr const char* kAddedItemsDoNotAnswer =
    "The items are on a disk that does not answer, such as a network share or removable media that "
    "stopped responding. Nothing was added; try again once it is back.";

// Why a drag over a folder is refused when its files or the folder did not answer in time.
inline constexpr const char* kDropTargetDoesNotAnswer =
    "The folder or a dragged file is on a disk that does not answer, such as a network share or "
    "removable media that stopped responding.";

// Looks at `urls` on a disk question thread and gives `done` the entries made of them (see
// `itemsFor`) on the main thread; `overdue`, and nothing more, when the disk does not answer in time.
// Nothing runs once `context` is gone. Main thread.
void learnItems(QObject* context, std::vector<std::filesystem::path> urls,
                std::function<void(std::vector<DockFolderItem>)> done, std::function<void()> overdue,
                platform::PathQuestions& questions = platform::PathQuestions::shared());

// "addedAt" is a number of seconds since 2001-01-01, as the widget framework writes dates; every
// entry key is required and a bad entry fails the whole configuration.
template <>
struct Coder<DockFolderItem> {
    static DockFolderItem decode(JsonView v, const CodingPath& path);
    static Json encode(const DockFolderItem& item);
};

// "id", "name" and "colorHex" are required; the rest fall back to their defaults when missing or
// null, an unknown density or icon style fails, an unreadable grid size reads as 4. Entries are
// de-duplicated and the grid size brought into 3...8 both ways.
template <>
struct Coder<DockFolderConfiguration> {
    static DockFolderConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const DockFolderConfiguration& c);
};

}  // namespace wharfside
