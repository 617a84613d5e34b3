/*
 * Keeps the list of displays each dock is assigned to and turns it into labels, status rows and
 * dock names. The registry computes its answers from the screens connected at the time of the
 * call, combined with in-memory collections of forgotten fingerprints, user labels and confirmed
 * aliases. The assignments themselves live in each dock's state; the edits here change them there
 * and resolve them against the live displays. An edit that goes through ends in finish(), which
 * announces the change, requests a save and reconciles the docks with the screens, while a
 * rejected index or replacement returns before that.
 */
#include "dock/screens/DockScreenAssignments.h"

#include <QCollator>
#include <QString>
#include <algorithm>

#include "displays/IdentityText.h"
#include "displays/ScreenRegistry.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/screens/DockScreens.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

namespace {

// Gives an empty string when trimming leaves no text, where nonEmptyTrimmed gives an empty
// optional.
std::string trimmed(const std::string& text) {
    return trimmedIdentityText(std::string_view(text)).value_or("");
}

std::optional<std::string> nonEmptyTrimmed(const std::optional<std::string>& text) {
    return trimmedIdentityText(text);
}

const platform::Log appLog{"wharfSide"}, serviceLog{"DockSettingsService"};

// Identifies a screen for set lookups. Both sides of a comparison must use this same fallback, or
// a screen without a runtime id would not match itself.
std::string sameScreenKey(const platform::ScreenInfo& screen, const DockScreens& screens) {
    return screen.runtimeId.empty() ? screens.enhancedStableID(screen) : screen.runtimeId;
}

// The pointer refers into `known`, so the vector must outlive it. Null means no row has this
// fingerprint.
const KnownScreen* knownWithFingerprint(const std::vector<KnownScreen>& known,
                                        const std::string& fingerprint) {
    for (const auto& k : known)
        if (k.fingerprint == fingerprint) return &k;
    return nullptr;
}

// Marks an anchor as confirmed by the user at `now`. An empty anchor stays empty, so no
// confirmation is recorded for a position that was not captured.
std::optional<DisplayTopologyAnchor> confirmedAnchor(std::optional<DisplayTopologyAnchor> anchor, Date now) {
    if (anchor) {
        anchor->confidence = TopologyAnchorConfidence::userConfirmed;
        anchor->capturedAt = now;
    }
    return anchor;
}

}  // namespace

bool KnownScreenRegistry::isGeneratedLabel(const std::string& label) {
    return ScreenRegistry::isGenericLabel(label);
}

std::vector<KnownScreen> ConnectedScreenRegistry::knownScreens() const {
    std::vector<KnownScreen> known;
    const auto snapshots = screens_.makeDisplayIdentitySnapshots(screens_.connectedScreens());
    for (const auto& snapshot : snapshots) {
        // Screens without a fingerprint cannot be assigned by one, and forgotten ones stay hidden
        // until they are registered again or confirmed as an alias.
        if (!snapshot.fingerprint || forgotten_.count(*snapshot.fingerprint)) continue;
        const std::string& base =
            snapshot.baseFingerprint ? *snapshot.baseFingerprint : *snapshot.fingerprint;
        // Two screens are duplicates when their base fingerprints match, with the full fingerprint
        // standing in where no base exists. Comparing addresses keeps a snapshot from matching
        // itself. The search runs over all snapshots, so a forgotten twin still marks the
        // remaining screen as a duplicate.
        const bool duplicate = std::any_of(snapshots.begin(), snapshots.end(), [&](const auto& other) {
            return &other != &snapshot && other.fingerprint &&
                   (other.baseFingerprint ? *other.baseFingerprint : *other.fingerprint) == base;
        });
        KnownScreen row;
        row.id = snapshot.runtimeID.value_or(snapshot.enhancedStableID) + ":" + *snapshot.fingerprint;
        row.fingerprint = *snapshot.fingerprint;
        row.instanceKey = snapshot.instanceKey;
        const auto named = userLabels_.find(*snapshot.fingerprint);
        row.label = named != userLabels_.end() ? named->second : snapshot.friendlyName;
        row.isConnected = true;
        row.isBuiltIn = snapshot.isBuiltIn;
        row.hasDuplicateIdentity = duplicate;
        known.push_back(std::move(row));
    }
    return known;
}

// Connected screens are asked first, by fingerprint or alias, and the confirmed aliases only after
// them, so an alias label serves a fingerprint that no connected screen carries. A forgotten
// fingerprint has no label at all.
std::optional<std::string> ConnectedScreenRegistry::label(const std::string& fingerprint) const {
    if (forgotten_.count(fingerprint)) return std::nullopt;
    for (const auto& snapshot : screens_.makeDisplayIdentitySnapshots(screens_.connectedScreens()))
        if (snapshot.fingerprint == fingerprint || snapshot.fingerprintAliases.count(fingerprint)) {
            // User labels are stored under the screen's own fingerprint, so a lookup that matched
            // through an alias must switch to that key.
            const auto named =
                snapshot.fingerprint ? userLabels_.find(*snapshot.fingerprint) : userLabels_.end();
            return named != userLabels_.end() ? named->second : snapshot.friendlyName;
        }
    for (const auto& alias : aliases_)
        if (alias.oldFingerprint == fingerprint) return alias.label;
    return std::nullopt;
}

void ConnectedScreenRegistry::forgetScreen(const std::string& fingerprint) {
    forgotten_.insert(fingerprint);
    // Aliases leading from this fingerprint go too, but a user label stays in userLabels_ and
    // shows again once the screen is no longer forgotten.
    std::erase_if(aliases_, [&](const Alias& a) { return a.oldFingerprint == fingerprint; });
}

void ConnectedScreenRegistry::addUserConfirmedAlias(const std::string& oldFingerprint,
                                                    const platform::ScreenInfo& screen,
                                                    const std::string& label) {
    // label() stops at a forgotten fingerprint before it looks at aliases, so the mark has to be
    // lifted for the new alias to be found.
    forgotten_.erase(oldFingerprint);
    aliases_.push_back({oldFingerprint, screen.runtimeId, label});
}

// Lifts the forgotten mark from each connected screen that has a fingerprint. Marks of
// disconnected screens remain.
void ConnectedScreenRegistry::autoRegisterConnectedScreens() {
    for (const auto& snapshot : screens_.makeDisplayIdentitySnapshots(screens_.connectedScreens()))
        if (snapshot.fingerprint) forgotten_.erase(*snapshot.fingerprint);
}

void ConnectedScreenRegistry::setUserLabel(const std::string& label, const std::string& fingerprint) {
    for (const auto& snapshot : screens_.makeDisplayIdentitySnapshots(screens_.connectedScreens()))
        if (snapshot.fingerprint &&
            (snapshot.fingerprint == fingerprint || snapshot.fingerprintAliases.count(fingerprint))) {
            // Stored under the snapshot's own fingerprint even when an alias was passed, because
            // that is the key label() and knownScreens() look up. If no connected screen matches,
            // nothing is stored.
            userLabels_[*snapshot.fingerprint] = label;
            return;
        }
}

// Gives a default snapshot when none could be made for the screen, so callers must expect its
// optional fields to be empty.
DisplayIdentitySnapshot DockScreenAssignments::snapshotOf(const platform::ScreenInfo& screen) const {
    auto snapshots = screens_.makeDisplayIdentitySnapshots({screen});
    return snapshots.empty() ? DisplayIdentitySnapshot{} : snapshots.front();
}

std::string DockScreenAssignments::identityLine(const DisplayIdentitySnapshot& s) const {
    return "runtime " + s.runtimeID.value_or("nil") + ", stable " + s.stableID + ", fingerprint " +
           s.fingerprint.value_or("none") + ", instance " + s.instanceKey.value_or("none");
}

// Tries names from most to least specific: the registry row for the stored fingerprint, the
// assignment's own label, the live screen's names, then the registry's label for the stored
// fingerprint. Generated labels are passed over in the later steps, so a generic label saved with
// the assignment gives way to a better name found live. The bare fingerprint is the last resort,
// so there is always a value to return.
std::string DockScreenAssignments::assignmentLabel(const ScreenAssignment& a,
                                                   const std::optional<DisplayIdentitySnapshot>& snapshot,
                                                   const std::vector<KnownScreen>& known) const {
    if (const auto* k = knownWithFingerprint(known, a.fingerprint)) return k->label;
    if (const auto own = nonEmptyTrimmed(a.label); own && !KnownScreenRegistry::isGeneratedLabel(*own))
        return *own;
    if (snapshot) {
        if (snapshot->fingerprint) {
            if (const auto* k = knownWithFingerprint(known, *snapshot->fingerprint)) return k->label;
            if (snapshot->isBuiltIn) return "Built-in Display";
            if (const auto l = registry_.label(*snapshot->fingerprint);
                l && !KnownScreenRegistry::isGeneratedLabel(*l))
                return *l;
        } else if (snapshot->isBuiltIn) {
            return "Built-in Display";
        }
    }
    if (const auto l = registry_.label(a.fingerprint); l && !KnownScreenRegistry::isGeneratedLabel(*l))
        return *l;
    return a.fingerprint;
}

std::vector<ScreenAssignmentDiagnostic> DockScreenAssignments::diagnostics(const DockState& state) const {
    std::vector<ScreenAssignmentDiagnostic> rows;
    const auto known = registry_.knownScreens();
    const auto& assignments = state.screenAssignments();
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const ScreenAssignment& a = assignments[i];
        ScreenAssignmentDiagnostic row;
        // The index keeps ids distinct when two assignments share a fingerprint, as in "0:abc" and
        // "1:abc". The id changes when an earlier assignment is removed.
        row.id = std::to_string(i) + ":" + a.fingerprint;
        row.index = i;
        row.assignment = a;
        // Resolved without a current screen, so the row does not depend on where the dock happens
        // to be.
        const auto result =
            state.resolveAssignment(a, std::nullopt, ScreenResolutionContext::displayReconfiguration);
        row.reason = reasonOf(result);
        if (const auto* resolved = std::get_if<ScreenResolved>(&result)) {
            const auto& snapshot = resolved->snapshot;
            row.label = assignmentLabel(a, snapshot, known);
            // Connected means the stored fingerprint is among the live screen's aliases. Recovered
            // means the assignment resolved to a screen that does not list that fingerprint.
            row.status = snapshot.fingerprintAliases.count(a.fingerprint)
                             ? ScreenAssignmentDiagnosticStatus::connected
                             : ScreenAssignmentDiagnosticStatus::recovered;
            std::string detail = snapshot.friendlyName;
            if (snapshot.instanceKey) detail += ", " + *snapshot.instanceKey;
            if (snapshot.isVirtualOrMirrored) detail += ", virtual/mirrored";
            row.detail = detail;
        } else {
            row.label = assignmentLabel(a, std::nullopt, known);
            if (const auto* ambiguous = std::get_if<ScreenAmbiguous>(&result)) {
                row.status = ScreenAssignmentDiagnosticStatus::ambiguous;
                row.detail = std::to_string(ambiguous->candidates.size()) + " matching screens";
            } else {
                row.status = std::holds_alternative<ScreenUnsettled>(result)
                                 ? ScreenAssignmentDiagnosticStatus::unsettled
                                 : ScreenAssignmentDiagnosticStatus::missing;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Builds one comma-separated entry per assignment, such as "Desk (offline)" for a screen that is
// away and has no details. A connected one shows its identity line before the word "connected".
std::string DockScreenAssignments::summary(const DockState& state) const {
    const auto& assignments = state.screenAssignments();
    if (assignments.empty()) return "Any screen";
    const auto known = registry_.knownScreens();
    std::string text;
    for (const auto& a : assignments) {
        const auto matching = state.matchingScreens(a);
        std::optional<std::string> live;
        // With several matching screens, the first one supplies both the live fingerprint and the
        // details.
        if (!matching.empty()) live = screens_.edidFingerprint(matching.front());
        const KnownScreen* k = nullptr;
        // The first row matching either the live or the stored fingerprint is taken, so the order
        // of the known screens decides when both have a row.
        for (const auto& candidate : known)
            if ((live && candidate.fingerprint == *live) || candidate.fingerprint == a.fingerprint) {
                k = &candidate;
                break;
            }
        std::string name;
        // The assignment's own label comes first here even if it is a generated one, unlike in
        // assignmentLabel().
        if (const auto own = nonEmptyTrimmed(a.label))
            name = *own;
        else if (const auto l = live ? registry_.label(*live) : std::nullopt)
            name = *l;
        else if (k)
            name = k->label;
        else
            name = registry_.label(a.fingerprint).value_or(a.fingerprint);
        const std::string connection = matching.empty() ? "offline" : "connected";
        std::optional<std::string> details;
        if (!matching.empty())
            details = identityLine(snapshotOf(matching.front()));
        else if (k)
            details = k->detail;
        if (!text.empty()) text += ", ";
        text += details && !details->empty() ? name + " (" + *details + ", " + connection + ")"
                                             : name + " (" + connection + ")";
    }
    return text;
}

// The notification and the call to the delegate are separate: without a delegate the change is
// still announced, but nothing is saved or reconciled from here.
void DockScreenAssignments::finish() {
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    if (auto* delegate = context_.delegate) {
        delegate->scheduleSaveDocks(true);
        delegate->reconcileDocksWithScreens(true);
    }
}

void DockScreenAssignments::assignScreen(const Uuid& dock, const std::string& fingerprint,
                                         const std::string& label,
                                         const std::optional<std::string>& instanceKey) {
    context_.settings().withDock(dock, [this, fingerprint, label, instanceKey](CustomWindow& window) {
        DockState& state = window.dockState();
        const Date now = clock_.now();
        const ScreenAssignment assignment{fingerprint, label, instanceKey, std::nullopt, std::nullopt};
        auto current = window.screen();
        // The window's own screen is preferred as the hint for resolving; the frame is matched
        // only when the window reports none.
        if (!current) current = context_.screens().bestMatching(window.frame());
        const auto result =
            state.resolveAssignment(assignment, current, ScreenResolutionContext::displayReconfiguration);
        const auto* resolved = std::get_if<ScreenResolved>(&result);
        if (resolved && resolved->screen) {
            const auto snapshot = snapshotOf(*resolved->screen);
            // When the screen is live, its instance key replaces the one passed in, and its
            // position is stored as a user-confirmed anchor with the current time.
            state.upsertScreenAssignment(fingerprint, label, snapshot.instanceKey,
                                         confirmedAnchor(snapshot.topologyAnchor, now), now);
            state.recordPreferredScreen(*resolved->screen);
        } else {
            // The screen may be away or ambiguous. The choice is kept as given, without anchor or
            // confirmation time, and the fingerprint becomes the dock's preference so it can be
            // matched later.
            state.upsertScreenAssignment(fingerprint, label, instanceKey, std::nullopt, std::nullopt);
            if (instanceKey && !instanceKey->empty()) state.preferredScreenInstanceKey = instanceKey;
            state.preferredScreenFingerprint = fingerprint;
        }
        appLog.info("Assigned screen '" + label + "' (" + fingerprint + ") to dock '" + state.customName() +
                    "' via registry");
        finish();
    });
}

void DockScreenAssignments::removeScreenAssignment(std::ptrdiff_t index, const Uuid& dock) {
    context_.settings().updateDock(dock, [this, index](CustomWindow& window) {
        DockState& state = window.dockState();
        // An index outside the list changes nothing and skips finish(), so no save or notification
        // follows.
        if (index < 0 || index >= std::ptrdiff_t(state.screenAssignments().size())) return;
        // Copied before the removal, because a reference into the list would no longer be valid
        // for the log line.
        const ScreenAssignment removed = state.screenAssignments()[std::size_t(index)];
        state.removeScreenAssignment(index);
        appLog.info("Removed screen assignment '" + removed.label.value_or(removed.fingerprint) +
                    "' from dock '" + state.customName() + "'");
        finish();
    });
}

void DockScreenAssignments::removeAllScreenAssignments(const Uuid& dock) {
    context_.settings().updateDock(dock, [this](CustomWindow& window) {
        DockState& state = window.dockState();
        state.setScreenAssignments({});
        state._attachedToScreen = false;
        appLog.info("Removed all screen assignments from dock '" + state.customName() + "'");
        finish();
    });
}

void DockScreenAssignments::forgetScreen(const std::string& fingerprint) {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    std::size_t docks = 0;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        DockState& state = window->dockState();
        auto indices = state.screenAssignments(fingerprint);
        if (indices.empty()) continue;
        ++docks;
        // Sorting through reverse iterators gives descending order, so each removal leaves the
        // remaining indices valid. With indices 0 and 2, removing 2 first keeps 0 in place;
        // removing 0 first would move the other entry to 1.
        std::sort(indices.rbegin(), indices.rend());
        for (std::size_t index : indices)
            if (index < state.screenAssignments().size()) state.removeScreenAssignment(std::ptrdiff_t(index));
    }
    registry_.forgetScreen(fingerprint);
    appLog.info("Forgot screen " + fingerprint + ". Removed assignment from " + std::to_string(docks) +
                " dock(s)");
    // Called once after all docks are done, not per dock, and also when no dock used the screen.
    finish();
}

std::vector<std::string> DockScreenAssignments::dockNames(const std::string& fingerprint) const {
    std::vector<std::string> names;
    auto* delegate = context_.delegate;
    if (!delegate) return names;
    // Holds the connected screens that match the fingerprint, so a dock also counts when its
    // assignment stores another fingerprint but resolves to one of them.
    std::set<std::string> carrying;
    for (const auto& screen : screens_.screensMatchingFingerprint(fingerprint))
        carrying.insert(sameScreenKey(screen, context_.screens()));
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        const DockState& state = window->dockState();
        bool uses = false;
        // The plain comparison runs over all assignments first. It also finds screens that are not
        // connected, and it spares the resolving below when it succeeds.
        for (const auto& a : state.screenAssignments()) uses = uses || a.fingerprint == fingerprint;
        for (const auto& a : state.screenAssignments()) {
            if (uses) break;
            const auto result =
                state.resolveAssignment(a, std::nullopt, ScreenResolutionContext::displayReconfiguration);
            if (const auto* r = std::get_if<ScreenResolved>(&result); r && r->screen)
                uses = carrying.count(sameScreenKey(*r->screen, context_.screens())) > 0;
        }
        if (!uses) continue;
        const std::string name = trimmed(state.customName());
        // Names are not merged, so two docks with the same name, or two unnamed ones, give two
        // entries.
        names.push_back(name.empty() ? "Unnamed Dock" : name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted by locale rules without regard to case. Being stable, the sort leaves names that
    // compare equal in the delegate's dock order.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
    return names;
}

void DockScreenAssignments::repairScreenAssignment(std::ptrdiff_t index, const Uuid& dock,
                                                   const std::string& replacement,
                                                   const std::optional<std::string>& replacementInstanceKey) {
    context_.settings().withDock(dock, [=, this](CustomWindow& window) {
        repairScreenAssignment(index, window, replacement, replacementInstanceKey);
    });
}

// Points one assignment at a connected screen chosen by the user. All checks come before the first
// change, so a refused repair leaves the registry and the dock as they were.
void DockScreenAssignments::repairScreenAssignment(std::ptrdiff_t index, CustomWindow& window,
                                                   const std::string& replacement,
                                                   const std::optional<std::string>& replacementInstanceKey) {
    DockState& state = window.dockState();
    if (index < 0 || index >= std::ptrdiff_t(state.screenAssignments().size())) {
        serviceLog.info("repairScreenAssignment failed: invalid assignment index " + std::to_string(index));
        return;
    }
    // Taken as a copy because the list is replaced below, while the old fingerprint is still
    // needed for the alias and the log.
    const std::string old = state.screenAssignments()[std::size_t(index)].fingerprint;
    const auto candidates = screens_.screensMatchingFingerprint(replacement);
    const auto key = nonEmptyTrimmed(replacementInstanceKey);
    std::optional<platform::ScreenInfo> pick;
    if (!key) {
        // Without an instance key the fingerprint must match exactly one screen. Two identical
        // displays are refused here, since nothing tells which one is meant.
        if (candidates.size() == 1) pick = candidates.front();
    } else {
        std::vector<platform::ScreenInfo> withKey;
        for (const auto& screen : candidates)
            if (screens_.instanceKey(screen) == key) withKey.push_back(screen);
        // The key has to single out one screen as well: no match or two matches leave `pick`
        // empty, and the repair is refused.
        if (withKey.size() == 1) pick = withKey.front();
    }
    // The fingerprint stored is the one read from the chosen screen, which may differ from
    // `replacement`; a screen that yields none cannot be assigned.
    const auto live = pick ? screens_.edidFingerprint(*pick) : std::nullopt;
    if (!pick || !live) {
        serviceLog.info("repairScreenAssignment refused ambiguous/missing replacement for " + replacement +
                        ", instance " + replacementInstanceKey.value_or("none"));
        return;
    }
    const auto snapshot = snapshotOf(*pick);
    std::string label;
    if (const auto known = registry_.label(*live))
        label = *known;
    else
        label = snapshot.isBuiltIn ? "Built-in Display" : screens_.uniqueName(*pick);
    // Lets label() still answer for the old fingerprint, with the label chosen here.
    registry_.addUserConfirmedAlias(old, *pick, label);
    const Date now = clock_.now();
    if (index < std::ptrdiff_t(state.screenAssignments().size())) {
        auto list = state.screenAssignments();
        // Only this entry is replaced, so the order of the other assignments and their indices
        // stay the same.
        list[std::size_t(index)] = ScreenAssignment{*live, label, snapshot.instanceKey,
                                                    confirmedAnchor(snapshot.topologyAnchor, now), now};
        state.setScreenAssignments(std::move(list));
    }
    state.preferredScreenInstanceKey = snapshot.instanceKey;
    state.recordPreferredScreen(*pick);
    appLog.info("Repaired screen assignment '" + old + "' as '" + *live + "' for dock '" +
                state.customName() + "'");
    finish();
}

}  // namespace wharfside
