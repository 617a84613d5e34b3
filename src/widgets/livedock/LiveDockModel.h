#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/StoredNumberRanges.h"
#include "platform/JsonFwd.h"
#include "platform/Range.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

class QImage;

namespace wharfside {

struct DockItem;

enum class LiveDockMode { runningApps, fullDock };

template <>
struct EnumTraits<LiveDockMode> {
    static constexpr std::string_view name = "LiveDockMode";
    static constexpr std::pair<LiveDockMode, std::string_view> cases[] = {
        {LiveDockMode::runningApps, "Running Apps"}, {LiveDockMode::fullDock, "Full Dock"}};
};

enum class LiveDockItemType { application, folder, file, url, spacer };

template <>
struct EnumTraits<LiveDockItemType> {
    static constexpr std::string_view name = "LiveDockItemType";
    static constexpr std::pair<LiveDockItemType, std::string_view> cases[] = {
        {LiveDockItemType::application, "application"},
        {LiveDockItemType::folder, "folder"},
        {LiveDockItemType::file, "file"},
        {LiveDockItemType::url, "url"},
        {LiveDockItemType::spacer, "spacer"}};
};

// One entry the widget shows. Applications are desktop entries: `path` is the entry file,
// `bundleID` the desktop file ID without ".desktop".
struct LiveDockItem {
    Uuid id;
    // What hiding, diffing and ordering know the item by across refreshes.
    std::string stableID;
    std::string name;
    // The entry file, folder or file; the address of a URL; a spacer's stable id.
    std::string path;
    std::optional<std::string> bundleID;
    std::optional<std::int32_t> processIdentifier;
    // Shared and never changed; none until the data source has loaded it.
    std::shared_ptr<const QImage> icon;
    LiveDockItemType type = LiveDockItemType::application;
    bool isRunning = false;
    bool isPinned = false;
    // Width in icon widths: 0.5 for small spacers, else 1.
    double spacerWidthMultiplier = 1.0;
    std::int64_t notificationCount = 0;

    // The id of every item made from a stable id: the same on every refresh.
    static Uuid stableUUID(std::string_view stableID);
    // The keys the item can be hidden under: its stable id, and its path (an application's
    // normalized path) and non-empty bundle identifier.
    std::set<std::string> matchKeys() const;

    // Icon, type, bundle identifier and id do not count: a new picture alone changes nothing.
    friend bool operator==(const LiveDockItem& a, const LiveDockItem& b);
};

struct LiveDockHiddenItem {
    std::string stableID;
    std::string name;  // as it was when hidden
    LiveDockItemType type = LiveDockItemType::application;

    friend bool operator==(const LiveDockHiddenItem&, const LiveDockHiddenItem&) = default;
};

struct LiveDockConfiguration {
    Uuid id = Uuid::generate();
    LiveDockMode mode = LiveDockMode::runningApps;
    bool showRunningIndicators = true;
    // What the spacing slider offers; stored spacings are held to it.
    static constexpr Range<double> kIconSpacingRange = storedNumbers::liveDockIconSpacing;
    double iconSpacing = 4.0;
    std::vector<LiveDockHiddenItem> hiddenItems;

    friend bool operator==(const LiveDockConfiguration&, const LiveDockConfiguration&) = default;
};

// The configuration's text in console lines.
std::string describe(const LiveDockConfiguration& configuration);

// All three keys are required.
template <>
struct Coder<LiveDockHiddenItem> {
    static LiveDockHiddenItem decode(JsonView v, const CodingPath& path);
    static Json encode(const LiveDockHiddenItem& item);
};

// Every key is required but "hiddenItems", which reads as empty when missing.
template <>
struct Coder<LiveDockConfiguration> {
    static LiveDockConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const LiveDockConfiguration& c);
};

// One running application as the matching rule sees it.
struct LiveDockRunningApplicationMatchCandidate {
    std::optional<std::string> bundlePath;
    std::optional<std::string> bundleIdentifier;
    std::int32_t processIdentifier = 0;

    friend bool operator==(const LiveDockRunningApplicationMatchCandidate&,
                           const LiveDockRunningApplicationMatchCandidate&) = default;
};

// An application's identity: absolute, "." and ".." removed, symbolic links resolved, no trailing
// separator. Two spellings of one entry file give one key.
std::string liveDockNormalizedPath(const std::string& path);

// The index of the running application that stands for the item: by normalized path, else by the
// item's process, else by bundle identifier; first candidate wins. Only applications match.
std::optional<std::size_t> runningApplicationMatchIndex(
    const LiveDockItem& item, const std::vector<LiveDockRunningApplicationMatchCandidate>& candidates);

// A spacer item for a Dock tile of the list `section` ("persistent-apps" or "persistent-others") at
// `index`; none for a tile that is no spacer.
std::optional<LiveDockItem> makeLiveDockSpacerItem(const Json& tile, std::string_view section,
                                                   std::size_t index);

// The ordered list with the spacers of the pinned list put back, each before its next pinned
// neighbour found in the list, else after its previous one, else at the front (after a leading
// file manager, `fileManagerBundleID`).
std::vector<LiveDockItem> reinsertLiveDockSpacers(std::vector<LiveDockItem> ordered,
                                                  const std::vector<LiveDockItem>& pinned,
                                                  const std::optional<std::string>& fileManagerBundleID);

// The keys of the host dock's own applications: bundle identifiers and paths, trimmed, paths
// normalized.
std::set<std::string> dockItemMatchKeys(const std::vector<DockItem>& items);

// The items one widget shows, in order: less those hidden under any of their keys and less the
// applications the host dock already holds.
std::vector<LiveDockItem> visibleLiveDockItems(const std::vector<LiveDockItem>& items,
                                               const std::set<std::string>& hiddenKeys,
                                               const std::set<std::string>& dockItemKeys);

// The widget's length along the dock: one icon for no items, else the items (spacers at their
// share) and the gaps between them.
double liveDockWidth(const std::vector<LiveDockItem>& items, double iconSize, double spacing);

}  // namespace wharfside

template <>
struct std::hash<wharfside::LiveDockConfiguration> {
    std::size_t operator()(const wharfside::LiveDockConfiguration& c) const noexcept;
};
