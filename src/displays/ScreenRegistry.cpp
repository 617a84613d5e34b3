/*
 * Keeps the labels, base keys and identity records of displays in three maps that are loaded from
 * the user defaults and written back together. Construction loads the maps first, then runs the
 * correction passes over the connected screens, which rely on what was loaded. Changes to identity
 * records pass through one upsert, which finds the record by any fingerprint it has carried and
 * reports whether it altered anything; callers use that answer to decide whether to save. Lookups
 * go the other way, from a stored fingerprint to a connected screen, and give nothing when the
 * match is ambiguous.
 */
#include "ScreenRegistry.h"

#include <QString>
#include <regex>

#include "displays/ScreenRegistryTerms.h"
#include "displays/ScreenResolver.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace wharfside {

using namespace screen_registry;
using platform::ScreenInfo;

namespace {

// A dictionary of texts only; anything else is ignored as a whole.
std::optional<std::map<std::string, std::string>> stringMap(const std::optional<Json>& value) {
    // An empty result tells load to leave its map as it is, whereas an empty dictionary is a valid
    // value and replaces the map.
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, std::string> map;
    for (const auto& [key, entry] : value->items()) {
        if (!entry.is_string()) return std::nullopt;
        map.emplace(key, entry.get<std::string>());
    }
    return map;
}

// Starts from an object so that an empty map is stored as an empty dictionary, which stringMap
// accepts when it is read again.
Json stringMapJson(const std::map<std::string, std::string>& map) {
    Json object = Json::object();
    for (const auto& [key, value] : map) object[key] = value;
    return object;
}

// QString lowers whole Unicode characters, where lowering the UTF-8 text byte by byte would miss
// or damage letters outside ASCII.
QString lowercased(const std::string& text) {
    return QString::fromStdString(text).toLower();
}

}  // namespace

ScreenRegistry::ScreenRegistry(const Collaborators& c)
    : screens_(c.screens),
      defaults_(c.defaults),
      notifications_(c.notifications),
      scheduler_(c.scheduler),
      clock_(c.clock) {
    // The order matters. The migration reads the label and base maps that load fills, and it
    // already gives the built-in label to built-in screens it handles; the correction then covers
    // those it passed over, such as a screen with a single alias.
    load();
    migrateLegacyAliases();
    correctBuiltInLabels();
    autoRegisterConnectedScreens();
}

// Cancels the pending task so that it does not outlive the registry.
ScreenRegistry::~ScreenRegistry() {
    pendingConfirmationWorkItem_.cancel();
}

ScreenRegistry::Screens ScreenRegistry::connected() const {
    return screens_.screens();
}

// The whole list is passed along because the verdict on one screen may depend on the others, so
// callers should hand in the same list they are iterating.
bool ScreenRegistry::isEligible(const ScreenInfo& screen, const Screens& all) const {
    return isPhysicalDisplay(screen, all);
}

void ScreenRegistry::log(const std::string& message) const {
    log_.notice("[wharfSide] ScreenRegistry: " + message);
}

void ScreenRegistry::postChange() {
    notifications_.post(kChangedNotification);
}

// MARK: Loading and saving

void ScreenRegistry::load() {
    if (auto labels = stringMap(defaults_.object(kUserDefaultsKey))) registry_ = std::move(*labels);
    if (auto bases = stringMap(defaults_.object(kBaseRegistryDefaultsKey)))
        heuristicBaseRegistry_ = std::move(*bases);
    loadIdentityRecords();
    importLegacyRegistry();
}

// Record by record: one record that does not decode must not cost the others, and the data it came
// in is kept aside before the next save writes only what was read.
void ScreenRegistry::loadIdentityRecords() {
    // No stored data is a normal first launch: nothing is logged or set aside.
    const auto data = defaults_.data(kIdentityRegistryDefaultsKey);
    if (!data) return;
    const std::string text(data->begin(), data->end());
    std::optional<JsonDocument> document;
    try {
        document = JsonDocument::parse(text);
    } catch (const DecodeError& error) {
        log(std::string("Could not read the identity registry: ") + error.what());
        keepUnreadableIdentityData(text);
        return;
    }
    const JsonView root = document->root();
    if (!root.isObject()) {
        log("Could not read the identity registry: it is no dictionary");
        keepUnreadableIdentityData(text);
        return;
    }
    std::map<std::string, ScreenIdentityRecord> records;
    bool unreadable = false;
    const CodingPath path;
    // Catching inside the callback confines a failure to its own member, so the walk goes on to
    // the next key.
    root.forEachMember([&](std::string_view key, JsonView value) {
        try {
            records.emplace(std::string(key),
                            Coder<ScreenIdentityRecord>::decode(value, path.appending(key)));
        } catch (const DecodeError& error) {
            unreadable = true;
            log("Skipped unreadable identity record '" + std::string(key) + "': " + error.what());
        }
    });
    // The full text is kept once, however many records failed, so the copy also contains the
    // records that could be read.
    if (unreadable) keepUnreadableIdentityData(text);
    // Replaced after the walk has ended; the early returns above leave the current records
    // untouched.
    identityRecords_ = std::move(records);
}

void ScreenRegistry::keepUnreadableIdentityData(const std::string& data) {
    // An earlier copy is never replaced: each one may hold records no later data has.
    std::string key = kUnreadableIdentityRegistryDefaultsKey;
    // Looks for the first free key: the plain name, then the name with ".2", ".3" and so on. If a
    // copy on the way already holds the same bytes, nothing is written, so loading the same
    // damaged data again adds no further copies.
    for (int n = 2; defaults_.contains(key); ++n) {
        if (defaults_.data(key) == Bytes(data.begin(), data.end())) return;
        key = std::string(kUnreadableIdentityRegistryDefaultsKey) + "." + std::to_string(n);
    }
    defaults_.setData(key, std::string_view(data));
    log("Kept the unreadable identity registry under '" + key + "'");
}

void ScreenRegistry::save() {
    defaults_.setObject(kUserDefaultsKey, stringMapJson(registry_));
    defaults_.setObject(kBaseRegistryDefaultsKey, stringMapJson(heuristicBaseRegistry_));
    // The records are encoded completely before they are stored, so a failure halfway cannot leave
    // a partial dictionary. The two label maps above have been written by then and keep their new
    // values.
    try {
        Json records = Json::object();
        for (const auto& [key, record] : identityRecords_) records[key] = encodeJson(record);
        defaults_.setData(kIdentityRegistryDefaultsKey, writeJson(records));
    } catch (const EncodeError&) {
        // The stored identity data stays as it was.
    }
}

// MARK: Records

std::optional<std::string> ScreenRegistry::recordKey(const std::string& fingerprint) const {
    const std::string t = trimmed(fingerprint);
    if (t.empty()) return std::nullopt;
    for (const auto& [key, record] : identityRecords_)
        if (record.canonicalFingerprint == t || record.aliases.count(t)) return key;
    return std::nullopt;
}

ScreenInstanceAnchor ScreenRegistry::instanceAnchor(const ScreenInfo& screen, const Screens& all) const {
    // One reading of the clock serves both the topology anchor and observedAt, so the two carry
    // the same moment.
    const Date now = clock_.now();
    ScreenInstanceAnchor anchor;
    if (auto key = instanceKey(screen, all); !key.empty()) anchor.instanceKey = std::move(key);
    anchor.topologyAnchor = topologyAnchor(screen, all, now);
    anchor.enhancedStableID = enhancedStableID(screen, all);
    anchor.stableID = stableID(screen);
    anchor.runtimeID = runtimeID(screen);
    anchor.frame = screen.frame;
    anchor.visibleFrame = screen.visibleFrame;
    anchor.observedAt = now;
    return anchor;
}

// Creates or merges the record for a fingerprint in memory, without saving. A null screen means
// the display is not known to be connected, so no anchor or sighting date is added. Returns false
// for a blank fingerprint or when the merge left the record equal to what it was.
bool ScreenRegistry::upsertIdentityRecord(const std::string& fingerprint,
                                          const std::set<std::string>& aliases,
                                          const std::optional<std::string>& baseFingerprint,
                                          const std::optional<std::string>& label, const ScreenInfo* screen,
                                          bool isUserConfirmed, bool isHiddenFromPicker,
                                          const std::optional<std::string>& reason) {
    const std::string canonical = trimmed(fingerprint);
    if (canonical.empty()) return false;
    // Reusing the key of a record that already knows this fingerprint prevents a second record for
    // the same display.
    const std::string key = recordKey(canonical).value_or(canonical);
    const Date now = clock_.now();
    std::set<std::string> names;
    for (const auto& alias : aliases)
        if (!isBlank(alias)) names.insert(alias);
    // The canonical fingerprint is always among its own aliases, so recordKey still finds the
    // record after another fingerprint becomes canonical.
    names.insert(canonical);
    const auto all = screen ? connected() : Screens{};

    if (const auto found = identityRecords_.find(key); found != identityRecords_.end()) {
        // The merge works on a copy so that the old and new records can be compared as a whole at
        // the end.
        ScreenIdentityRecord record = found->second;
        record.canonicalFingerprint = canonical;
        record.aliases.insert(names.begin(), names.end());
        if (baseFingerprint && !baseFingerprint->empty()) record.baseFingerprint = baseFingerprint;
        if (label) {
            // A generated name must not replace the user's label. "Display 2" is added to the
            // system labels alone, while "Studio Left" is stored as the user label as well.
            if (isDescriptiveLabel(*label)) record.userLabel = label;
            if (!isBlank(*label)) record.systemLabels.insert(*label);
        }
        if (screen) {
            record.isBuiltIn = isBuiltIn(*screen);
            record.lastSeenAt = now;
            record.instanceAnchors.push_back(instanceAnchor(*screen, all));
            // Drops the oldest anchors and keeps the newest kMaxInstanceAnchors. With a limit of
            // 12 and 13 anchors, the range from begin to end - 12 is the first one.
            if (record.instanceAnchors.size() > kMaxInstanceAnchors)
                record.instanceAnchors.erase(
                    record.instanceAnchors.begin(),
                    record.instanceAnchors.end() - static_cast<std::ptrdiff_t>(kMaxInstanceAnchors));
            // Seeing the display connected makes it visible and registered again. This wins over
            // isHiddenFromPicker, which has an effect on an existing record only when no screen is
            // given.
            record.isHiddenFromPicker = false;
            record.registrationState = ScreenIdentityRecord::RegistrationState::registered;
        } else if (isHiddenFromPicker) {
            record.isHiddenFromPicker = true;
        }
        // Confirmation is only ever raised here: passing false leaves an earlier confirmation in
        // place.
        if (isUserConfirmed) record.isUserConfirmed = true;
        if (reason) record.lastResolutionReason = reason;
        const bool changed = record != found->second;
        found->second = std::move(record);
        return changed;
    }

    ScreenIdentityRecord record;
    // On this path no record was found, so key is the canonical fingerprint itself. The id keeps
    // this value even if the canonical fingerprint changes later.
    record.id = key;
    record.canonicalFingerprint = canonical;
    record.aliases = std::move(names);
    record.baseFingerprint = baseFingerprint;
    if (label && isDescriptiveLabel(*label)) record.userLabel = label;
    if (label) record.systemLabels.insert(*label);
    record.isUserConfirmed = isUserConfirmed;
    record.isHiddenFromPicker = isHiddenFromPicker;
    record.lastResolutionReason = reason;
    record.firstSeenAt = now;
    if (screen) {
        record.instanceAnchors.push_back(instanceAnchor(*screen, all));
        record.isBuiltIn = isBuiltIn(*screen);
        record.lastSeenAt = now;
        record.registrationState = ScreenIdentityRecord::RegistrationState::registered;
    } else {
        // Without a screen there is just a stored fingerprint to go by. A later upsert that
        // supplies a screen turns the state into registered.
        record.registrationState = ScreenIdentityRecord::RegistrationState::unresolvedLegacy;
    }
    identityRecords_.emplace(key, std::move(record));
    return true;
}

// Merges both fingerprints into the record of the canonical one. The label, screen and base key
// are each looked up under one name and then the other, so an alias can supply what the canonical
// entry lacks. It saves at once when the record changed, including label-map edits the caller has
// made but not yet saved; false means a blank name or no change.
bool ScreenRegistry::addAlias(const std::string& alias, const std::string& canonical,
                              ScreenResolutionReason reason) {
    const std::string x = trimmed(alias);
    const std::string y = trimmed(canonical);
    if (x.empty() || y.empty()) return false;
    std::optional<std::string> label;
    if (const auto found = registry_.find(y); found != registry_.end())
        label = found->second;
    else if (const auto old = registry_.find(x); old != registry_.end())
        label = old->second;
    auto screen = uniqueEligibleScreen(y);
    if (!screen) screen = uniqueEligibleScreen(x);
    // The base key of a connected screen is preferred to the stored one; the map is the fallback
    // when the screen is absent or ambiguous, or gives no key.
    std::optional<std::string> base = screen ? baseKey(*screen) : std::nullopt;
    if (!base) {
        if (const auto found = heuristicBaseRegistry_.find(x); found != heuristicBaseRegistry_.end())
            base = found->second;
        else if (const auto other = heuristicBaseRegistry_.find(y); other != heuristicBaseRegistry_.end())
            base = other->second;
    }
    if (!upsertIdentityRecord(y, {x, y}, base, label, screen ? &*screen : nullptr, false, false,
                              std::string(toRaw(reason))))
        return false;
    save();
    return true;
}

// Keeps the rule that only heuristic fingerprints have an entry in the base map: for any other
// fingerprint, a leftover entry is erased. Changes memory only; the caller saves.
bool ScreenRegistry::updateBaseIdentity(const std::optional<std::string>& base,
                                        const std::string& fingerprint) {
    if (fingerprint.starts_with("heuristic-")) {
        if (!base || base->empty()) return false;
        // operator[] creates an empty entry for a new fingerprint. Since the base is not empty
        // here, such an entry never equals it and is always filled.
        auto& entry = heuristicBaseRegistry_[fingerprint];
        if (entry == *base) return false;
        entry = *base;
        return true;
    }
    return heuristicBaseRegistry_.erase(fingerprint) > 0;
}

// MARK: Connected screens

std::optional<ScreenInfo> ScreenRegistry::uniqueEligibleScreen(const std::string& fingerprint) const {
    const auto all = connected();
    std::optional<ScreenInfo> match;
    for (const auto& screen : all) {
        if (!isEligible(screen, all) || !answersTo(screen, fingerprint)) continue;
        // A second match makes the fingerprint ambiguous, as with two identical monitors that
        // answer to the same one. Giving nothing is better than picking whichever is listed first.
        if (match) return std::nullopt;
        match = screen;
    }
    return match;
}

std::optional<ScreenInfo> ScreenRegistry::resolveScreen(const std::optional<std::string>& preferredID,
                                                        const std::optional<std::string>& instanceKey) const {
    const auto id = trimmedIdentityText(preferredID);
    if (!id) return std::nullopt;
    LegacyScreenHints hints;
    hints.preferredID = id;
    hints.preferredInstanceKey = instanceKey;
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one. No fingerprint is passed, so the match rests on the preferred id and
    // instance key.
    const auto result = wharfside::resolveScreen("", makeDisplayIdentitySnapshots(connected(), clock_.now()),
                                                 hints, ScreenIdentityConfidence::lowConfidenceHeuristic);
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    if (!resolved) return std::nullopt;
    return resolved->screen ? resolved->screen : resolved->snapshot.screen;
}

// Tries the evidence from strongest to weakest: a unique screen that answers to the fingerprint, a
// unique screen with the recorded base key, then the dock's hints. Fingerprints that are not
// heuristic stop after the first step.
std::optional<ScreenInfo> ScreenRegistry::connectedScreen(
    const std::string& fingerprint, const std::optional<std::string>& preferredID,
    const std::optional<std::string>& instanceKey) const {
    const std::string t = trimmed(fingerprint);
    if (t.empty()) return std::nullopt;
    if (auto screen = uniqueEligibleScreen(t)) return screen;
    if (!t.starts_with("heuristic-")) return std::nullopt;
    const auto all = connected();
    const auto base = heuristicBaseRegistry_.find(t);
    // With no base key there is nothing to check the hints against, so the resolved screen has to
    // be eligible and not built in.
    if (base == heuristicBaseRegistry_.end() || base->second.empty()) {
        auto resolved = resolveScreen(preferredID, instanceKey);
        if (resolved && !isBuiltIn(*resolved) && isEligible(*resolved, all)) return resolved;
        return std::nullopt;
    }
    std::vector<ScreenInfo> sharing;
    for (const auto& screen : all)
        if (isEligible(screen, all) && baseKey(screen) == base->second) sharing.push_back(screen);
    if (sharing.size() == 1) return sharing.front();
    // Either no screen or several share the base key. The hints may choose among several, but not
    // bring in a screen from outside: with twins X and Y and hints that resolve to Y, Y is
    // returned, while hints that resolve to some other screen Z give nothing.
    auto resolved = resolveScreen(preferredID, instanceKey);
    if (!resolved || isBuiltIn(*resolved)) return std::nullopt;
    // Compares by runtime id and falls back to the enhanced stable id for a screen that has none.
    auto identity = [&all](const ScreenInfo& s) { return runtimeID(s).value_or(enhancedStableID(s, all)); };
    for (const auto& screen : sharing)
        if (identity(screen) == identity(*resolved)) return resolved;
    return std::nullopt;
}

// MARK: Labels

bool ScreenRegistry::isGenericLabel(const std::string& label) {
    const std::string t = trimmed(label);
    if (t.empty()) return false;
    if (t == kBuiltInLabel || t.starts_with("Primary Display (") || t.starts_with("Display (")) return true;
    static const std::regex numbered("^Display [0-9]+ \\(");
    return std::regex_search(t, numbered);
}

// Stricter than merely not being generic: text that starts with "Primary Display" or "Display " is
// refused even without a bracket, so "Display 2" fails both tests. upsertIdentityRecord relies on
// this to choose user labels.
bool ScreenRegistry::isDescriptiveLabel(const std::string& label) {
    const std::string t = trimmed(label);
    return !t.empty() && !isGenericLabel(t) && !t.starts_with("Primary Display") &&
           !t.starts_with("Display ");
}

bool ScreenRegistry::isUsableLabel(const std::string& label, const ScreenInfo& screen) const {
    const std::string t = trimmed(label);
    if (t.empty() || isBuiltIn(screen)) return false;
    // A label equal to the screen's generated name, whatever its case, says nothing new, so
    // preferredLabel goes on to look for a better candidate.
    if (QString::fromStdString(t).compare(QString::fromStdString(uniqueName(screen, connected())),
                                          Qt::CaseInsensitive) == 0)
        return false;
    return !isGenericLabel(t);
}

bool ScreenRegistry::isPickerCandidate(const std::string& label, const std::set<std::string>& systemLabels,
                                       bool isHiddenFromPicker, bool requiresSpecificLabel) {
    if (isHiddenFromPicker) return false;
    // These words must stay in lower case, because they are searched for in lowered text: "AirPlay
    // Receiver" becomes "airplay receiver" and matches "airplay".
    static const char* const kSharedOrVirtual[] = {"screen sharing", "screensharing",   "airplay",
                                                   "sidecar",        "virtual display", "virtualdisplay",
                                                   "dummy display"};
    auto namesSharedOrVirtual = [](const std::string& text) {
        const QString lower = lowercased(text);
        return std::any_of(std::begin(kSharedOrVirtual), std::end(kSharedOrVirtual),
                           [&](const char* word) { return lower.contains(QLatin1String(word)); });
    };
    // One matching system label is enough to exclude the display, even if its shown label is
    // harmless.
    if (namesSharedOrVirtual(label) ||
        std::any_of(systemLabels.begin(), systemLabels.end(), namesSharedOrVirtual))
        return false;
    return !requiresSpecificLabel || !isGenericLabel(label);
}

// The first suitable name wins: the fixed name for a built-in screen, the stored label, the
// candidates in the order given, and finally the generated name.
std::string ScreenRegistry::preferredLabel(
    const ScreenInfo& screen, const std::string& fingerprint,
    const std::vector<std::pair<std::string, std::string>>& candidates) const {
    if (isBuiltIn(screen)) return std::string(kBuiltInLabel);
    const auto stored = registry_.find(fingerprint);
    if (stored != registry_.end() && isUsableLabel(stored->second, screen)) return stored->second;
    for (const auto& [key, label] : candidates)
        if (isUsableLabel(label, screen)) return label;
    // Reached when no label was usable. A stored label that was turned down just for matching the
    // generated name is still kept here, with its own spelling.
    if (stored != registry_.end() && !isGenericLabel(stored->second)) return stored->second;
    return uniqueName(screen, connected());
}

std::vector<std::pair<std::string, std::string>> ScreenRegistry::preservableHeuristicAliases(
    const ScreenInfo& screen, const std::string& fingerprint) const {
    const auto base = baseKey(screen);
    if (!base || base->empty()) return {};
    const auto all = connected();
    const auto sharing = std::count_if(all.begin(), all.end(), [&](const ScreenInfo& s) {
        return isEligible(s, all) && baseKey(s) == base;
    });
    // With twins connected, an old heuristic entry could belong to either, so none is claimed. The
    // screen itself is expected to be the single one counted.
    if (sharing != 1) return {};
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [key, label] : registry_) {
        if (key == fingerprint || !key.starts_with("heuristic-")) continue;
        const auto entry = heuristicBaseRegistry_.find(key);
        if (entry != heuristicBaseRegistry_.end() && entry->second == *base) result.emplace_back(key, label);
    }
    return result;
}

// MARK: Start-up corrections

void ScreenRegistry::migrateLegacyAliases() {
    bool changed = false;
    const auto all = connected();
    for (const auto& screen : all) {
        const auto fingerprint = edidFingerprint(screen);
        if (!isEligible(screen, all) || !fingerprint) continue;
        const auto aliasList = fingerprintAliases(screen);
        const std::set<std::string> aliases(aliasList.begin(), aliasList.end());
        const auto preserved = preservableHeuristicAliases(screen, *fingerprint);
        if (aliases.size() <= 1 && preserved.empty()) continue;
        std::vector<std::pair<std::string, std::string>> candidates;
        for (const auto& alias : aliases)
            if (const auto found = registry_.find(alias); found != registry_.end())
                candidates.emplace_back(alias, found->second);
        // Labels stored under the screen's own aliases come first, so preferredLabel falls back to
        // the preserved heuristic entries only after them.
        candidates.insert(candidates.end(), preserved.begin(), preserved.end());
        const std::string label = preferredLabel(screen, *fingerprint, candidates);
        if (const auto entry = registry_.find(*fingerprint);
            entry == registry_.end() || entry->second != label) {
            // Has to happen before addAlias below, which reads this entry as the record's label
            // and writes the map when it saves.
            registry_[*fingerprint] = label;
            changed = true;
        }
        // The call stands on the left of || so that it runs even when changed is already true.
        changed = updateBaseIdentity(baseKey(screen), *fingerprint) || changed;
        std::set<std::string> others = aliases;
        for (const auto& [key, unused] : preserved) others.insert(key);
        for (const auto& key : others) {
            if (key == *fingerprint) continue;
            if (addAlias(key, *fingerprint, ScreenResolutionReason::heuristicAliasUnique)) {
                log("Preserved legacy alias '" + key + "' for '" + label + "'");
                changed = true;
            }
            // emplace leaves an existing label alone, so an alias that already has its own name
            // keeps it and only missing entries are added.
            if (registry_.emplace(key, label).second) changed = true;
        }
    }
    // Still needed although addAlias saves by itself, because entries added after its last save
    // would otherwise stay in memory alone.
    if (changed) save();
}

// Changes existing entries only: a built-in screen with no stored label gets none here.
void ScreenRegistry::correctBuiltInLabels() {
    bool changed = false;
    for (const auto& screen : connected()) {
        const auto fingerprint = edidFingerprint(screen);
        if (!isBuiltIn(screen) || !fingerprint) continue;
        const auto entry = registry_.find(*fingerprint);
        if (entry == registry_.end() || entry->second == kBuiltInLabel) continue;
        log("Correcting built-in label from '" + entry->second + "' to 'Built-in Display'");
        entry->second = std::string(kBuiltInLabel);
        changed = true;
    }
    if (changed) save();
}

}  // namespace wharfside
