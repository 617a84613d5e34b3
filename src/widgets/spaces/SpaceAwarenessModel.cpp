/*
 * Holds the value logic behind the Space Awareness widget: its stored configuration, the ordering
 * of overlapping refreshes, trace lines, and the filtering and sorting of items. A refresh takes a
 * token from the coordinator when it begins and later asks whether a newer one has outdated it.
 * For filtering, the dock's items are first turned into a set of identifiers, and each widget item
 * is then checked against that set in the same normalized form. Apart from the coordinator's
 * counters and a collator per thread, nothing here keeps state between calls.
 */
#include "widgets/spaces/SpaceAwarenessModel.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "dock/items/ApplicationResolution.h"
#include "model/DockItem.h"
#include "model/HashCombine.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

// Hidden items appear only as a count, so two configurations that hide different applications can
// give the same text.
std::string describe(const SpaceAwarenessConfiguration& c) {
    return ConfigurationText("SpaceAwarenessConfiguration")
        .field("id", c.id)
        .field("iconSpacing", c.iconSpacing)
        .field("leftClickAction", toRaw(c.leftClickAction))
        .field("showMinimizedAppOverlay", c.showMinimizedAppOverlay ? "true" : "false")
        .field("hiddenItems", std::to_string(c.hiddenItems.size()))
        .str();
}

SpaceAwarenessHiddenItem Coder<SpaceAwarenessHiddenItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("stableID"), r.required<std::string>("name")};
}

Json Coder<SpaceAwarenessHiddenItem>::encode(const SpaceAwarenessHiddenItem& item) {
    return JsonObject().set("stableID", item.stableID).set("name", item.name);
}

// The identifier and the spacing must be present, and the spacing is read against its allowed
// range. The last three have fallbacks, so a configuration stored without those keys still
// decodes.
SpaceAwarenessConfiguration Coder<SpaceAwarenessConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    SpaceAwarenessConfiguration c;
    c.id = r.required<Uuid>("id");
    c.iconSpacing = r.required("iconSpacing", SpaceAwarenessConfiguration::kIconSpacingRange);
    c.leftClickAction = r.valueOr("leftClickAction", SpaceAwarenessLeftClickAction::moveWindowToFront);
    c.showMinimizedAppOverlay = r.valueOr("showMinimizedAppOverlay", true);
    c.hiddenItems = r.valueOr("hiddenItems", std::vector<SpaceAwarenessHiddenItem>{});
    return c;
}

// Writes the fallback values too, so a stored configuration keeps its settings if the fallbacks in
// decode change. The keys must stay the same as the ones read there.
Json Coder<SpaceAwarenessConfiguration>::encode(const SpaceAwarenessConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("iconSpacing", c.iconSpacing)
        .set("leftClickAction", c.leftClickAction)
        .set("showMinimizedAppOverlay", c.showMinimizedAppOverlay)
        .set("hiddenItems", c.hiddenItems);
}

// The path and the bundle identifier are not compared: items that differ only there count as
// equal.
bool operator==(const SpaceAwarenessItem& a, const SpaceAwarenessItem& b) {
    return a.stableID == b.stableID && a.name == b.name && a.processIdentifier == b.processIdentifier &&
           a.preferredWindowNumber == b.preferredWindowNumber && a.isMinimized == b.isMinimized &&
           a.notificationCount == b.notificationCount;
}

// Generations come from one counter shared by all triggers, so they give the order in which
// refreshes began, whatever started them.
SpaceAwarenessRefreshToken SpaceAwarenessRefreshCoordinator::begin(SpaceAwarenessRefreshTrigger trigger) {
    const std::uint64_t generation = ++nextGeneration;
    auto& latest = latestGenerationByTrigger[trigger];
    // A trigger seen for the first time starts at 0 in the map, so its first generation replaces
    // that; afterwards the entry can only grow.
    latest = std::max(latest, generation);
    return {generation, trigger};
}

// Static rule for one pair. With a token of generation 5 from a desktop switch, a poll of
// generation 6 leaves it valid, while any other trigger at 6 outdates it; a polling token of 5 is
// outdated by both. An equal generation never counts, so a refresh does not outdate itself.
bool SpaceAwarenessRefreshCoordinator::supersedes(SpaceAwarenessRefreshTrigger trigger,
                                                  std::uint64_t generation,
                                                  const SpaceAwarenessRefreshToken& token) {
    // The frequent polling never cancels a refresh started for a real event.
    return generation > token.generation && (trigger != SpaceAwarenessRefreshTrigger::polling ||
                                             token.trigger == SpaceAwarenessRefreshTrigger::polling);
}

// Empty means that the token's result is still current. Looking at the latest generation of each
// trigger is enough: if an older one of the same trigger outdates the token, the latest does too.
// For an event token of 5, with polling at 7 and another event at 6, the answer is 6.
std::optional<std::uint64_t> SpaceAwarenessRefreshCoordinator::supersedingGeneration(
    const SpaceAwarenessRefreshToken& token) const {
    std::optional<std::uint64_t> highest;
    for (const auto& [trigger, generation] : latestGenerationByTrigger)
        if (supersedes(trigger, generation, token) && (!highest || generation > *highest))
            highest = generation;
    return highest;
}

namespace {

std::string_view spaceAwarenessBoolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

std::string spaceAwarenessRefreshStartLine(const SpaceAwarenessRefreshToken& token, bool hasAccessibility,
                                           bool useLegacyEnumeration) {
    // The text values are wrapped because a std::string cannot be joined to a string_view with +.
    return "[spaceAwareness.refreshStart] generation=" + std::to_string(token.generation) +
           " trigger=" + std::string(toRaw(token.trigger)) +
           " hasAccessibility=" + std::string(spaceAwarenessBoolText(hasAccessibility)) +
           " useLegacyEnumeration=" + std::string(spaceAwarenessBoolText(useLegacyEnumeration));
}

std::string spaceAwarenessRefreshStaleLine(const SpaceAwarenessRefreshToken& token,
                                           std::uint64_t supersededBy) {
    return "[spaceAwareness.refreshStale] generation=" + std::to_string(token.generation) +
           " trigger=" + std::string(toRaw(token.trigger)) + " supersededBy=" + std::to_string(supersededBy);
}

// Takes a copy, so sorting leaves the caller's order alone; the same keys give the same text in
// whatever order they came. Keys b and a become ["a", "b"], and no keys become [].
std::string spaceAwarenessContextKeyList(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    std::string text = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ", ";
        text += "\"" + keys[i] + "\"";
    }
    return text + "]";
}

std::string spaceAwarenessRefreshCompleteLine(const SpaceAwarenessRefreshToken& token,
                                              std::size_t contextCount, std::size_t appCount,
                                              const std::vector<std::string>& contextKeys, bool updated) {
    return "[spaceAwareness.refreshComplete] generation=" + std::to_string(token.generation) +
           " trigger=" + std::string(toRaw(token.trigger)) + " contextCount=" + std::to_string(contextCount) +
           " appCount=" + std::to_string(appCount) +
           " contextKeys=" + spaceAwarenessContextKeyList(contextKeys) +
           " updated=" + std::string(spaceAwarenessBoolText(updated));
}

// Blank text gives no identifier. Text starting with a slash is a path and goes through the
// resolver, so that two spellings of one path can meet; anything else is returned trimmed, with
// its case kept.
std::optional<std::string> normalizedApplicationIdentifier(std::string_view raw,
                                                           const PathResolver& resolve) {
    std::string text = trimmedText(std::string(raw));
    if (text.empty()) return std::nullopt;
    if (text.front() != '/') return text;
    return resolve(text);
}

// An application adds up to two identifiers, its bundle identifier and its path, because a widget
// item may match on either one. Duplicates collapse in the set.
std::set<std::string> dockApplicationIdentifiers(const std::vector<DockItem>& items,
                                                 const PathResolver& resolve) {
    std::set<std::string> identifiers;
    for (const DockItem& item : items) {
        if (item.type != DockItemType::application) continue;
        if (item.bundleID)
            if (auto id = normalizedApplicationIdentifier(*item.bundleID, resolve))
                identifiers.insert(std::move(*id));
        if (auto path = normalizedApplicationIdentifier(item.path, resolve))
            identifiers.insert(std::move(*path));
    }
    return identifiers;
}

// Keeps the order of the items. The dock identifiers must have been normalized with an equivalent
// resolver, or paths to the same application will not match. Hidden identifiers are compared
// exactly as stored.
std::vector<SpaceAwarenessItem> filterSpaceAwarenessItems(const std::vector<SpaceAwarenessItem>& items,
                                                          const std::set<std::string>& hiddenStableIDs,
                                                          const std::set<std::string>& dockIdentifiers,
                                                          const PathResolver& resolve) {
    std::vector<SpaceAwarenessItem> kept;
    for (const auto& item : items) {
        if (hiddenStableIDs.contains(item.stableID)) continue;
        // A blank bundle identifier normalizes to nothing and matches nothing; the item then still
        // gets its chance to match by path below.
        if (item.bundleID)
            if (const auto id = normalizedApplicationIdentifier(*item.bundleID, resolve);
                id && dockIdentifiers.contains(*id))
                continue;
        if (const auto path = normalizedApplicationIdentifier(item.path, resolve);
            path && dockIdentifiers.contains(*path))
            continue;
        kept.push_back(item);
    }
    return kept;
}

// Negative, zero or positive, as a sorts before, with or after b. Names differing only in case,
// such as Files and files, give zero. The locale is read once per thread, so a later change of the
// default locale does not reach a collator already made.
int spaceAwarenessNameCompare(std::string_view a, std::string_view b) {
    // A collator is costly to make and not to be shared between threads; snapshots run on workers.
    thread_local const QCollator collator = [] {
        // Qt's C locale compares code points; English stands in so that case is ignored.
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    // The lengths are passed along because a string_view need not end in a null character.
    return collator.compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                            QString::fromUtf8(b.data(), qsizetype(b.size())));
}

// Stable, so items whose names compare equal keep their incoming order and do not swap places
// between sorts of the same list.
void sortSpaceAwarenessItems(std::vector<SpaceAwarenessItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const SpaceAwarenessItem& a, const SpaceAwarenessItem& b) {
                         return spaceAwarenessNameCompare(a.name, b.name) < 0;
                     });
}

}  // namespace wharfside

std::size_t std::hash<wharfside::SpaceAwarenessConfiguration>::operator()(
    const wharfside::SpaceAwarenessConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    std::size_t seed = 0;
    hashCombine(seed, c.id);
    // Negative zero equals zero but has other bits; both go in as 0.0, since equal values must
    // have equal hashes.
    hashCombine(seed, c.iconSpacing == 0 ? 0.0 : c.iconSpacing);
    hashCombine(seed, std::string(wharfside::toRaw(c.leftClickAction)));
    hashCombine(seed, c.showMinimizedAppOverlay);
    hashCombine(seed, c.hiddenItems.size());
    // Combined in list order, so the order of the hidden items counts as well as their content.
    for (const auto& hidden : c.hiddenItems) {
        hashCombine(seed, hidden.stableID);
        hashCombine(seed, hidden.name);
    }
    return seed;
}
