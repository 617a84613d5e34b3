/*
 * Builds a plain-text report about one dock window, its settings and the application around it.
 * summary() drives the work: it collects finished lines in a vector, in the order they are to
 * appear, and joins them with newlines at the end. The helpers at the top turn numbers, colors,
 * enums and screen resolution results into words, and the section methods combine those words into
 * the value that follows a label. Optional sources are tested before use; where one is absent, a
 * fallback text takes its place or the lines that depend on it are left out.
 */
#include "dock/settings/DockTroubleshootingSummary.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

#include "displays/IdentityText.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/NotchLayout.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/NotificationSettings.h"

namespace wharfside {

namespace {

std::string yesNo(bool value) {
    return value ? "Yes" : "No";
}

// Folds the "no value" result into an empty string, so a caller can test empty() instead of
// handling an optional.
std::string summaryTrimmed(const std::string& text) {
    return trimmedIdentityText(std::string_view(text)).value_or("");
}

// Unlike summaryTrimmed, this keeps the missing case apart, so callers can supply their own
// fallback or leave a whole line out.
std::optional<std::string> summaryNonEmptyTrimmed(const std::optional<std::string>& text) {
    return trimmedIdentityText(text);
}

// Numbers that are not finite are written as 0: the report never stops on them.
std::string rounded(double value) {
    // Halves go away from zero: 47.5 gives "48" and -0.5 gives "-1". The finite test has to come
    // before the cast, because converting NaN or infinity to an integer is undefined behavior.
    return std::isfinite(value) ? std::to_string(static_cast<long long>(std::round(value))) : "0";
}

// Cuts the fraction off toward zero instead of rounding, so 12.9 gives "12" and -12.9 gives "-12".
std::string summaryTruncated(double value) {
    return std::isfinite(value) ? std::to_string(static_cast<long long>(value)) : "0";
}

std::string hexOf(const Color& color) {
    // One channel that is not finite makes the whole color "Unknown", so hexString() runs only on
    // four finite channels.
    for (double c : {color.red, color.green, color.blue, color.alpha})
        if (!std::isfinite(c)) return "Unknown";
    return color.hexString();
}

// The mapping can't be reversed: 5 and 6 both read "Medium", for example, so the report doesn't
// reveal which number is stored. A number without a case of its own reads "Custom".
std::string materialName(int material) {
    switch (material) {
        case 3:
            return "Ultra Light";
        case 4:
            return "Light";
        case 5:
            return "Medium";
        case 6:
            return "Medium";
        case 7:
            return "Dark";
        case 11:
            return "Ultra Light";
        case 13:
            return "Ultra Dark";
        case 18:
            return "Light";
        default:
            return "Custom";
    }
}

// Accepts the unset case, so positionSummary can hand over pinnedEdge() without testing it first.
std::string edgeName(std::optional<DockEdge> edge) {
    return edge ? displayName(*edge) : "Unspecified";
}

std::string confidenceName(ScreenIdentityConfidence c) {
    using C = ScreenIdentityConfidence;
    switch (c) {
        case C::authoritativeEDID:
            return "authoritativeEDID";
        case C::userConfirmed:
            return "userConfirmed";
        case C::uniqueHeuristic:
            return "uniqueHeuristic";
        case C::topologyRecovered:
            return "topologyRecovered";
        case C::legacyRecovered:
            return "legacyRecovered";
        case C::lowConfidenceHeuristic:
            return "lowConfidenceHeuristic";
        case C::ambiguous:
            return "ambiguous";
        case C::unsettled:
            return "unsettled";
    }
    // The switch has no default, which lets a compiler warn when an enumerator is added without a
    // case. This return covers a value outside the listed ones.
    return "unsettled";
}

std::string optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "nil";
}

std::string anchorText(const std::optional<DisplayTopologyAnchor>& anchor) {
    // Names the same five fields in the same order as the text below, so entries with and without
    // an anchor can be compared field by field.
    if (!anchor) return "path nil, location nil, port nil, index nil, confidence none";
    return "path " + anchor->stableServicePathHash.value_or("nil") + ", location " +
           anchor->serviceLocation.value_or("nil") + ", port " + optionalNumber(anchor->portID) + ", index " +
           optionalNumber(anchor->displayIndex) + ", confidence " + std::string(toRaw(anchor->confidence));
}

std::string fingerprintLayer(const std::optional<std::string>& fingerprint) {
    if (!fingerprint) return "unknown";
    // rfind with position 0 is a starts-with test: it can match only at the beginning. For a
    // heuristic fingerprint the part before the first colon is kept, so "heuristic-a:123" gives
    // "heuristic-a"; without a colon find returns npos and substr keeps the whole string.
    if (fingerprint->rfind("edid-v1:", 0) == 0) return "edid-v1";
    if (fingerprint->rfind("heuristic-", 0) == 0) return fingerprint->substr(0, fingerprint->find(':'));
    return "unknown";
}

std::string resolverText(const ScreenResolutionResult& result) {
    if (const auto* r = std::get_if<ScreenResolved>(&result))
        return "resolved " + confidenceName(r->confidence) + ", reason " + std::string(toRaw(r->reason)) +
               ", commit " + yesNo(r->shouldCommitMetadata);
    if (const auto* a = std::get_if<ScreenAmbiguous>(&result))
        return "ambiguous, reason " + std::string(toRaw(a->reason));
    if (const auto* m = std::get_if<ScreenMissing>(&result))
        return "missing, reason " + std::string(toRaw(m->reason));
    // Reached only when the three tests above fail, so the variant must hold ScreenUnsettled here.
    // If another alternative is added to the variant, it needs its own test above, since std::get
    // throws std::bad_variant_access on a mismatch.
    return "unsettled, reason " + std::string(toRaw(std::get<ScreenUnsettled>(result).reason));
}

}  // namespace

std::string DockTroubleshootingSummary::dockDisplayName(const DockState& state) {
    const std::string name = summaryTrimmed(state.customName());
    // The test runs on the trimmed name, so a name that trimming leaves empty is reported as
    // unnamed too.
    return name.empty() ? "Unnamed Dock" : name;
}

std::string DockTroubleshootingSummary::appModeSummary(const std::string& mode) {
    if (mode == "menuBarOnly") return "Status Icon Only";
    if (mode == "dockAppOnly") return "No Status Icon";
    if (mode == "withDockIcon") return "Status Icon + Taskbar";
    // A mode not listed above is passed through as stored, so the report still shows what was set.
    return mode;
}

std::string DockTroubleshootingSummary::widgetSummary(const std::vector<AnyDockWidget>& widgets) {
    if (widgets.empty()) return "None";
    // A vector of pairs rather than a map keeps the names in order of first appearance. Widgets
    // named Clock, Weather, Clock give "Clock x2, Weather"; a name that occurs once gets no
    // suffix. Widgets are grouped by display name alone, so different widgets with equal names are
    // counted together.
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& widget : widgets) {
        const std::string& name = widget.metadata().displayName;
        auto found =
            std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (found == counts.end())
            counts.emplace_back(name, 1);
        else
            ++found->second;
    }
    std::string text;
    for (const auto& [name, count] : counts) {
        if (!text.empty()) text += ", ";
        text += count >= 2 ? name + " x" + std::to_string(count) : name;
    }
    return text;
}

std::string DockTroubleshootingSummary::positionSummary(const CustomWindow& window, const DockState& state) {
    std::string text;
    if (state.mode() == DockMode::fixed) {
        const auto edge = state.pinnedEdge();
        // Leading and trailing follow the direction of the edge: leading reads "Top" on a left or
        // right edge and "Left" on the others. An edge that isn't set is treated like a horizontal
        // one, and an alignment that is neither leading nor trailing stays "Center".
        const bool sideEdge = edge && (*edge == DockEdge::left || *edge == DockEdge::right);
        std::string alignment = "Center";
        if (state.edgeAlignment() == DockEdgeAlignment::leading) alignment = sideEdge ? "Top" : "Left";
        if (state.edgeAlignment() == DockEdgeAlignment::trailing) alignment = sideEdge ? "Bottom" : "Right";
        text = edgeName(edge) + " edge, " + alignment + " aligned, full width " +
               yesNo(state.fullWidthEnabled()) + ", space from edges " + yesNo(state.spaceFromEdges());
    } else {
        // A floating dock is described by the window's frame at the time of the call, not by
        // values from the state. The numbers are rounded to whole ones by the format.
        const Rect f = window.frame();
        text = fmt::format(
            "Floating at x {:.0f}, y {:.0f} ({:.0f} x {:.0f}), drag handle {}, position locked {}", f.minX(),
            f.minY(), f.width(), f.height(), yesNo(state.showDragIcon()), yesNo(state.isPositionLocked()));
    }
    // The notch layout is tested apart from the mode, so this can follow either text above. The
    // newline and dash inside the string give it a report line of its own, although summary() adds
    // the whole result as one entry.
    if (state.layoutMode() == DockLayoutMode::notch) {
        const char* idle = "show";
        switch (notchIdleMode(state)) {
            case NotchIdleMode::show:
                idle = "show";
                break;
            case NotchIdleMode::pill:
                idle = "pill";
                break;
            case NotchIdleMode::hidden:
                idle = "hidden";
                break;
        }
        text += std::string("\n- Layout: Notch (idle: ") + idle + ")";
    }
    return text;
}

std::string DockTroubleshootingSummary::backgroundSummary(const DockState& state) {
    // The stored opacity is a fraction and is written as a percentage: 0.85 gives "85%".
    const std::string opacity = rounded(state.backgroundOpacity() * 100) + "%";
    // The order of the tests sets the precedence: active liquid glass hides the blur settings from
    // the report, and blur turns the background color into a mere fallback. The glass text carries
    // no opacity.
    if (state.isLiquidGlassActive())
        return std::string("Liquid Glass (") +
               (state.liquidGlassStyle() == DockLiquidGlassStyle::frosted ? "Frosted" : "Clear") + ")";
    if (state.blurEnabled())
        return "Blur (" + materialName(state.blurMaterial()) + "), opacity " + opacity + ", fallback color " +
               hexOf(state.backgroundColor());
    return "Solid " + hexOf(state.backgroundColor()) + ", opacity " + opacity;
}

std::string DockTroubleshootingSummary::borderSummary(const DockState& state) {
    if (!state.borderEnabled()) return "Off";
    return fmt::format("On, {:.1f} px, {}", state.borderWidth(), hexOf(state.borderColor()));
}

std::string DockTroubleshootingSummary::collapseSummary(const DockState& state) {
    std::string button;
    // The symbol or the text is written only for the icon type it belongs to, so a value kept for
    // another type doesn't show up in the report.
    switch (state.collapseIconType()) {
        case CollapseIconType::none:
            button = "No icon";
            break;
        case CollapseIconType::arrow:
            button = "Arrow";
            break;
        case CollapseIconType::symbol:
            button = "Symbol (" + state.collapseIconSymbol() + ")";
            break;
        case CollapseIconType::text:
            button = "Text (" + state.collapseIconText() + ")";
            break;
    }
    return displayName(state.collapseMode()) + ", collapsed " + yesNo(state.isCollapsed()) +
           ", hover to expand " + yesNo(state.hoverToExpand()) + ", button " + button;
}

std::string DockTroubleshootingSummary::magnificationSummary(const DockState& state) {
    const auto& m = state.magnification();
    if (!m.enabled) return "Off";
    // The reported scale is kept within 1.0 to 4.0, so a stored 6.0 reads 4.0. NaN compares false
    // with both bounds and would come through the clamp unchanged, so values that are not finite
    // are replaced by 1.5 first.
    const double scale = std::isfinite(m.maxScale) ? std::clamp(m.maxScale, 1.0, 4.0) : 1.5;
    double radius = m.falloffRadius;
    // The same treatment for the radius, with 96 as the fallback. The range of 1 to 400 also keeps
    // the later cast to int within bounds; a radius of 250.6 is written as 251.
    if (!std::isfinite(radius))
        radius = 96;
    else
        radius = std::min(std::max(radius, 1.0), 400.0);
    std::string text =
        fmt::format("On, {:.1f}\u00d7, radius {}", scale, static_cast<int>(std::round(radius)));
    // The suffix depends on the flag alone; the values are not compared with any defaults.
    if (!m.userConfigured) text += " (default)";
    return text;
}

// Truncates, while positionSummary rounds: a floating dock at x 99.6 reads 99 in this text and 100
// in the position line.
std::string DockTroubleshootingSummary::frameSummary(const Rect& frame) {
    return "x " + summaryTruncated(frame.minX()) + ", y " + summaryTruncated(frame.minY()) + " (" +
           summaryTruncated(frame.width()) + " x " + summaryTruncated(frame.height()) + ")";
}

std::string DockTroubleshootingSummary::hotkeySummary(const DockState& state) const {
    if (!state.hotkeyEnabled()) return "Off";
    // An absent callback and a callback that finds no shortcut lead to the same text, so the
    // report doesn't tell them apart.
    const auto shortcut = sources_.hotkeyShortcut ? sources_.hotkeyShortcut(state) : std::nullopt;
    const std::string text = shortcut.value_or("Enabled, no shortcut assigned");
    // Zero and negative delays read as "auto-hide off", and so does NaN, for which the comparison
    // is false.
    if (state.hotkeyAutoHideDelay() > 0)
        return fmt::format("{} (auto-hide after {:.0f} s)", text, state.hotkeyAutoHideDelay());
    return text + " (auto-hide off)";
}

// The tests are independent of each other, and all reasons that hold are listed in this fixed
// order, for example "Hidden by user, Fullscreen". "None" only says that no test here matched;
// whether the dock is effectively visible is a separate line in summary().
std::string DockTroubleshootingSummary::hiddenReasons(const CustomWindow& window,
                                                      const DockState& state) const {
    std::vector<std::string> reasons;
    if (auto* delegate = window.context().delegate; delegate && delegate->isDeferringInitialDockVisibility())
        reasons.push_back("Startup visibility deferral");
    if (!window.isDockVisible) reasons.push_back("Hidden by user");
    if (state.isAutoHidden()) reasons.push_back("Auto-hide");
    if (state.isHiddenForFullscreen()) reasons.push_back("Fullscreen");
    // Screen assignments take precedence. Once the dock has at least one, only their connected
    // screens count, and isAssignedScreenMissing() is consulted just for a dock without
    // assignments.
    const bool assigned = !state.screenAssignments().empty();
    if ((assigned && state.assignedConnectedScreens().empty()) ||
        (!assigned && state.isAssignedScreenMissing()))
        reasons.push_back("No assigned screen connected");
    if (window.isOverlapSuppressed()) reasons.push_back("Window overlap");
    if (reasons.empty()) return "None";
    std::string text;
    for (const auto& r : reasons) text += (text.empty() ? "" : ", ") + r;
    return text;
}

// Says "On" even with both permissions missing, because appPreviewsSummary deals with the
// switched-off feature before it calls this. An absent callback counts as a missing permission.
// With neither permission the text is "On (missing window pictures + window list)".
std::string DockTroubleshootingSummary::previewPermissionSummary() const {
    const bool recording = sources_.screenRecordingAllowed && sources_.screenRecordingAllowed();
    const bool accessibility = sources_.accessibilityTrusted && sources_.accessibilityTrusted();
    if (recording && accessibility) return "On";
    std::string missing;
    if (!recording) missing = "window pictures";
    if (!accessibility) missing += (missing.empty() ? "" : " + ") + std::string("window list");
    return "On (missing " + missing + ")";
}

std::string DockTroubleshootingSummary::appPreviewsSummary(const AppSettings& s) const {
    if (!s.enableDockHoverWindowPreviews()) return "Off";
    std::string compact = "auto-compact disabled";
    // Forced compact mode outranks the threshold, which is then not mentioned. A threshold of 0
    // means that there is no automatic switch to compact mode.
    if (s.disableImagePreview())
        compact = "forced compact mode";
    else if (s.dockPreviewCompactThreshold() != 0)
        compact = "auto-compact at " + std::to_string(s.dockPreviewCompactThreshold());
    return previewPermissionSummary() + ", size " + rounded(s.previewWidth()) + " x " +
           rounded(s.previewHeight()) + ", current space only " + yesNo(s.previewShowCurrentSpaceOnly()) +
           ", minimized " + yesNo(s.previewIncludeMinimizedWindows()) + ", hidden " +
           yesNo(s.previewIncludeHiddenWindows()) + ", " + compact;
}

std::string DockTroubleshootingSummary::notificationBadgesSummary(const NotificationSettings& s) {
    // The opt-in is tested first, so a user who has not opted in sees that reason even if the
    // global switch is off as well.
    if (!s.userHasOptedIn()) return "Off (not opted in)";
    if (!s.globalBadgesEnabled()) return "Off";
    return "On, full number " + yesNo(s.showFullNumber()) + ", custom per-app rules " +
           std::to_string(s.perAppSettings().size());
}

std::string DockTroubleshootingSummary::currentScreenName(const CustomWindow& window,
                                                          const DockState& state) const {
    // The window's own screen comes first, then the best match for its frame. For the screen
    // found, the friendly name from an identity snapshot is preferred over displayName. The stored
    // preferred name is used only when no screen was found at all, so it can't mask the actual
    // one.
    auto screen = window.screen();
    if (!screen) screen = window.context().screens().bestMatching(window.frame());
    if (screen && sources_.screens) {
        const auto snapshots = sources_.screens->makeDisplayIdentitySnapshots({*screen});
        if (!snapshots.empty()) return snapshots.front().friendlyName;
    }
    if (screen) return screen->displayName;
    return summaryNonEmptyTrimmed(state.preferredScreenName).value_or("Unknown");
}

std::optional<std::string> DockTroubleshootingSummary::preferredFingerprintDescription(
    const DockState& state) const {
    const auto stored = summaryNonEmptyTrimmed(state.preferredScreenFingerprint);
    // Compares the stored fingerprint with the live one of the screen the dock resolves to now.
    // With A stored and B live the result is "B (resolved from A)"; if they are equal, or nothing
    // is stored, a single value is enough. Without a resolved screen, a display service or a live
    // fingerprint, the stored value is returned, which may itself be none.
    const auto result = state.resolveScreen(std::nullopt, ScreenResolutionContext::general);
    if (const auto* r = std::get_if<ScreenResolved>(&result); r && r->screen && sources_.screens) {
        if (const auto live = sources_.screens->edidFingerprint(*r->screen)) {
            if (!stored || *stored == *live) return stored ? *stored : *live;
            return *live + " (resolved from " + *stored + ")";
        }
    }
    return stored;
}

std::vector<std::string> DockTroubleshootingSummary::screenResolverLines(const CustomWindow& window) const {
    std::vector<std::string> lines;
    // Every early return before the heading gives an empty vector, so the caller can append the
    // result without testing it and no bare heading appears.
    if (!sources_.screens || !sources_.registry) return lines;
    const DockState& state = window.dockState();
    const DockScreenAssignments assignments(window.context(), *sources_.screens, *sources_.registry);
    const auto rows = assignments.diagnostics(state);
    if (rows.empty()) return lines;
    lines.push_back("");
    lines.push_back("Screen Resolver");
    for (const auto& row : rows) {
        // Names only the first anchor that is set: a row with both a topology anchor and an
        // instance key reads "assignment topology". The last choice means that the assignment has
        // neither.
        const std::string source = row.assignment.topologyAnchor         ? "assignment topology"
                                   : row.assignment.preferredInstanceKey ? "assignment instance"
                                                                         : "dock-level legacy";
        lines.push_back("- " + row.label + ": " + std::string(toRaw(row.status)) + ", reason " +
                        (row.reason ? std::string(toRaw(*row.reason)) : "none") + ", anchor " + source +
                        (row.detail ? ", " + *row.detail : ""));
    }
    // Covers all connected screens, not just those assigned to this dock, because the duplicate
    // count below compares them with each other.
    const auto snapshots =
        sources_.screens->makeDisplayIdentitySnapshots(sources_.screens->connectedScreens());
    if (snapshots.empty()) {
        lines.push_back("- Connected Screen Snapshots: none");
        return lines;
    }
    lines.push_back("- Connected Screen Snapshots:");
    for (const auto& s : snapshots) {
        // Counts the snapshots that share this one's base fingerprint or at least one alias. The
        // loop also visits the snapshot itself, which matches its own base, so the count starts at
        // 1 for a screen with no look-alike; two screens with the same base fingerprint read 2
        // each.
        std::size_t candidates = 0;
        for (const auto& other : snapshots) {
            bool shares = other.baseFingerprint == s.baseFingerprint;
            for (const auto& alias : other.fingerprintAliases)
                shares = shares || s.fingerprintAliases.count(alias);
            if (shares) ++candidates;
        }
        // Passes this snapshot's screen and the reconfiguration context, whereas
        // preferredFingerprintDescription passes no screen and the general context. The two parts
        // of the report can therefore give different outcomes.
        const auto result = state.resolveScreen(s.screen, ScreenResolutionContext::displayReconfiguration);
        lines.push_back(
            "  - " + s.friendlyName + ": runtime " + s.runtimeID.value_or("nil") + ", stable " + s.stableID +
            ", enhanced " + s.enhancedStableID + ", fingerprint " + s.fingerprint.value_or("none") +
            ", layer " + fingerprintLayer(s.fingerprint) + ", base " + s.baseFingerprint.value_or("nil") +
            ", instance " + s.instanceKey.value_or("none") + ", " + anchorText(s.topologyAnchor) +
            ", built-in " + yesNo(s.isBuiltIn) + ", virtual/mirrored " + yesNo(s.isVirtualOrMirrored) +
            ", duplicate candidates " + std::to_string(candidates) + ", resolver " + resolverText(result));
    }
    return lines;
}

std::string DockTroubleshootingSummary::summary(CustomWindow& window) const {
    const DockState& state = window.dockState();
    std::vector<std::string> lines;
    // The clock is used without a null test, so it must stay set; its default is the system clock.
    // Without a formatDate callback the time is written in ISO 8601 form.
    const Date now = sources_.clock->now();
    lines.push_back("Wharfside Settings Summary");
    lines.push_back("Generated: " + (sources_.formatDate ? sources_.formatDate(now) : now.iso8601()));
    lines.push_back("App Version: " + sources_.shortVersion.value_or("Unknown") + " (build " +
                    sources_.build.value_or("Unknown") + ")");
    lines.push_back("System: " + sources_.operatingSystem);
    lines.push_back("");
    lines.push_back("Window Manager");
    // The callback is tested before the call because calling an empty std::function throws
    // std::bad_function_call; an absent one reads "No".
    lines.push_back("- Window list (_NET_CLIENT_LIST): " +
                    yesNo(sources_.accessibilityTrusted && sources_.accessibilityTrusted()));
    lines.push_back("- Window pictures: " +
                    yesNo(sources_.screenRecordingAllowed && sources_.screenRecordingAllowed()));
    lines.push_back("");
    lines.push_back("Selected Dock");
    lines.push_back("- Name: " + dockDisplayName(state));
    lines.push_back("- Dock ID: " + state.id().toString());
    // This line, the manual switch and the window's own isVisible() are separate facts that can
    // disagree, so each is reported by itself, with the reasons after them.
    lines.push_back("- Visible to User: " + yesNo(window.isEffectivelyVisible()));
    lines.push_back(std::string("- Manual Visibility: ") +
                    (window.isDockVisible ? "Shown" : "Hidden by user"));
    // The alpha is the product of two factors: a requested 0.8 with an overlap opacity of 0.5
    // reads 0.40.
    lines.push_back("- Window On Screen: " + yesNo(window.isVisible()) + ", alpha " +
                    fmt::format("{:.2f}", window.requestedDockAlpha() * window.overlapOpacity));
    lines.push_back("- Hidden Reason: " + hiddenReasons(window, state));
    lines.push_back("- Current Screen: " + currentScreenName(window, state));
    // Kept when the dock has no assignments and also when the display service or the registry is
    // absent, since DockScreenAssignments can't be built without both.
    std::string allowed = "Any screen";
    if (sources_.screens && sources_.registry && !state.screenAssignments().empty())
        allowed =
            DockScreenAssignments(window.context(), *sources_.screens, *sources_.registry).summary(state);
    lines.push_back("- Allowed Screens: " + allowed);
    // Without a delegate, or without a model for this dock ID, the counts stay 0 and the widget
    // line reads "None".
    std::size_t items = 0, widgetCount = 0;
    std::vector<AnyDockWidget> widgets;
    if (auto* delegate = window.context().delegate)
        if (auto* model = delegate->itemsModel(state.id())) {
            items = model->items().size();
            widgets = model->widgets();
            widgetCount = widgets.size();
        }
    lines.push_back("- Contents: " + std::to_string(items) + " item" + (items == 1 ? "" : "s") + ", " +
                    std::to_string(widgetCount) + " widget" + (widgetCount == 1 ? "" : "s"));
    lines.push_back("- Widgets: " + widgetSummary(widgets));
    // The label is wrapped in std::string because the choice yields a plain C string, and + can't
    // join two of those.
    lines.push_back(std::string("- Orientation: ") +
                    (state.orientation() == DockOrientation::horizontal ? "Horizontal" : "Vertical"));
    lines.push_back(std::string("- Mode: ") + (state.mode() == DockMode::floating ? "Floating" : "Fixed"));
    lines.push_back("- Position: " + positionSummary(window, state));
    lines.push_back("- Icon Size: " + rounded(state.iconSize()) + " px");
    lines.push_back("- Accent Color: " + hexOf(state.color()));
    lines.push_back("- Background: " + backgroundSummary(state));
    lines.push_back("- Border: " + borderSummary(state));
    lines.push_back("- Collapse: " + collapseSummary(state));
    lines.push_back("- Auto-hide: " + (state.autohideEnabled()
                                           ? fmt::format("On ({:.1f} s delay)", state.autohideDelay())
                                           : std::string("Off")));
    lines.push_back("- Hide on Fullscreen: " + yesNo(state.hideOnFullscreen()));
    lines.push_back("- Hide on Window Hover: " + yesNo(state.hideOnWindowHover()));
    lines.push_back("- Desktop Widget Mode: " + yesNo(state.actAsDesktopWidget()));
    lines.push_back("- Hotkey: " + hotkeySummary(state));
    lines.push_back("- Snow Effect: " + yesNo(state.snowEffectEnabled()));
    lines.push_back("- Fireworks Effect: " + yesNo(state.fireworksEffectEnabled()));
    lines.push_back("- Aurora Effect: " + yesNo(state.auroraEffectEnabled()));
    lines.push_back("- Magnification: " + magnificationSummary(state));
    lines.push_back("- Resting Frame: " + frameSummary(window.frame()));
    // The cast gives null both when there is no controller and when it is of another type; either
    // case reads "none".
    const auto* canvas = dynamic_cast<const DockCanvasController*>(window.canvasController());
    lines.push_back("- Canvas Frame: " + (canvas ? canvas->alignmentDescription() : std::string("none")));
    lines.push_back("");
    lines.push_back("App Settings");
    {
        // The shared instance is asked for only when no settings were supplied; the badge settings
        // below follow the same rule.
        const AppSettings* s = sources_.appSettings ? sources_.appSettings : &AppSettings::shared();
        lines.push_back("- Launch at Startup: " + yesNo(s->launchAtLogin()));
        lines.push_back("- App Mode: " + appModeSummary(s->appMode()));
        lines.push_back("- Notch Docks on the Bottom Edge: " + yesNo(s->disableNativeMacOSDock()));
        lines.push_back("- Show Management Window on Launch: " + yesNo(s->showManagementWindowOnLaunch()));
        lines.push_back(
            std::string("- Left Click Behavior: ") +
            (s->leftClickBehavior() == LeftClickBehavior::toggleMinimize ? "Toggle Minimize" : "Normal"));
        lines.push_back("- Magnetic Snapping Disabled: " + yesNo(s->disableMagneticSnapping()));
        lines.push_back("- Reserve Dock Space: " + yesNo(s->respectDockSpace()));
        lines.push_back("- Reserve Dock Space Active on Drag: " + yesNo(s->respectDockSpaceActiveOnDrag()));
        lines.push_back("- App Previews: " + appPreviewsSummary(*s));
    }
    const NotificationSettings& badges =
        sources_.notificationSettings ? *sources_.notificationSettings : NotificationSettings::shared();
    lines.push_back("- Notification Badges: " + notificationBadgesSummary(badges));
    // The returned vector lives until the loop ends, so its strings can be moved out instead of
    // copied.
    for (auto& line : screenResolverLines(window)) lines.push_back(std::move(line));

    const auto id = summaryNonEmptyTrimmed(state.preferredScreenID);
    const auto fingerprint = preferredFingerprintDescription(state);
    // A preferred name alone doesn't open this section; it is added only when an ID or a
    // fingerprint is there too.
    if (id || fingerprint) {
        lines.push_back("");
        lines.push_back("Display IDs");
        if (id) lines.push_back("- Preferred Screen ID: " + *id);
        if (fingerprint) lines.push_back("- Preferred Screen Fingerprint: " + *fingerprint);
        if (const auto name = summaryNonEmptyTrimmed(state.preferredScreenName))
            lines.push_back("- Preferred Screen Name: " + *name);
    }

    std::string text;
    // The newline goes before each entry except the first, so the report doesn't gain one at its
    // end. Empty entries become the blank lines between sections.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace wharfside
