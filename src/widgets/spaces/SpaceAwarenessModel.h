#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

// What a left click on an item does. Listed in the order the settings page offers them.
enum class SpaceAwarenessLeftClickAction { toggleWindowState, moveWindowToFront };

template <>
struct EnumTraits<SpaceAwarenessLeftClickAction> {
    static constexpr std::string_view name = "SpaceAwarenessLeftClickAction";
    static constexpr std::pair<SpaceAwarenessLeftClickAction, std::string_view> cases[] = {
        {SpaceAwarenessLeftClickAction::toggleWindowState, "toggle_window_state"},
        {SpaceAwarenessLeftClickAction::moveWindowToFront, "move_window_to_front"}};
};

// Why a refresh runs; the raw value is what the console lines print.
enum class SpaceAwarenessRefreshTrigger {
    initial,
    manual,
    applicationEvent,
    permissionChange,
    polling,
    spaceChangeFast,
    spaceChangeConfirmation
};

template <>
struct EnumTraits<SpaceAwarenessRefreshTrigger> {
    static constexpr std::string_view name = "SpaceAwarenessRefreshTrigger";
    using T = SpaceAwarenessRefreshTrigger;
    static constexpr std::pair<T, std::string_view> cases[] = {
        {T::initial, "initial"},
        {T::manual, "manual"},
        {T::applicationEvent, "application_event"},
        {T::permissionChange, "permission_change"},
        {T::polling, "polling"},
        {T::spaceChangeFast, "space_change_fast"},
        {T::spaceChangeConfirmation, "space_change_confirmation"}};
};

// An application the user hid from one widget; the name is kept for the settings page.
struct SpaceAwarenessHiddenItem {
    std::string stableID;
    std::string name;

    friend bool operator==(const SpaceAwarenessHiddenItem&, const SpaceAwarenessHiddenItem&) = default;
};

struct SpaceAwarenessConfiguration {
    Uuid id = Uuid::generate();
    // What the spacing slider offers; stored spacings are held to it.
    static constexpr Range<double> kIconSpacingRange = storedNumbers::spacesIconSpacing;
    double iconSpacing = 4.0;
    SpaceAwarenessLeftClickAction leftClickAction = SpaceAwarenessLeftClickAction::moveWindowToFront;
    bool showMinimizedAppOverlay = true;
    std::vector<SpaceAwarenessHiddenItem> hiddenItems;

    friend bool operator==(const SpaceAwarenessConfiguration&, const SpaceAwarenessConfiguration&) = default;
};

// The configuration's text in console lines.
std::string describe(const SpaceAwarenessConfiguration& configuration);

// Both keys are required.
template <>
struct Coder<SpaceAwarenessHiddenItem> {
    static SpaceAwarenessHiddenItem decode(JsonView v, const CodingPath& path);
    static Json encode(const SpaceAwarenessHiddenItem& item);
};

// "id" and "iconSpacing" are required; the other three read their defaults when missing or null, but
// a value of the wrong type, or an unknown click action, fails the whole decoding. All five are written.
template <>
struct Coder<SpaceAwarenessConfiguration> {
    static SpaceAwarenessConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const SpaceAwarenessConfiguration& c);
};

// One application a widget shows. Applications are desktop entries: `path` is the entry file,
// `bundleID` the desktop file ID without ".desktop".
struct SpaceAwarenessItem {
    // A fresh value for every item made, so it tells nothing across refreshes.
    Uuid id;
    // The bundle identifier when not empty, else the entry file.
    std::string stableID;
    std::string name;
    std::string path;
    std::optional<std::string> bundleID;
    std::optional<std::int32_t> processIdentifier;
    // Shared and never changed; none when no picture was found.
    std::shared_ptr<const QImage> icon;
    // The window a click acts on.
    std::optional<std::int64_t> preferredWindowNumber;
    bool isMinimized = false;
    std::int64_t notificationCount = 0;

    // Id, path, bundle identifier and icon do not count.
    friend bool operator==(const SpaceAwarenessItem& a, const SpaceAwarenessItem& b);
};

// The ticket of one refresh.
struct SpaceAwarenessRefreshToken {
    std::uint64_t generation = 0;
    SpaceAwarenessRefreshTrigger trigger = SpaceAwarenessRefreshTrigger::initial;

    friend bool operator==(const SpaceAwarenessRefreshToken&, const SpaceAwarenessRefreshToken&) = default;
};

// Numbers the refreshes and tells, when a result comes back, whether a later one made it stale: any
// later refresh supersedes a polling one, and only a later refresh that is not polling supersedes
// the others. Never reset; main thread.
struct SpaceAwarenessRefreshCoordinator {
    std::uint64_t nextGeneration = 0;
    std::map<SpaceAwarenessRefreshTrigger, std::uint64_t> latestGenerationByTrigger;

    SpaceAwarenessRefreshToken begin(SpaceAwarenessRefreshTrigger trigger);
    static bool supersedes(SpaceAwarenessRefreshTrigger trigger, std::uint64_t generation,
                           const SpaceAwarenessRefreshToken& token);
    // The latest generation that makes the token stale; none when the token still counts.
    std::optional<std::uint64_t> supersedingGeneration(const SpaceAwarenessRefreshToken& token) const;
};

// The three lines that frame a refresh: started, dropped as stale, committed.
std::string spaceAwarenessRefreshStartLine(const SpaceAwarenessRefreshToken& token, bool hasAccessibility,
                                           bool useLegacyEnumeration);
std::string spaceAwarenessRefreshStaleLine(const SpaceAwarenessRefreshToken& token,
                                           std::uint64_t supersededBy);
std::string spaceAwarenessRefreshCompleteLine(const SpaceAwarenessRefreshToken& token,
                                              std::size_t contextCount, std::size_t appCount,
                                              const std::vector<std::string>& contextKeys, bool updated);
// ["b", "a"] -> ["a", "b"]; the keys sorted, each quoted.
std::string spaceAwarenessContextKeyList(std::vector<std::string> keys);

// A path with its symbolic links resolved. The main thread passes one that never waits on the
// disk (SpaceAwarenessDataSource::pathResolver); a snapshot's worker may resolve on the disk.
using PathResolver = std::function<std::string(const std::string& path)>;
// A trimmed bundle identifier as it is, a trimmed path with its symbolic links resolved; none for
// blank text.
std::optional<std::string> normalizedApplicationIdentifier(std::string_view raw, const PathResolver& resolve);
// The identifiers of the dock's own applications (folders do not count): bundle identifiers and paths.
std::set<std::string> dockApplicationIdentifiers(const std::vector<DockItem>& items,
                                                 const PathResolver& resolve);
// The items less those hidden by stable id and those the dock already holds by bundle identifier or
// path, in their order.
std::vector<SpaceAwarenessItem> filterSpaceAwarenessItems(const std::vector<SpaceAwarenessItem>& items,
                                                          const std::set<std::string>& hiddenStableIDs,
                                                          const std::set<std::string>& dockIdentifiers,
                                                          const PathResolver& resolve);
// By name in the user's language, letter case ignored; equal names keep their order.
void sortSpaceAwarenessItems(std::vector<SpaceAwarenessItem>& items);
int spaceAwarenessNameCompare(std::string_view a, std::string_view b);

}  // namespace wharfside

template <>
struct std::hash<wharfside::SpaceAwarenessConfiguration> {
    std::size_t operator()(const wharfside::SpaceAwarenessConfiguration& c) const noexcept;
};
