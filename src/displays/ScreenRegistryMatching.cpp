// Matching fingerprints of one display, refreshing and migrating them, importing the label registry
// and registering the docks' stored assignments.

#include "displays/ScreenRegistry.h"
#include "displays/ScreenRegistryTerms.h"
#include "platform/Uuid.h"

namespace wharfside {

using namespace screen_registry;
using platform::ScreenInfo;

namespace {

bool hasIneligibleScreen(const std::vector<ScreenInfo>& all, const std::string& fingerprint) {
    return std::any_of(all.begin(), all.end(), [&](const ScreenInfo& screen) {
        return !isPhysicalDisplay(screen, all) && answersTo(screen, fingerprint);
    });
}

}  // namespace

std::string ScreenRegistry::canonicalFingerprint(const std::string& fingerprint) const {
    if (const auto screen = uniqueEligibleScreen(fingerprint))
        if (auto own = edidFingerprint(*screen)) return *own;
    return fingerprint;
}

std::vector<std::string> ScreenRegistry::equivalentFingerprints(const std::string& fingerprint) const {
    const std::string t = trimmed(fingerprint);
    if (t.empty()) return {};
    std::vector<std::string> list{t};
    auto add = [&list](const std::string& f) {
        if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
    };
    if (const auto key = recordKey(t)) {
        const ScreenIdentityRecord& record = identityRecords_.at(*key);
        add(record.canonicalFingerprint);
        for (const auto& alias : record.aliases) add(alias);
        if (record.baseFingerprint) add(*record.baseFingerprint);
    }
    if (const auto base = heuristicBaseRegistry_.find(t); base != heuristicBaseRegistry_.end())
        add(base->second);
    return list;
}

bool ScreenRegistry::hasLegacyEntry(const ScreenInfo& screen) const {
    const auto aliases = fingerprintAliases(screen);
    return std::any_of(aliases.begin(), aliases.end(),
                       [this](const std::string& alias) { return registry_.count(alias) > 0; });
}

bool ScreenRegistry::refreshRegistration(const ScreenInfo& screen, const std::string& fingerprint,
                                         const std::string& proposedLabel, bool hideStaleAliases) {
    bool changed = false;
    const std::string canonical = canonicalFingerprint(fingerprint);
    const auto preserved = preservableHeuristicAliases(screen, canonical);
    const std::string label =
        isUsableLabel(proposedLabel, screen) ? proposedLabel : preferredLabel(screen, canonical, preserved);
    if (hideStaleAliases) changed = hideStaleGenericAliases(screen, canonical);
    const auto aliasList = fingerprintAliases(screen);
    std::set<std::string> aliases(aliasList.begin(), aliasList.end());
    aliases.insert(fingerprint);
    aliases.insert(canonical);
    const auto base = baseKey(screen);
    changed = upsertIdentityRecord(canonical, aliases, base, label, &screen, false, false,
                                   std::string(toRaw(ScreenResolutionReason::heuristicAliasUnique))) ||
              changed;
    if (const auto entry = registry_.find(canonical); entry == registry_.end() || entry->second != label) {
        registry_[canonical] = label;
        changed = true;
    }
    changed = updateBaseIdentity(base, canonical) || changed;
    if (canonical != fingerprint)
        changed = addAlias(fingerprint, canonical, ScreenResolutionReason::heuristicAliasUnique) || changed;
    for (const auto& [key, unused] : preserved) {
        if (key == canonical || !addAlias(key, canonical, ScreenResolutionReason::heuristicAliasUnique))
            continue;
        log("Preserved heuristic alias '" + key + "' for '" + canonical + "'");
        changed = true;
    }
    return changed;
}

bool ScreenRegistry::hideStaleGenericAliases(const ScreenInfo& screen, const std::string& fingerprint) {
    const auto base = baseKey(screen);
    if (!base || base->empty()) return false;
    const auto all = connected();
    const auto sharing = std::count_if(all.begin(), all.end(), [&](const ScreenInfo& s) {
        return isEligible(s, all) && baseKey(s) == base;
    });
    if (sharing != 1) return false;
    bool changed = false;
    const auto entries = registry_;
    for (const auto& [key, label] : entries) {
        if (key == fingerprint || !isGenericLabel(label)) continue;
        if (std::any_of(all.begin(), all.end(),
                        [&, &k = key](const ScreenInfo& s) { return answersTo(s, k); }))
            continue;
        const auto entry = heuristicBaseRegistry_.find(key);
        if (key != *base && (entry == heuristicBaseRegistry_.end() || entry->second != *base)) continue;
        if (!addAlias(key, fingerprint, ScreenResolutionReason::heuristicAliasUnique)) continue;
        log("Hid stale generic alias '" + label + "' (" + key + ") behind '" + fingerprint + "'");
        changed = true;
    }
    return changed;
}

bool ScreenRegistry::migrateFingerprint(const std::string& oldFingerprint, const std::string& newFingerprint,
                                        const std::optional<std::string>& label, const ScreenInfo& screen) {
    auto entryOf = [this](const std::string& f) -> std::optional<std::string> {
        const auto found = registry_.find(f);
        if (found == registry_.end()) return std::nullopt;
        return found->second;
    };
    const auto oldLabel = entryOf(oldFingerprint);
    const auto newLabel = entryOf(newFingerprint);
    std::string chosen;
    if (label && isUsableLabel(*label, screen))
        chosen = *label;
    else if (oldLabel)
        chosen = isUsableLabel(*oldLabel, screen) ? *oldLabel : newLabel.value_or(*oldLabel);
    else if (newLabel)
        chosen = *newLabel;
    else if (label)
        chosen = *label;
    else
        chosen = isBuiltIn(screen) ? std::string(kBuiltInLabel) : uniqueName(screen, connected());

    bool changed = false;
    if (newLabel != chosen) {
        registry_[newFingerprint] = chosen;
        changed = true;
    }
    changed = updateBaseIdentity(baseKey(screen), newFingerprint) || changed;
    if (oldFingerprint != newFingerprint) {
        changed =
            addAlias(oldFingerprint, newFingerprint, ScreenResolutionReason::heuristicAliasUnique) || changed;
        log("Migrated '" + oldFingerprint + "' to connected canonical fingerprint '" + newFingerprint + "'");
    }
    return changed;
}

// The canonical fingerprint of a stored one: an EDID fingerprint's own, else that of the screen the
// fingerprint and the dock's hints name.
std::string ScreenRegistry::registeredCanonical(const std::string& fingerprint,
                                                const std::optional<std::string>& idHint,
                                                const std::optional<std::string>& keyHint) const {
    const std::string t = trimmed(fingerprint);
    if (t.empty()) return fingerprint;
    if (t.starts_with("edid-v1:")) return canonicalFingerprint(t);
    if (const auto screen = connectedScreen(t, idHint, keyHint))
        if (auto own = edidFingerprint(*screen)) return *own;
    return t;
}

bool ScreenRegistry::registerStoredAssignments(const std::vector<DockScreenBinding>& docks) {
    bool changed = false;
    for (const auto& dock : docks) {
        const std::size_t count = dock.assignments.size();
        for (const auto& assignment : dock.assignments) {
            const bool preferred = count == 1 || (dock.preferredScreenFingerprint &&
                                                  *dock.preferredScreenFingerprint == assignment.fingerprint);
            const auto idHint = preferred ? dock.preferredScreenID : std::nullopt;
            const auto& keyHint = dock.preferredScreenInstanceKey;
            const std::string canonical = registeredCanonical(assignment.fingerprint, idHint, keyHint);
            if (const auto screen = connectedScreen(assignment.fingerprint, idHint, keyHint)) {
                changed = migrateFingerprint(assignment.fingerprint, canonical, assignment.label, *screen) ||
                          changed;
            } else if (assignment.label && !registry_.count(canonical)) {
                registry_[canonical] = *assignment.label;
                changed = true;
            }
            if (canonical != assignment.fingerprint)
                changed = addAlias(assignment.fingerprint, canonical,
                                   ScreenResolutionReason::heuristicAliasUnique) ||
                          changed;
        }
        const auto& preferred = dock.preferredScreenFingerprint;
        if (!preferred || isBlank(*preferred)) continue;
        const std::string canonical =
            registeredCanonical(*preferred, dock.preferredScreenID, dock.preferredScreenInstanceKey);
        if (canonical == *preferred) continue;
        if (const auto screen =
                connectedScreen(*preferred, dock.preferredScreenID, dock.preferredScreenInstanceKey))
            changed = migrateFingerprint(*preferred, canonical, dock.preferredScreenName, *screen) || changed;
        changed = addAlias(*preferred, canonical, ScreenResolutionReason::heuristicAliasUnique) || changed;
    }
    if (changed) {
        save();
        postChange();
    }
    return changed;
}

void ScreenRegistry::importLegacyRegistry() {
    bool changed = false;
    const auto all = connected();
    const auto entries = registry_;
    for (const auto& [fingerprint, label] : entries) {
        const auto screen = uniqueEligibleScreen(fingerprint);
        const bool ineligible = hasIneligibleScreen(all, fingerprint);
        const auto own = screen ? edidFingerprint(*screen) : std::nullopt;
        const std::string canonical = own.value_or(fingerprint);
        std::optional<std::string> base = screen ? baseKey(*screen) : std::nullopt;
        if (!base)
            if (const auto entry = heuristicBaseRegistry_.find(fingerprint);
                entry != heuristicBaseRegistry_.end())
                base = entry->second;
        const bool hidden =
            screen || ineligible ? ineligible : !isPickerCandidate(label, {label}, false, true);
        changed = upsertIdentityRecord(canonical, {fingerprint}, base, label, screen ? &*screen : nullptr,
                                       false, hidden, std::string("legacyRegistryImport")) ||
                  changed;
    }
    if (changed) save();
}

std::string ScreenRegistry::pendingKey(const ScreenInfo& screen) const {
    if (auto key = trimmed(instanceKey(screen, connected())); !key.empty()) return key;
    if (const auto runtime = runtimeID(screen); runtime && !runtime->empty()) return "runtime:" + *runtime;
    if (const auto fingerprint = edidFingerprint(screen); fingerprint && !fingerprint->empty())
        return "fingerprint:" + *fingerprint;
    return Uuid::generate().toString();
}

bool ScreenRegistry::dropPendingRegistrations(const std::set<std::string>& keeping) {
    return std::erase_if(pendingRegistrations_,
                         [&](const auto& entry) { return !keeping.count(entry.first); }) > 0;
}

void ScreenRegistry::schedulePendingFollowUp() {
    pendingConfirmationWorkItem_.cancel();
    pendingConfirmationWorkItem_ = {};
    // The registry cancels the pass when it goes, so the pass may reach it.
    if (!pendingRegistrations_.empty())
        pendingConfirmationWorkItem_ =
            scheduler_.schedule(kPendingFollowUpDelay, [this] { autoRegisterConnectedScreens(); });
}

}  // namespace wharfside
