/*
 * Moves a dock's settings to and from the clipboard as an encoded property list. Copying finds the
 * dock's window, takes its settings from the state, encodes them and writes them; pasting decodes
 * and checks the whole payload before the settings service gets the first value. `read` is shared
 * by `canPaste` and `paste`, so both judge a payload by the same rules. A dock that is not found,
 * or a payload that cannot be encoded or decoded, gives a false or empty result.
 */
#include "dock/settings/DockSettingsClipboard.h"

#include <cmath>

#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log clipboardLog{"DockSettingsService"};

// Pasted delays get an upper bound here, which the service's own delay check does not have: 5000
// becomes 3600 and -2 becomes 0.
double clampDelay(double seconds) {
    return std::clamp(seconds, 0.0, DockSettingsClipboard::kMaximumDelay);
}

}  // namespace

std::optional<CopyableDockSettings> DockSettingsClipboard::sanitized(const CopyableDockSettings& in) {
    CopyableDockSettings s = in;
    auto finite = [](double v) { return std::isfinite(v); };
    // Must come before the clamps: `std::clamp` hands a NaN back unchanged, because every
    // comparison with it is false. Infinities are refused too, not pulled to a bound.
    if (!finite(s.iconSizeRatio) || !finite(s.autohideDelay)) return std::nullopt;
    if (s.autohideRevealDelay && !finite(*s.autohideRevealDelay)) return std::nullopt;
    if (s.magnification && (!finite(s.magnification->maxScale) || !finite(s.magnification->falloffRadius)))
        return std::nullopt;
    // The payload holds the icon size as a ratio to the reference size, so the absolute limits are
    // divided by that size before they are compared.
    const double unit = CopyableDockSettings::kReferenceIconSize;
    s.iconSizeRatio = std::clamp(s.iconSizeRatio, kMinimumIconSize / unit, kMaximumIconSize / unit);
    s.autohideDelay = clampDelay(s.autohideDelay);
    if (s.autohideRevealDelay) s.autohideRevealDelay = clampDelay(*s.autohideRevealDelay);
    if (s.magnification) {
        s.magnification->maxScale =
            DockMagnificationSettings::kMaxScaleRange.clamp(s.magnification->maxScale);
        s.magnification->falloffRadius =
            DockMagnificationSettings::kFalloffRadiusRange.clamp(s.magnification->falloffRadius);
    }
    return s;
}

bool DockSettingsClipboard::copy(const Uuid& dock) {
    const auto window = service_.dockWindow(dock);
    if (!window) {
        clipboardLog.info("Copy failed: dock not found");
        return false;
    }
    Bytes payload;
    try {
        payload = encode(CopyableDockSettings::from(window->dockState()));
    } catch (const PropertyListError&) {
        // Encoded before the clipboard is touched, so a failure keeps what the user had copied.
        clipboardLog.info("Copy failed: encoding error");
        return false;
    }
    if (!clipboard_.write({{kClipboardType, std::move(payload)}})) {
        clipboardLog.info("Copy failed: unable to write to the clipboard");
        return false;
    }
    clipboardLog.info("Settings copied from dock " + dock.toString());
    return true;
}

// None stands for three cases alike: no entry of this type, data that does not decode, and decoded
// settings that `sanitized` turns down.
std::optional<CopyableDockSettings> DockSettingsClipboard::read() const {
    const auto data = clipboard_.data(kClipboardType);
    if (!data) return std::nullopt;
    try {
        return sanitized(decodePropertyList(*data));
    } catch (const PropertyListError&) {
        return std::nullopt;
    }
}

// Decodes and checks the payload on each call, so a true answer means the content is usable and
// not merely that an entry of the type exists.
bool DockSettingsClipboard::canPaste() const {
    return read().has_value();
}

bool DockSettingsClipboard::paste(const Uuid& dock) {
    const auto window = service_.dockWindow(dock);
    if (!window) {
        clipboardLog.info("Paste failed: dock not found");
        return false;
    }
    const auto settings = read();
    if (!settings) {
        clipboardLog.info("Paste failed: no valid settings on clipboard");
        return false;
    }
    apply(*settings, window->dockState());
    service_.refreshNotchPlacement(dock);
    clipboardLog.info("Settings pasted to dock " + dock.toString());
    return true;
}

// Absent optional values are treated in two ways. Drag handle side, window hover, desktop widget
// and all screens fall back to a default, while magnification and the reveal delay leave the
// dock's present value alone.
void DockSettingsClipboard::apply(const CopyableDockSettings& s, DockState& state) {
    const Uuid dock = state.id();
    // The lambda at the end captures the service through this reference, not this clipboard
    // object, since it may run after the call has returned.
    DockSettingsService& service = service_;
    service.setIconSize(s.iconSizeRatio, dock);
    service.setShowDragIcon(s.showDragIcon, dock);
    service.setDragHandleSide(s.dragHandleSide.value_or(DockDragHandleSide::automatic), dock);
    // Magnification has no setter: it is written at once.
    if (s.magnification) state.setMagnification(*s.magnification);
    service.setHideOnWindowHover(s.hideOnWindowHover.value_or(false), dock);
    service.setAutohide(s.autohideEnabled, s.autohideDelay, dock);
    if (s.autohideRevealDelay) service.setAutohideRevealDelay(*s.autohideRevealDelay, dock);
    service.setHideOnFullscreen(s.hideOnFullscreen, dock);
    service.setActAsDesktopWidget(s.actAsDesktopWidget.value_or(false), dock);
    service.setHoverToExpand(s.hoverToExpand, dock);
    const bool allScreens = s.showOnAllScreens.value_or(false);
    service.updateDock(dock, [&service, allScreens, dock](CustomWindow& w) {
        service.applyShowOnAllScreens(allScreens, w, dock);
    });
}

std::optional<std::string> DockSettingsClipboard::troubleshootingSummary(const Uuid& dock) const {
    const auto window = service_.dockWindow(dock);
    if (!window) {
        clipboardLog.error("Troubleshooting summary lookup failed: dock not found");
        return std::nullopt;
    }
    // With no summary function installed the result is an empty string, which stays distinct from
    // the none of an unknown dock.
    return summary ? summary(*window) : std::string();
}

bool DockSettingsClipboard::copyTroubleshootingSummary(
    const Uuid& dock, const std::function<std::string(CustomWindow&)>& summary) {
    const auto window = service_.dockWindow(dock);
    if (!window) {
        clipboardLog.info("Troubleshooting copy failed: dock not found");
        return false;
    }
    std::vector<platform::ClipboardEntry> entries;
    try {
        entries.push_back({kClipboardType, encode(CopyableDockSettings::from(window->dockState()))});
    } catch (const PropertyListError&) {
        // The text goes on its own.
    }
    // The text entry is added whether or not the settings encoded, and both entries go out in a
    // single write.
    entries.push_back(
        {platform::Clipboard::kTextType, bytesFromString(summary ? summary(*window) : std::string())});
    if (!clipboard_.write(entries)) {
        clipboardLog.info("Troubleshooting copy failed: unable to write string payload");
        return false;
    }
    clipboardLog.info("Troubleshooting summary copied from dock " + dock.toString());
    return true;
}

}  // namespace wharfside
