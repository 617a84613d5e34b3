/*
 * Gives the live dock's entries their identities, matches, orders, filters and measures lists of
 * them, and stores the widget's configuration as JSON. Two keys carry the work: a stable id that
 * an entry keeps across refreshes, and a path that liveDockNormalizedPath puts into one spelling.
 * Spacer tiles become items here and are put back beside their pinned neighbours, while hidden
 * entries and applications the host dock already holds are filtered out by the same kinds of key.
 * The functions keep no state between calls, but normalizing a path reads the file system.
 */
#include "widgets/livedock/LiveDockModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "model/DockItem.h"
#include "model/HashCombine.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// A host-dock or item key: trimmed, and normalized when it is a path.
std::optional<std::string> comparableKey(const std::string& raw) {
    std::string key = trimmedText(raw);
    if (key.empty()) return std::nullopt;
    // Both sides of the host-dock comparison pass through here, so their keys agree in form:
    // "/a/b/" becomes "/a/b", while an identifier stays as trimmed. Blank text gives no key, so
    // two blank identifiers never count as a match.
    if (key.front() == '/') return liveDockNormalizedPath(key);
    return key;
}

}  // namespace

// Runs two 64-bit hashes over the bytes and joins them into one 16-byte value. The result depends
// on the text alone, so changing a constant or a step here gives every item a new id.
Uuid LiveDockItem::stableUUID(std::string_view stableID) {
    std::uint64_t a = 0xCBF29CE484222325ull;
    std::uint64_t b = 0x9E3779B185EBCA87ull;
    for (const char c : stableID) {
        // Goes through unsigned char because plain char may be signed: the byte 0xC3 would
        // otherwise widen to 0xFFFFFFFFFFFFFFC3 on some platforms and change the id.
        const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(c));
        a = (a ^ byte) * kFnvPrime;
        // Uses the value of a just updated above, so swapping these two lines changes every id.
        b = ((a + byte) ^ b) * kFnvPrime;
    }
    std::array<std::uint8_t, 16> bytes{};
    // Writes the highest byte first by shifting, a into bytes 0 to 7 and b into 8 to 15, so the
    // machine's byte order has no effect.
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    // Version 5 and the RFC 4122 variant, so the value reads as a name-based UUID.
    bytes[6] = static_cast<std::uint8_t>(0x50 | ((a >> 8) & 0x0F));
    // Both overwrites must follow the loop that fills these bytes. A byte 6 of 0xAB becomes 0x5B,
    // and a byte 8 of 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>(0x80 | ((b >> 56) & 0x3F));
    return Uuid(bytes);
}

std::set<std::string> LiveDockItem::matchKeys() const {
    std::set<std::string> keys{stableID};
    // Only an application's path is normalized; the others are keyed by the path exactly as
    // stored. A spacer made by makeLiveDockSpacerItem has its stable id as path, so its set holds
    // one key.
    if (type != LiveDockItemType::application) {
        keys.insert(path);
        return keys;
    }
    keys.insert(liveDockNormalizedPath(path));
    if (bundleID && !bundleID->empty()) keys.insert(*bundleID);
    return keys;
}

// The process identifier counts, so an application that was relaunched under a new process
// compares as changed even when nothing else differs.
bool operator==(const LiveDockItem& a, const LiveDockItem& b) {
    return a.stableID == b.stableID && a.name == b.name && a.path == b.path && a.isRunning == b.isRunning &&
           a.isPinned == b.isPinned && a.processIdentifier == b.processIdentifier &&
           a.notificationCount == b.notificationCount && a.spacerWidthMultiplier == b.spacerWidthMultiplier;
}

std::string describe(const LiveDockConfiguration& c) {
    return ConfigurationText("LiveDockConfiguration")
        .field("id", c.id)
        .field("mode", toRaw(c.mode))
        .field("showRunningIndicators", c.showRunningIndicators ? "true" : "false")
        .field("iconSpacing", c.iconSpacing)
        .field("hiddenItems", std::to_string(c.hiddenItems.size()))
        .str();
}

LiveDockHiddenItem Coder<LiveDockHiddenItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The braces fill the struct by position. The first two members are both strings, so
    // reordering them in the struct would swap id and name without a compile error.
    return {r.required<std::string>("stableID"), r.required<std::string>("name"),
            r.required<LiveDockItemType>("type")};
}

Json Coder<LiveDockHiddenItem>::encode(const LiveDockHiddenItem& item) {
    return JsonObject().set("stableID", item.stableID).set("name", item.name).set("type", item.type);
}

LiveDockConfiguration Coder<LiveDockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    LiveDockConfiguration c;
    c.id = r.required<Uuid>("id");
    c.mode = r.required<LiveDockMode>("mode");
    c.showRunningIndicators = r.required<bool>("showRunningIndicators");
    c.iconSpacing = r.required("iconSpacing", LiveDockConfiguration::kIconSpacingRange);
    c.hiddenItems = r.valueOr("hiddenItems", std::vector<LiveDockHiddenItem>{});
    return c;
}

// Writes the same key names that decode reads; renaming one on one side only makes stored
// configurations unreadable or loses their hidden items.
Json Coder<LiveDockConfiguration>::encode(const LiveDockConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("mode", c.mode)
        .set("showRunningIndicators", c.showRunningIndicators)
        .set("iconSpacing", c.iconSpacing)
        .set("hiddenItems", c.hiddenItems);
}

std::string liveDockNormalizedPath(const std::string& path) {
    if (path.empty()) return path;
    namespace fs = std::filesystem;
    std::error_code ec;
    // A relative path is taken from the current directory. The error-code overloads keep a failed
    // lookup from throwing; each failure falls back to the best spelling reached so far.
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) absolute = fs::path(path);
    // The weak form accepts a path whose last parts do not exist, so the entry of a removed
    // application still gets a key.
    fs::path resolved = fs::weakly_canonical(absolute.lexically_normal(), ec);
    if (ec) resolved = absolute.lexically_normal();
    // Trailing separators are cut from the text, so "/opt/x/" and "/opt/x" agree; the length test
    // keeps the root "/" from becoming empty.
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Makes up to three full passes, so a path match at the last candidate still beats a process match
// at the first.
std::optional<std::size_t> runningApplicationMatchIndex(
    const LiveDockItem& item, const std::vector<LiveDockRunningApplicationMatchCandidate>& candidates) {
    if (item.type != LiveDockItemType::application || candidates.empty()) return std::nullopt;
    const std::string key = liveDockNormalizedPath(item.path);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].bundlePath && liveDockNormalizedPath(*candidates[i].bundlePath) == key) return i;
    if (item.processIdentifier)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].processIdentifier == *item.processIdentifier) return i;
    // Without this test an item lacking an identifier would equal the first candidate that also
    // lacks one, since two empty optionals compare equal.
    if (item.bundleID)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].bundleIdentifier == item.bundleID) return i;
    return std::nullopt;
}

std::optional<LiveDockItem> makeLiveDockSpacerItem(const Json& tile, std::string_view section,
                                                   std::size_t index) {
    if (!tile.is_object()) return std::nullopt;
    const auto type = tile.find("tile-type");
    if (type == tile.end() || !type->is_string()) return std::nullopt;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind != "spacer-tile" && kind != "small-spacer-tile" && kind != "flex-spacer-tile")
        return std::nullopt;
    // Fallback identity for a tile without a usable GUID. It follows the position, so such a
    // spacer gets another id when tiles before it are added or removed.
    std::string identity = "index-" + std::to_string(index);
    if (const auto guid = tile.find("GUID"); guid != tile.end()) {
        if (guid->is_string())
            identity = guid->get<std::string>();
        else if (guid->is_number_integer())
            identity = guid->is_number_unsigned() ? std::to_string(guid->get<std::uint64_t>())
                                                  : std::to_string(guid->get<std::int64_t>());
        else if (guid->is_number_float()) {
            const double value = guid->get<double>();
            // A whole number stored as a float reads like the integer: 42.0 gives "42", while 2.5
            // keeps its JSON text. Below 1e15 a double holds whole numbers exactly and the cast
            // cannot overflow.
            identity = std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15
                           ? std::to_string(static_cast<std::int64_t>(value))
                           : guid->dump();
        }
    }
    LiveDockItem item;
    // The section is part of the id so that equal positions in the two lists stay apart, as in
    // "nativeDock.spacer.persistent-apps.index-2".
    item.stableID = "nativeDock.spacer." + std::string(section) + "." + identity;
    item.id = LiveDockItem::stableUUID(item.stableID);
    item.path = item.stableID;
    item.type = LiveDockItemType::spacer;
    item.isPinned = true;
    item.spacerWidthMultiplier = kind == "small-spacer-tile" ? 0.5 : 1.0;
    return item;
}

std::vector<LiveDockItem> reinsertLiveDockSpacers(std::vector<LiveDockItem> ordered,
                                                  const std::vector<LiveDockItem>& pinned,
                                                  const std::optional<std::string>& fileManagerBundleID) {
    // Positions are searched afresh for each spacer because every insertion shifts the entries
    // behind it.
    const auto firstIndexOf = [&](const std::string& stableID) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i].stableID == stableID) return i;
        return std::nullopt;
    };
    const auto lastIndexOf = [&](const std::string& stableID) -> std::optional<std::size_t> {
        for (std::size_t i = ordered.size(); i-- > 0;)
            if (ordered[i].stableID == stableID) return i;
        return std::nullopt;
    };
    for (std::size_t s = 0; s < pinned.size(); ++s) {
        const LiveDockItem& spacer = pinned[s];
        if (spacer.type != LiveDockItemType::spacer) continue;
        bool placed = false;
        // Looks ahead for the nearest non-spacer neighbour; later spacers are skipped as they are
        // not back yet. With pinned S1, S2, A, each goes directly before A, which keeps the order
        // S1, S2, A.
        for (std::size_t n = s + 1; n < pinned.size() && !placed; ++n) {
            if (pinned[n].type == LiveDockItemType::spacer) continue;
            if (const auto at = firstIndexOf(pinned[n].stableID)) {
                ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(*at), spacer);
                placed = true;
            }
        }
        // Earlier spacers are already back in the list, so they anchor too.
        for (std::size_t p = s; p-- > 0 && !placed;) {
            if (const auto at = lastIndexOf(pinned[p].stableID)) {
                ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(*at) + 1, spacer);
                placed = true;
            }
        }
        if (placed) continue;
        // Reached when no pinned neighbour is in the list. The emptiness test comes first because
        // front() needs an element, and it also keeps the position 1 below within range.
        const bool afterFileManager =
            !ordered.empty() && fileManagerBundleID && ordered.front().bundleID == *fileManagerBundleID;
        ordered.insert(ordered.begin() + (afterFileManager ? 1 : 0), spacer);
    }
    return ordered;
}

std::set<std::string> dockItemMatchKeys(const std::vector<DockItem>& items) {
    std::set<std::string> keys;
    for (const DockItem& item : items) {
        if (item.type != DockItemType::application) continue;
        if (item.bundleID)
            if (auto key = comparableKey(*item.bundleID)) keys.insert(std::move(*key));
        if (auto key = comparableKey(item.path)) keys.insert(std::move(*key));
    }
    return keys;
}

std::vector<LiveDockItem> visibleLiveDockItems(const std::vector<LiveDockItem>& items,
                                               const std::set<std::string>& hiddenKeys,
                                               const std::set<std::string>& dockItemKeys) {
    std::vector<LiveDockItem> visible;
    for (const LiveDockItem& item : items) {
        // Hidden keys are compared as given, without trimming or normalizing, so callers must pass
        // them in the form matchKeys produces.
        const auto keys = item.matchKeys();
        if (std::any_of(keys.begin(), keys.end(),
                        [&](const std::string& key) { return hiddenKeys.contains(key); }))
            continue;
        // Only applications are checked against the host dock; a folder or spacer stays even if
        // its path is among those keys.
        if (item.type == LiveDockItemType::application) {
            if (item.bundleID)
                if (const auto key = comparableKey(*item.bundleID); key && dockItemKeys.contains(*key))
                    continue;
            if (const auto key = comparableKey(item.path); key && dockItemKeys.contains(*key)) continue;
        }
        visible.push_back(item);
    }
    return visible;
}

double liveDockWidth(const std::vector<LiveDockItem>& items, double iconSize, double spacing) {
    // Besides giving the widget a minimum length, this keeps size() - 1 below from wrapping around
    // on an empty list. Example: icons of 48, spacing 4, two applications and a small spacer give
    // 48 + 48 + 24 + 2 * 4 = 128.
    if (items.empty()) return iconSize;
    double width = 0;
    for (const LiveDockItem& item : items)
        width += iconSize * (item.type == LiveDockItemType::spacer ? item.spacerWidthMultiplier : 1.0);
    return width + spacing * static_cast<double>(items.size() - 1);
}

}  // namespace wharfside

// Covers the same fields as the configuration's equality; a field hashed here but left out of the
// comparison would let equal configurations hash differently.
std::size_t std::hash<wharfside::LiveDockConfiguration>::operator()(
    const wharfside::LiveDockConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    std::size_t seed = 0;
    hashCombine(seed, c.id);
    hashCombine(seed, std::string(wharfside::toRaw(c.mode)));
    hashCombine(seed, c.showRunningIndicators);
    // 0.0 and -0.0 compare equal but may differ in their bits, so both are hashed as 0.0.
    hashCombine(seed, c.iconSpacing == 0 ? 0.0 : c.iconSpacing);
    hashCombine(seed, c.hiddenItems.size());
    for (const auto& hidden : c.hiddenItems) {
        hashCombine(seed, hidden.stableID);
        hashCombine(seed, hidden.name);
        hashCombine(seed, std::string(wharfside::toRaw(hidden.type)));
    }
    return seed;
}
