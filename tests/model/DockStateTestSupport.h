/*
 * Supplies dock state tests with a ready-made state, a way to move its settings off their
 * defaults, and fakes for the window and services it talks to. The recording fakes keep what they
 * were told in public members that a test reads back. FakeScreenResolver answers from maps keyed
 * by runtime id or fingerprint, so resolution can be tested without real displays. Fakes are
 * passed to the state by address, so they must live as long as it does.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/DockState.h"

namespace wharfside::testing {

// A snapshot that carries the screen's runtime id and full confidence, as an EDID match would.
inline DisplayIdentitySnapshot snapshotOf(const platform::ScreenInfo& screen) {
    DisplayIdentitySnapshot snapshot;
    snapshot.runtimeID = screen.runtimeId;
    snapshot.sourceConfidence = ScreenIdentityConfidence::authoritativeEDID;
    snapshot.screen = screen;
    return snapshot;
}

// The parsed value is dereferenced at once, so the text must stay a valid UUID. States made by
// makeDockState share this id; a test that needs two different docks has to build one itself.
inline Uuid fixedDockId() {
    return *Uuid::parse("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
}

// The default services name no resolver, which will do for editing assignments; tests that resolve
// screens pass their own.
inline std::unique_ptr<DockState> makeDockState(DockStateServices services = {}) {
    return std::make_unique<DockState>(fixedDockId(), DockOrientation::horizontal, Color{0.1, 0.2, 0.3, 1},
                                       "Dock", services);
}

// Every setting a dock's copies carry away from its default, and some of its passing state.
inline void changeEverySetting(DockState& s) {
    // A new setting needs a line here with a value unlike its default. Otherwise a replica that
    // fails to copy it would still compare equal.
    s.setOrientation(DockOrientation::vertical);
    s.setColor({0.5, 0.5, 0.5, 1});
    s.setCustomName("Source");
    s.setShowDockName(true);
    s.setShowDragIcon(true);
    s.setDragHandleSide(DockDragHandleSide::trailing);
    s.setIconSize(64);
    // Changes the preset and the icon spacing together, so the comparison covers both.
    s.applyItemSpacingPreset(DockItemSpacingPreset::more);
    s.setMagnification({true, 2.0, 120, true});
    s.setLayoutRefreshToken(9);
    s.setBackgroundColor({0, 0, 1, 1});
    s.setBackgroundOpacity(0.5);
    s.setBlurEnabled(false);
    s.setBlurMaterial(7);
    s.setLiquidGlassEnabled(true);
    s.setLiquidGlassStyle(DockLiquidGlassStyle::frosted);
    s.setBorderEnabled(false);
    s.setBorderWidth(3);
    s.setBorderColor({1, 0, 0, 1});
    s.setSnowEffectEnabled(true);
    s.setFireworksEffectEnabled(true);
    s.setAuroraEffectEnabled(true);
    s.setMode(DockMode::fixed);
    s.setPinnedEdge(DockEdge::right);
    s.setEdgeAlignment(DockEdgeAlignment::trailing);
    s.setIsCollapsed(true);
    s.setCollapseMode(CollapseMode::topToBottom);
    s.setLayoutMode(DockLayoutMode::notch);
    s.setCollapseIconType(CollapseIconType::text);
    s.setCollapseIconSymbol("bolt");
    s.setCollapseIconText("X");
    s.setCollapseIconTextSize(CollapseIconTextSize::big);
    s.setCollapseIconColor({0, 1, 0, 1});
    s.setAutohideEnabled(true);
    s.setAutohideDelay(3);
    s.setAutohideRevealDelay(0.5);
    s.setHideOnFullscreen(false);
    s.setActAsDesktopWidget(true);
    s.setHoverToExpand(true);
    s.setHoverExpandDelay(0.3);
    s.setHoverCollapseDelay(0.4);
    s._attachedToScreen = true;
    s.setShowOnAllScreens(true);
    s.positionOnScreen = Point{10, 20};
    s.positionPercentage = Point{0.1, 0.2};
    s.setSpaceFromEdges(true);
    s.setFixedEdgePadding({1, 2, 3, 4});
    s.setFullWidthEnabled(true);
    // Overlap hiding is not switched on in this function, because it would turn space reservation
    // off in a replica, and a test expects this true to carry over.
    s.setRespectDockSpace(true);
    s.setIsPositionLocked(true);
    s.setHotkeyEnabled(true);
    s.setHotkeyAutoHideDelay(2);
    s.setNameExpansionDirection(ExpansionDirection::left);
    s.setMeasuredNameSize({50, 12});
    s.setContentOffset({3, 4});
}

class RecordingWindow final : public DockStateWindow {
  public:
    void configureOverlapController() override { ++configureCount; }
    bool isOverlapSuppressed() const override { return suppressed; }
    std::optional<platform::ScreenInfo> screen() const override { return currentScreen; }
    Rect frame() const override { return windowFrame; }

    int configureCount = 0;
    bool suppressed = false;
    // Empty at first, which makes a dock state look for the screen that best matches the frame.
    std::optional<platform::ScreenInfo> currentScreen;
    Rect windowFrame{0, 0, 100, 50};
};

// Both kinds of call go into one list, so a test can check their order as well as their number.
class RecordingReservation final : public DockSpaceReservationRefreshing {
  public:
    void cancelPendingRefresh() override { calls.push_back("cancel"); }
    void refresh(std::optional<double> after) override {
        // std::to_string writes six decimals, so 0.2 is recorded as "refresh 0.200000"; no delay
        // is recorded as "refresh now".
        calls.push_back("refresh " + (after ? std::to_string(*after) : std::string("now")));
    }
    std::vector<std::string> calls;
};

inline platform::ScreenInfo screenNamed(const std::string& runtimeId, const std::string& name) {
    platform::ScreenInfo s;
    s.runtimeId = runtimeId;
    s.name = name;
    s.displayName = name + " Display";
    // The same for each screen made here, so screens can be told apart by runtime id and name but
    // not by position.
    s.frame = Rect{0, 0, 1920, 1080};
    s.visibleFrame = s.frame;
    return s;
}

// Connected screens and a resolver that answers from a script and records every question.
class FakeScreenResolver final : public ScreenResolving {
  public:
    struct Call {
        std::string fingerprint;
        LegacyScreenHints hints;
        ScreenResolutionContext context;
        std::size_t snapshotCount;
    };

    std::vector<platform::ScreenInfo> screens;
    std::map<std::string, std::vector<std::string>>
        aliasesByRuntimeId;                                       // fingerprints each screen answers to
    std::map<std::string, std::vector<std::string>> equivalents;  // beyond the fingerprint itself
    // A runtime id absent from this map or the next means that the screen has no such value.
    std::map<std::string, std::string> edidByRuntimeId;
    std::map<std::string, std::string> instanceKeyByRuntimeId;
    // Resolution by fingerprint; anything else is missing.
    std::map<std::string, ScreenResolutionResult> answers;
    // Mutable because the interface's resolveScreen is const but still has to record the question.
    mutable std::vector<Call> calls;

    std::vector<platform::ScreenInfo> connectedScreens() const override { return screens; }
    std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>& list) const override {
        std::vector<DisplayIdentitySnapshot> result;
        for (const auto& s : list) result.push_back(snapshotOf(s));
        return result;
    }
    ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                         const std::vector<DisplayIdentitySnapshot>& snapshots,
                                         const LegacyScreenHints& hints,
                                         ScreenResolutionContext context) const override {
        // Recorded before the lookup, so questions without a scripted answer show up too.
        calls.push_back({fingerprint, hints, context, snapshots.size()});
        // Only the fingerprint selects the answer. Hints and context have no effect on it, so a
        // test has to check them in the recorded calls.
        if (auto it = answers.find(fingerprint); it != answers.end()) return it->second;
        return ScreenMissing{ScreenResolutionReason::edidMissingNoFallback};
    }
    std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const override {
        std::string t = fingerprint;
        // For a blank string the search gives npos and everything is erased. The next line then
        // computes npos + 1, which wraps to 0, and erasing from 0 in an empty string does nothing.
        t.erase(0, t.find_first_not_of(" \t\n"));
        t.erase(t.find_last_not_of(" \t\n") + 1);
        if (t.empty()) return {};
        // The trimmed fingerprint comes first, then the scripted equivalents exactly as written,
        // with any spaces they have.
        std::vector<std::string> result{t};
        if (auto it = equivalents.find(t); it != equivalents.end())
            result.insert(result.end(), it->second.begin(), it->second.end());
        return result;
    }
    std::vector<platform::ScreenInfo> screensMatchingFingerprint(
        const std::string& fingerprint) const override {
        std::vector<platform::ScreenInfo> result;
        for (const auto& s : screens) {
            auto it = aliasesByRuntimeId.find(s.runtimeId);
            if (it == aliasesByRuntimeId.end()) continue;
            for (const auto& alias : it->second)
                if (alias == fingerprint) {
                    result.push_back(s);
                    // A screen that lists the same alias twice is still returned once.
                    break;
                }
        }
        return result;
    }
    std::optional<platform::ScreenInfo> screenBestMatching(const Rect&) const override {
        // The rectangle is ignored: the first connected screen always wins, and without screens
        // there is no match.
        if (screens.empty()) return std::nullopt;
        return screens.front();
    }
    // Built from the name, so it stays the same when a test clears the runtime id, whereas the
    // EDID and instance key lookups then find nothing.
    std::string enhancedStableID(const platform::ScreenInfo& s) const override { return "stable-" + s.name; }
    std::string uniqueName(const platform::ScreenInfo& s) const override { return s.displayName; }
    std::optional<std::string> edidFingerprint(const platform::ScreenInfo& s) const override {
        auto it = edidByRuntimeId.find(s.runtimeId);
        if (it == edidByRuntimeId.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> instanceKey(const platform::ScreenInfo& s) const override {
        auto it = instanceKeyByRuntimeId.find(s.runtimeId);
        if (it == instanceKeyByRuntimeId.end()) return std::nullopt;
        return it->second;
    }
};

// By default the result asks to be committed and gives an EDID reason, even when scripted for a
// heur: fingerprint. A result with another reason therefore did not come from such an answer.
inline ScreenResolutionResult resolvedTo(
    const platform::ScreenInfo& screen, bool commit = true,
    ScreenResolutionReason reason = ScreenResolutionReason::edidExactMatch) {
    return ScreenResolved{screen, snapshotOf(screen), ScreenIdentityConfidence::authoritativeEDID, reason,
                          commit};
}

}  // namespace wharfside::testing
