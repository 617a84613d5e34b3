// Registering the connected screens (uncertain ones after a pending period), the rows of screen
// pickers, and renaming, confirming and forgetting a known screen.

#include <QString>

#include "displays/ScreenRegistry.h"
#include "displays/ScreenRegistryTerms.h"
#include "platform/Clock.h"

namespace wharfside {

using namespace screen_registry;
using platform::ScreenInfo;

namespace {

// Localised and case-insensitive: labels that differ only in letter case compare as equal.
int compareLabels(const std::string& a, const std::string& b) {
    return QString::localeAwareCompare(QString::fromStdString(a).toCaseFolded(),
                                       QString::fromStdString(b).toCaseFolded());
}

// Connected rows first, registered before pending, then by label, then by detail where the labels
// are identical.
bool listedBefore(const KnownScreen& a, const KnownScreen& b) {
    if (a.isConnected != b.isConnected) return a.isConnected;
    if (a.registrationState != b.registrationState)
        return a.registrationState == KnownScreenRegistrationState::registered;
    if (a.label != b.label) return compareLabels(a.label, b.label) < 0;
    return compareLabels(a.detail.value_or(""), b.detail.value_or("")) < 0;
}

// Stable under any order, also one that labels differing only in letter case make inconsistent.
void sortRows(std::vector<KnownScreen>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        for (std::size_t j = i; j > 0 && listedBefore(rows[j], rows[j - 1]); --j)
            std::swap(rows[j], rows[j - 1]);
}

}  // namespace

std::string ScreenRegistry::identitySummary(const ScreenInfo& screen, const Screens& all) const {
    return identityDiagnosticsLine(topologyAnchor(screen, all, clock_.now()));
}

bool ScreenRegistry::isLowConfidence(const ScreenInfo& screen, const std::string& fingerprint) const {
    return !isBuiltIn(screen) && !fingerprint.starts_with("edid-v1:") && !hasLegacyEntry(screen) &&
           isGenericLabel(preferredLabel(screen, fingerprint, {}));
}

void ScreenRegistry::autoRegisterConnectedScreens() {
    bool changed = false;
    bool pendingTouched = false;
    std::set<std::string> kept;
    const auto all = connected();
    for (const auto& screen : all) {
        const auto fingerprint = edidFingerprint(screen);
        if (!isEligible(screen, all) || !fingerprint) continue;
        const std::string& f = *fingerprint;
        const std::string label = preferredLabel(screen, f, {});
        const std::string key = pendingKey(screen);
        const std::string base = baseKey(screen).value_or(f);
        const auto pending = pendingRegistrations_.find(key);
        const bool hadPending = pending != pendingRegistrations_.end();

        if (isBuiltIn(screen)) {
            changed = refreshRegistration(screen, f, std::string(kBuiltInLabel), false) || changed;
            if (hadPending) {
                pendingRegistrations_.erase(pending);
                pendingTouched = true;
            }
            continue;
        }

        if (isLowConfidence(screen, f)) {
            kept.insert(key);
            pendingTouched = true;
            const Date now = clock_.now();
            if (!hadPending ||
                (pending->second.fingerprint != f && pending->second.baseFingerprint != base)) {
                pendingRegistrations_[key] = {key, f, base, label, identitySummary(screen, all), now, now, 1};
                continue;
            }
            PendingScreenRegistration& p = pending->second;
            p.fingerprint = f;
            p.baseFingerprint = base;
            p.label = label;
            p.detail = identitySummary(screen, all);
            p.lastObservedAt = now;
            const int count = ++p.observationCount;
            if (count >= kPendingAcceptanceThreshold ||
                now.secondsSinceReferenceDate - p.firstSeenAt.secondsSinceReferenceDate >=
                    kPendingAcceptanceTimeout) {
                changed = refreshRegistration(screen, f, label, true) || changed;
                pendingRegistrations_.erase(key);
                log("Accepted low-confidence screen '" + label + "' (" + f + ") after " +
                    std::to_string(count) + " observations");
            }
            continue;
        }

        if (refreshRegistration(screen, f, label, hadPending && f.starts_with("heuristic-"))) {
            changed = true;
            log("Auto-registered '" + label + "' (" + f + ")");
        }
        if (hadPending) {
            pendingRegistrations_.erase(key);
            pendingTouched = true;
        }
    }
    const bool dropped = dropPendingRegistrations(kept);
    if (changed) save();
    if (changed || dropped || pendingTouched) postChange();
    schedulePendingFollowUp();
}

std::vector<KnownScreen> ScreenRegistry::knownScreens() const {
    struct Entry {
        const ScreenInfo* screen;
        std::string fingerprint;
        std::string base;
        std::string key;
    };
    const auto all = connected();
    std::vector<Entry> entries;
    std::set<std::string> excluded;
    for (const auto& screen : all) {
        const auto aliases = fingerprintAliases(screen);
        const auto fingerprint = edidFingerprint(screen);
        if (!isEligible(screen, all)) {
            excluded.insert(aliases.begin(), aliases.end());
            continue;
        }
        if (!fingerprint) continue;
        entries.push_back(
            {&screen, *fingerprint, baseKey(screen).value_or(*fingerprint), pendingKey(screen)});
        excluded.insert(*fingerprint);
        excluded.insert(aliases.begin(), aliases.end());
    }

    std::vector<KnownScreen> connectedRows;
    std::vector<KnownScreen> pendingRows;
    for (const auto& entry : entries) {
        const ScreenInfo& screen = *entry.screen;
        if (isLowConfidence(screen, entry.fingerprint)) {
            KnownScreen row;
            if (const auto pending = pendingRegistrations_.find(entry.key);
                pending != pendingRegistrations_.end()) {
                const PendingScreenRegistration& p = pending->second;
                row.id = "pending:" + p.pendingKey;
                row.fingerprint = p.fingerprint;
                row.instanceKey = p.pendingKey;
                row.label = p.label;
                row.detail = p.detail;
            } else {
                row.id = "pending:" + entry.key;
                row.fingerprint = entry.fingerprint;
                row.instanceKey = entry.key;
                row.label = preferredLabel(screen, entry.fingerprint, {});
                row.detail = identitySummary(screen, all);
            }
            row.isConnected = true;
            row.registrationState = KnownScreenRegistrationState::pending;
            row.statusText = "Identifying screen...";
            pendingRows.push_back(std::move(row));
            continue;
        }
        const auto twins = std::count_if(entries.begin(), entries.end(),
                                         [&](const Entry& other) { return other.base == entry.base; });
        const std::string key = instanceKey(screen, all);
        KnownScreen row;
        row.id = twins >= 2 ? entry.fingerprint + "|" + key : entry.fingerprint;
        row.fingerprint = entry.fingerprint;
        row.instanceKey = key;
        row.label = preferredLabel(screen, entry.fingerprint, {});
        if (twins >= 2) row.detail = identitySummary(screen, all);
        row.isConnected = true;
        row.isBuiltIn = isBuiltIn(screen);
        row.hasDuplicateIdentity = twins >= 2;
        connectedRows.push_back(std::move(row));
    }

    std::vector<KnownScreen> rows = std::move(connectedRows);
    rows.insert(rows.end(), pendingRows.begin(), pendingRows.end());
    for (const auto& [fingerprint, label] : registry_) {
        if (excluded.count(fingerprint)) continue;
        const ScreenIdentityRecord* record = nullptr;
        if (const auto key = recordKey(fingerprint)) {
            record = &identityRecords_.at(*key);
            if (record->isHiddenFromPicker) continue;
            if (record->canonicalFingerprint != fingerprint && record->aliases.count(fingerprint)) continue;
        }
        const bool legacy =
            record && record->registrationState == ScreenIdentityRecord::RegistrationState::unresolvedLegacy;
        if (!isPickerCandidate(label, record ? record->systemLabels : std::set<std::string>{},
                               record && record->isHiddenFromPicker, legacy))
            continue;
        rows.push_back({.id = fingerprint, .fingerprint = fingerprint, .label = label});
    }
    sortRows(rows);
    return rows;
}

void ScreenRegistry::setUserLabel(const std::string& label, const std::string& fingerprint) {
    const std::string key = canonicalFingerprint(fingerprint);
    if (!registry_.count(key) && !registry_.count(fingerprint)) return;
    registry_[key] = label;
    if (const auto record = recordKey(fingerprint)) {
        ScreenIdentityRecord& r = identityRecords_.at(*record);
        r.userLabel = label;
        r.systemLabels.insert(label);
    }
    save();
    postChange();
}

std::optional<std::string> ScreenRegistry::label(const std::string& fingerprint) const {
    if (const auto entry = registry_.find(canonicalFingerprint(fingerprint)); entry != registry_.end())
        return entry->second;
    if (const auto key = recordKey(fingerprint)) {
        const ScreenIdentityRecord& record = identityRecords_.at(*key);
        if (record.userLabel) return record.userLabel;
        if (const auto entry = registry_.find(record.canonicalFingerprint); entry != registry_.end())
            return entry->second;
        if (record.systemLabels.empty()) return std::nullopt;
        return *std::min_element(
            record.systemLabels.begin(), record.systemLabels.end(),
            [](const std::string& a, const std::string& b) { return compareLabels(a, b) < 0; });
    }
    if (const auto entry = registry_.find(fingerprint); entry != registry_.end()) return entry->second;
    return std::nullopt;
}

bool ScreenRegistry::addUserConfirmedAlias(const std::string& storedFingerprint, const ScreenInfo& screen,
                                           const std::optional<std::string>& label) {
    const auto fingerprint = edidFingerprint(screen);
    if (!fingerprint) return false;
    const std::string stored = trimmed(storedFingerprint);
    if (stored.empty()) return false;
    std::string name;
    if (label && !isBlank(*label))
        name = trimmed(*label);
    else if (const auto entry = registry_.find(*fingerprint); entry != registry_.end())
        name = entry->second;
    else
        name = isBuiltIn(screen) ? std::string(kBuiltInLabel) : uniqueName(screen, connected());
    const auto aliasList = fingerprintAliases(screen);
    std::set<std::string> aliases(aliasList.begin(), aliasList.end());
    aliases.insert(stored);
    aliases.insert(*fingerprint);
    const auto base = baseKey(screen);
    bool changed = upsertIdentityRecord(*fingerprint, aliases, base, name, &screen, true, false,
                                        std::string(toRaw(ScreenResolutionReason::userConfirmedAlias)));
    if (const auto entry = registry_.find(*fingerprint); entry == registry_.end() || entry->second != name) {
        registry_[*fingerprint] = name;
        changed = true;
    }
    changed = updateBaseIdentity(base, *fingerprint) || changed;
    if (!changed) return false;
    save();
    postChange();
    return true;
}

void ScreenRegistry::forgetScreen(const std::string& fingerprint) {
    const std::string key = canonicalFingerprint(fingerprint);
    for (const auto& f : {key, fingerprint}) {
        registry_.erase(f);
        heuristicBaseRegistry_.erase(f);
    }
    save();
    postChange();
}

}  // namespace wharfside
