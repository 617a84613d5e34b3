/*
 * Offers the settings of a dock window as a table of named fields, each pairing a range or type
 * check with a getter and a setter, and applies a patch of such fields to one window. Getters
 * mostly read the window's DockState, while most setters go through the DockSettingsService of the
 * window's own context, addressed by the dock's id. A patch passes two checks before its first
 * write: the field checks of the table, then a comparison with what the notch layout would make of
 * the requested values. The writes then run in a fixed order inside one automation batch, because
 * some settings restrict others. After the batch come the change notification and the request to
 * save.
 */
#include "assistant/WharfsideMCPDockSettings.h"

#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/layout/NotchLayout.h"
#include "dock/layout/NotchPlacementService.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"

namespace wharfside::assistant {

namespace {

using W = CustomWindow;

// The service comes from the window's own context, so each write reaches the service that belongs
// to the dock being patched.
DockSettingsService& service(W& window) {
    return window.context().settings();
}

// Reads a published property of the dock's model.
template <class V>
std::function<V(W&)> model(const V& (DockState::*getter)() const) {
    // Only const getters returning a reference fit this template. The resulting function returns V
    // by value, so a caller holds a copy that later writes to the model do not change.
    return [getter](W& w) { return (w.dockState().*getter)(); };
}

// Writes through the settings service setter of that name, addressed by the dock's id.
template <class V>
std::function<void(W&, V)> through(void (DockSettingsService::*setter)(V, const Uuid&)) {
    // Only setters of the form (value, id) fit. A setter with further arguments or another order
    // needs its own lambda, as "autohideEnabled" and "customName" have in the table below.
    return [setter](W& w, V value) { (service(w).*setter)(std::move(value), w.dockState().id()); };
}

// Replaces one side of the dock's current edge padding.
WharfsideMCPField<W> paddingField(double DockEdgePadding::*side) {
    // The service takes the four sides together, so a single side is written by reading the whole
    // padding, replacing one member and writing everything back. The member pointer chooses the
    // side for both the getter and the setter.
    return numberField<W>(
        0, 1000, [side](W& w) { return w.dockState().fixedEdgePadding().*side; },
        [side](W& w, double value) {
            // The padding is read again at each write, not when the table is built. In a patch
            // with paddingLeft 8 and paddingTop 12, left is written first; the write of top then
            // reads a padding that already has left 8 and keeps it. This relies on the service
            // changing the model at once inside the batch.
            DockEdgePadding padding = w.dockState().fixedEdgePadding();
            padding.*side = value;
            service(w).setFixedEdgePadding(padding, w.dockState().id());
        });
}

// Changes one part of the magnification, then marks it as configured by the user: two writes of the
// model's value, as the properties editor makes them.
void changeMagnification(W& w, const std::function<void(DockMagnificationSettings&)>& change) {
    // The change is made on a copy, because the model takes the magnification as a whole value.
    // The first write still carries the old userConfigured flag, the second differs from it only
    // in that flag, and the parts that the change did not touch keep their values.
    auto& state = w.dockState();
    auto magnification = state.magnification();
    change(magnification);
    state.setMagnification(magnification);
    magnification.userConfigured = true;
    state.setMagnification(magnification);
}

// Minimum and maximum bound what a patch may ask for. The write goes through changeMagnification,
// so setting a number also marks the magnification as configured by the user.
WharfsideMCPField<W> magnificationField(double minimum, double maximum,
                                        double DockMagnificationSettings::*member) {
    return numberField<W>(
        minimum, maximum, [member](W& w) { return w.dockState().magnification().*member; },
        [member](W& w, double value) {
            changeMagnification(w, [&](DockMagnificationSettings& m) { m.*member = value; });
        });
}

// The service refuses an empty symbol or text without telling its caller; a patch refuses it before
// anything is written instead of reporting a change that did not happen.
WharfsideMCPField<W> nonEmptyText(WharfsideMCPField<W> field, const char* emptyMessage) {
    // The previous check is copied into the lambda before the member is replaced. Capturing the
    // field by reference instead would make the new check call itself without end.
    field.validate = [check = field.validate, emptyMessage](const JSONValue& value) {
        check(value);
        // The earlier check has to run first: the string is dereferenced here without a test,
        // which relies on that check having thrown for a value that is not text. Only a text of
        // length zero is refused; a single space passes.
        if (value.stringValue()->empty()) throw MCPHostError::invalidArgument(emptyMessage);
    };
    return field;
}

// A notch dock's layout decides these settings itself (DockLayoutSnapshot::normalizeForNotch): a
// patch asking another value of one would be answered as written while the dock keeps its own, so
// it is refused, before anything is written, with what the dock keeps.
void refuseWhatTheNotchLayoutDecides(const JSONValue::Object& patch, const DockState& state) {
    // The layout that counts is the one the dock will have after the patch. On a notch dock,
    // {"layoutMode": "dock", "paddingTop": 12} is therefore not checked further, while
    // {"layoutMode": "notch", "showDragIcon": true} is checked even on a dock that is not a notch
    // yet. A missing or unknown layout name leaves the dock's current one in force.
    DockLayoutMode layout = state.layoutMode();
    if (const auto found = patch.find("layoutMode"); found != patch.end())
        if (const auto* raw = found->second.stringValue())
            layout = fromRaw<DockLayoutMode>(*raw).value_or(layout);
    // Other layouts leave the settings to the user, so nothing below applies to them.
    if (layout != DockLayoutMode::notch) return;

    using Flag = bool DockLayoutSnapshot::*;
    // The keys must be spelled as in dockSettingsFields, since they are looked up in the patch and
    // quoted in the refusal. A setting that normalizeForNotch changes is refused only if it has a
    // row in one of these two tables or is the orientation.
    static const std::pair<const char*, Flag> flags[] = {
        {"fullWidthEnabled", &DockLayoutSnapshot::fullWidthEnabled},
        {"spaceFromEdges", &DockLayoutSnapshot::spaceFromEdges},
        {"respectDockSpace", &DockLayoutSnapshot::respectDockSpace},
        {"actAsDesktopWidget", &DockLayoutSnapshot::actAsDesktopWidget},
        {"showDragIcon", &DockLayoutSnapshot::showDragIcon},
        {"snowEffectEnabled", &DockLayoutSnapshot::snowEffectEnabled},
        {"fireworksEffectEnabled", &DockLayoutSnapshot::fireworksEffectEnabled},
        {"auroraEffectEnabled", &DockLayoutSnapshot::auroraEffectEnabled}};
    using Side = double DockEdgePadding::*;
    static const std::pair<const char*, Side> sides[] = {{"paddingTop", &DockEdgePadding::top},
                                                         {"paddingRight", &DockEdgePadding::right},
                                                         {"paddingBottom", &DockEdgePadding::bottom},
                                                         {"paddingLeft", &DockEdgePadding::left}};
    // Gives a pointer into the patch, or null for a key the patch does not name. The null case is
    // what separates "not asked for" from "asked for as false or 0".
    const auto member = [&patch](const char* key) {
        const auto found = patch.find(key);
        return found == patch.end() ? nullptr : &found->second;
    };
    // The settings as asked for, then as the notch layout makes them.
    DockLayoutSnapshot wanted(state);
    // Values of the wrong type are passed over, leaving the dock's present value in the snapshot.
    // All requested values are put in before the snapshot is normalized, so the layout's rules see
    // the patch as a whole.
    for (const auto& [key, flag] : flags)
        if (const auto* value = member(key); value && value->boolValue()) wanted.*flag = *value->boolValue();
    for (const auto& [key, side] : sides)
        if (const auto* value = member(key); value && value->numberValue())
            wanted.fixedEdgePadding.*side = *value->numberValue();
    if (const auto* value = member("orientation"); value && value->stringValue())
        wanted.orientation = fromRaw<DockOrientation>(*value->stringValue()).value_or(wanted.orientation);
    DockLayoutSnapshot kept = wanted;
    // The normalizing works on a copy, so that the wanted and the kept values can be compared
    // afterwards. The dock itself is not touched.
    kept.normalizeForNotch(notchDocksMayUseBottomEdge());

    // Throws, so a patch with several such settings is answered with the first one found:
    // orientation, then the flags, then the paddings, in table order.
    const auto refuse = [](const std::string& key, const std::string& value) {
        throw MCPHostError::invalidArgument(key + " cannot be changed on a notch dock: its layout keeps it " +
                                            value + ". Set layoutMode to \"dock\" first to choose it.");
    };
    // A key is refused only if the patch names it and the layout would change the value. Should
    // the layout turn snowEffectEnabled off, asking for true is refused, asking for false passes,
    // and a patch without the key is not refused for it.
    if (member("orientation") && kept.orientation != wanted.orientation)
        refuse("orientation", "\"" + std::string(toRaw(kept.orientation)) + "\"");
    for (const auto& [key, flag] : flags)
        if (member(key) && kept.*flag != wanted.*flag) refuse(key, kept.*flag ? "true" : "false");
    // Exact comparison of doubles is right here: a side that normalizing leaves alone is a plain
    // copy of the wanted number, with no arithmetic in between.
    for (const auto& [key, side] : sides)
        if (member(key) && kept.fixedEdgePadding.*side != wanted.fixedEdgePadding.*side)
            refuse(key, JSONValue::number(kept.fixedEdgePadding.*side).text());
}

}  // namespace

// Builds a new table at each call. The accessors hold no window; they receive it as an argument,
// so one table serves any dock. The keys are the names used in patches and in the settings
// reported for a dock, and they have to agree with those in refuseWhatTheNotchLayoutDecides and in
// the leading list of applyDockSettingsPatch.
DockSettingsFields dockSettingsFields() {
    using S = DockSettingsService;
    // The accepted materials as decimal text, in an order that is not numeric. The numbers have
    // gaps: 14, 16, 19 and 20 are not in the list.
    const std::vector<std::string> materials = {"0",  "1",  "2",  "8",  "9",  "3",  "4",  "5",  "6", "7",
                                                "10", "11", "12", "13", "15", "17", "18", "21", "22"};
    DockSettingsFields fields;
    fields.emplace("showDragIcon",
                   booleanField<W>(model(&DockState::showDragIcon), through(&S::setShowDragIcon)));
    fields.emplace("isPositionLocked",
                   booleanField<W>(model(&DockState::isPositionLocked), through(&S::setPositionLocked)));
    fields.emplace("blurEnabled",
                   booleanField<W>(model(&DockState::blurEnabled), through(&S::setBlurEnabled)));
    fields.emplace("blurMaterial",
                   decimalChoiceField<W>(
                       materials, [](W& w) { return std::int64_t{w.dockState().blurMaterial()}; },
                       [](W& w, std::int64_t material) {
                           // The field works with 64-bit numbers and the service with int. The
                           // cast loses nothing for a listed material, the largest being 22.
                           service(w).setBlurMaterial(static_cast<int>(material), w.dockState().id());
                       }));
    fields.emplace("liquidGlassEnabled", booleanField<W>(model(&DockState::liquidGlassEnabled),
                                                         through(&S::setLiquidGlassEnabled)));
    fields.emplace("liquidGlassStyle",
                   choiceField<W>(model(&DockState::liquidGlassStyle), through(&S::setLiquidGlassStyle)));
    fields.emplace("borderEnabled",
                   booleanField<W>(model(&DockState::borderEnabled), through(&S::setBorderEnabled)));
    fields.emplace("snowEffectEnabled",
                   booleanField<W>(model(&DockState::snowEffectEnabled), through(&S::setSnowEffectEnabled)));
    fields.emplace("fireworksEffectEnabled", booleanField<W>(model(&DockState::fireworksEffectEnabled),
                                                             through(&S::setFireworksEffectEnabled)));
    fields.emplace("auroraEffectEnabled", booleanField<W>(model(&DockState::auroraEffectEnabled),
                                                          through(&S::setAuroraEffectEnabled)));
    fields.emplace("hideOnWindowHover",
                   booleanField<W>([](W& w) { return w.dockState().hideOnWindowHover(); },
                                   through(&S::setHideOnWindowHover)));
    // The service keeps the thread rule: at once inside the patch's batch, queued elsewhere.
    fields.emplace("autohideEnabled",
                   booleanField<W>(model(&DockState::autohideEnabled), [](W& w, bool value) {
                       // This setter has an optional argument between the value and the id, which
                       // is why through() does not fit. A patch changes the switch alone and
                       // passes nothing for it.
                       service(w).setAutohide(value, std::nullopt, w.dockState().id());
                   }));
    fields.emplace("hideOnFullscreen",
                   booleanField<W>(model(&DockState::hideOnFullscreen), through(&S::setHideOnFullscreen)));
    fields.emplace("actAsDesktopWidget", booleanField<W>(model(&DockState::actAsDesktopWidget),
                                                         through(&S::setActAsDesktopWidget)));
    fields.emplace("spaceFromEdges",
                   booleanField<W>(model(&DockState::spaceFromEdges), through(&S::setSpaceFromEdges)));
    fields.emplace("fullWidthEnabled",
                   booleanField<W>(model(&DockState::fullWidthEnabled), through(&S::setFullWidthEnabled)));
    fields.emplace("hoverToExpand",
                   booleanField<W>(model(&DockState::hoverToExpand), through(&S::setHoverToExpand)));
    fields.emplace(
        "showOnAllScreens", booleanField<W>(model(&DockState::showOnAllScreens), [](W& w, bool value) {
            // The id is copied so that the callback does not hold on to w. The callback works on
            // the window the service hands it, and takes the service from that window's context.
            const Uuid id = w.dockState().id();
            service(w).updateDock(
                id, [value, id](W& found) { service(found).applyShowOnAllScreens(value, found, id); });
        }));
    fields.emplace("attachedToScreen", booleanField<W>(
                                           [](W& w) {
                                               // Two sources count as attached: a list of assigned
                                               // screens that is not empty, or the flag. With one
                                               // assignment and the flag false the setting reads
                                               // true.
                                               const auto& state = w.dockState();
                                               return !state.screenAssignments().empty() ||
                                                      state._attachedToScreen;
                                           },
                                           through(&S::setAttachedToScreen)));
    // Visibility is read from the window, not from the DockState, while the write goes through the
    // service like most others.
    fields.emplace("visible",
                   booleanField<W>([](W& w) { return w.isDockVisible; }, through(&S::setVisibility)));
    fields.emplace("customName", textField<W>(std::nullopt, 200, model(&DockState::customName),
                                              [](W& w, const std::string& name) {
                                                  // renameDock takes the id first and the name second,
                                                  // the reverse of the other setters, so through()
                                                  // cannot bind it.
                                                  service(w).renameDock(w.dockState().id(), name);
                                              }));
    fields.emplace("color", colorField<W>(model(&DockState::color), through(&S::setColor)));
    fields.emplace("backgroundColor",
                   colorField<W>(model(&DockState::backgroundColor), through(&S::setBackgroundColor)));
    fields.emplace("borderColor", colorField<W>(model(&DockState::borderColor), through(&S::setBorderColor)));
    fields.emplace("collapseIconColor",
                   colorField<W>(model(&DockState::collapseIconColor), through(&S::setCollapseIconColor)));
    // The service takes the size as a ratio to the standard icon.
    fields.emplace("iconSize", numberField<W>(
                                   16, 256, [](W& w) { return w.dockState().iconSize(); },
                                   [](W& w, double size) {
                                       // The range of 16 to 256 applies to the size before the
                                       // division. A size equal to defaultIconSize reaches the
                                       // service as 1, twice that size as 2, whereas the getter
                                       // reports the size itself.
                                       service(w).setIconSize(size / DockState::defaultIconSize,
                                                              w.dockState().id());
                                   }));
    fields.emplace("backgroundOpacity", numberField<W>(0, 1, model(&DockState::backgroundOpacity),
                                                       through(&S::setBackgroundOpacity)));
    fields.emplace("borderWidth",
                   numberField<W>(0.5, 10, model(&DockState::borderWidth), through(&S::setBorderWidth)));
    fields.emplace("autohideDelay",
                   numberField<W>(0, 60, model(&DockState::autohideDelay), through(&S::setAutohideDelay)));
    fields.emplace("autohideRevealDelay", numberField<W>(0, 10, model(&DockState::autohideRevealDelay),
                                                         through(&S::setAutohideRevealDelay)));
    fields.emplace("hotkeyAutoHideDelay", numberField<W>(0, 3600, model(&DockState::hotkeyAutoHideDelay),
                                                         through(&S::setHotkeyAutoHideDelay)));
    fields.emplace("hoverExpandDelay", numberField<W>(0, 10, model(&DockState::hoverExpandDelay),
                                                      through(&S::setHoverExpandDelay)));
    fields.emplace("hoverCollapseDelay", numberField<W>(0, 10, model(&DockState::hoverCollapseDelay),
                                                        through(&S::setHoverCollapseDelay)));
    fields.emplace("orientation",
                   choiceField<W>(model(&DockState::orientation), through(&S::setOrientation)));
    fields.emplace("itemSpacingPreset",
                   choiceField<W>(model(&DockState::itemSpacingPreset), through(&S::setItemSpacingPreset)));
    fields.emplace("dragHandleSide",
                   choiceField<W>(model(&DockState::dragHandleSide), through(&S::setDragHandleSide)));
    fields.emplace("edgeAlignment",
                   choiceField<W>(model(&DockState::edgeAlignment), through(&S::setEdgeAlignment)));
    fields.emplace("collapseMode",
                   choiceField<W>(model(&DockState::collapseMode), through(&S::setCollapseMode)));
    fields.emplace("layoutMode", choiceField<W>(model(&DockState::layoutMode), through(&S::setLayoutMode)));
    fields.emplace("collapseIconType",
                   choiceField<W>(model(&DockState::collapseIconType), through(&S::setCollapseIconType)));
    fields.emplace("collapseIconTextSize", choiceField<W>(model(&DockState::collapseIconTextSize),
                                                          through(&S::setCollapseIconTextSize)));
    // The mode is computed from the dock's state by a free function, not read by a member getter.
    // The lambda is wrapped in std::function by hand because a bare lambda gives the template no
    // value type to deduce; elsewhere model() supplies that type.
    fields.emplace(
        "notchIdleMode",
        choiceField<W>(std::function<NotchIdleMode(W&)>([](W& w) { return notchIdleMode(w.dockState()); }),
                       through(&S::setNotchIdleMode)));
    fields.emplace("collapseIconSymbol",
                   nonEmptyText(textField<W>(std::nullopt, 120, model(&DockState::collapseIconSymbol),
                                             [](W& w, const std::string& symbol) {
                                                 service(w).setCollapseIconSymbol(symbol, w.dockState().id());
                                             }),
                                "Symbol name cannot be empty"));
    fields.emplace("collapseIconText",
                   nonEmptyText(textField<W>(std::nullopt, 32, model(&DockState::collapseIconText),
                                             [](W& w, const std::string& text) {
                                                 service(w).setCollapseIconText(text, w.dockState().id());
                                             }),
                                "Icon text cannot be empty"));
    // Switching goes through changeMagnification too, so turning the magnification on or off, like
    // changing its numbers, marks it as configured by the user.
    fields.emplace("magnificationEnabled",
                   booleanField<W>([](W& w) { return w.dockState().magnification().enabled; },
                                   [](W& w, bool enabled) {
                                       changeMagnification(
                                           w, [&](DockMagnificationSettings& m) { m.enabled = enabled; });
                                   }));
    fields.emplace("magnificationScale", magnificationField(1, 4, &DockMagnificationSettings::maxScale));
    fields.emplace("magnificationRadius",
                   magnificationField(1, 400, &DockMagnificationSettings::falloffRadius));
    // Written straight into the model, without the service and therefore without the dock's id.
    fields.emplace("respectDockSpace",
                   booleanField<W>(model(&DockState::respectDockSpace),
                                   [](W& w, bool value) { w.dockState().setRespectDockSpace(value); }));
    // The delegate reads the new switch from the dock.
    fields.emplace("hotkeyEnabled", booleanField<W>(model(&DockState::hotkeyEnabled), [](W& w, bool value) {
                       // The model has to change before the delegate is called, or the
                       // registration would be updated from the old switch. Without a delegate the
                       // switch still changes and only the registration is left out.
                       w.dockState().setHotkeyEnabled(value);
                       if (auto* delegate = w.context().delegate)
                           delegate->updateHotkeyRegistration(w.dockState().id());
                   }));
    fields.emplace("paddingTop", paddingField(&DockEdgePadding::top));
    fields.emplace("paddingRight", paddingField(&DockEdgePadding::right));
    fields.emplace("paddingBottom", paddingField(&DockEdgePadding::bottom));
    fields.emplace("paddingLeft", paddingField(&DockEdgePadding::left));
    return fields;
}

void applyDockSettingsPatch(const JSONValue::Object& patch, CustomWindow& window) {
    // One table serves both the check and the writes, so a key that passed the check is found
    // again by at() below.
    const auto fields = dockSettingsFields();
    // Runs before the notch check, which passes over values of the wrong type and leaves reporting
    // them to this step. Both come before the first write, so a refusal leaves the dock as it was.
    validateSettingsPatch(patch, fields);
    refuseWhatTheNotchLayoutDecides(patch, window.dockState());

    // The layout decides what the orientation may be, the orientation what collapse modes fit, and
    // the collapse mode what the notch idle mode means.
    static const std::vector<std::string> leading = {"layoutMode", "orientation", "collapseMode",
                                                     "notchIdleMode"};
    // For a patch with blurEnabled, collapseMode and layoutMode, the order becomes layoutMode,
    // collapseMode, blurEnabled.
    std::vector<std::string> order;
    for (const auto& key : leading)
        if (patch.count(key)) order.push_back(key);
    // Keys already placed by the first loop are skipped, otherwise they would be written twice.
    for (const auto& [key, value] : patch)
        if (std::find(leading.begin(), leading.end(), key) == leading.end()) order.push_back(key);

    DockSettingsService& settings = window.context().settings();
    const Uuid id = window.dockState().id();
    {
        // The batch lasts until the closing brace, so it covers the writes and the notch refresh
        // but ends before the notification goes out. If a write throws, the batch still ends as
        // the scope is left, and earlier writes are not undone.
        DockSettingsService::AutomationBatch batch(settings);
        for (const auto& key : order) fields.at(key).write(window, patch.find(key)->second);
        settings.refreshNotchPlacement(id);
    }
    // Posted once for the whole patch, whatever the number of keys.
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    DockAppDelegate* delegate = window.context().delegate;
    if (!delegate) throw MCPHostError::invalidArgument("Wharfside is not ready");
    delegate->scheduleSaveDocks(true);
}

}  // namespace wharfside::assistant
