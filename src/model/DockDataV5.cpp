/*
 * Reads and writes the version 5 configuration and holds the fallbacks for blur material names and
 * stored colours. Reading descends from the document through the docks to their parts; an
 * unreadable required member is an error, while a dock's element list is read entry by entry.
 * Writing uses the matching encode functions, with encodeDockDataV5 joining the texts of the docks
 * itself. The two halves of a coder must agree on member names, defaults and absent values, or a
 * document changes by being read and written back.
 */
#include "DockDataV5.h"

#include "DockSettings.h"
#include "ElementListDecoding.h"
#include "PersistenceLog.h"
#include "platform/FileCallPath.h"
#include "platform/JsonCoding.h"
#include "platform/StoredNames.h"

namespace wharfside {

namespace {

using V5 = DockDataV5;

// Has to be one of blurMaterialNames(), so that normalising a name twice gives the same result as
// doing it once.
constexpr std::string_view kBlurMaterialFallback = "menu";

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid; the views
// inside point to string literals. C++ initialises a local static once even when several threads
// arrive together.
const std::vector<std::string_view>& blurMaterialNames() {
    static const std::vector<std::string_view> names = {"titlebar",
                                                        "selection",
                                                        "menu",
                                                        "popover",
                                                        "sidebar",
                                                        "headerView",
                                                        "sheet",
                                                        "windowBackground",
                                                        "hudWindow",
                                                        "fullScreenUI",
                                                        "toolTip",
                                                        "contentBackground",
                                                        "underWindowBackground",
                                                        "underPageBackground"};
    return names;
}

// The comparison is exact, including case: "sidebar" gives "sidebar", while "Sidebar" gives
// "menu". The view returned comes from the table or the constant and never from the argument, so
// it may outlive the caller's string.
std::string_view normalizedBlurMaterial(std::string_view name) {
    for (auto known : blurMaterialNames())
        if (known == name) return known;
    return kBlurMaterialFallback;
}

// MARK: colour

V5::DockAppearance::Color V5::DockAppearance::Color::from(const wharfside::Color& color) {
    // Every colour of ours has an RGB form, so colours are always written as hexadecimal text.
    return {Type::hex, color.hexString()};
}

// A hex or system text that gives no colour resolves to clear, and so does a named colour, for
// which there is no lookup here. The record itself is not touched, so a colour shown as clear is
// still written back with its own type and text.
wharfside::Color V5::DockAppearance::Color::resolved() const {
    switch (type) {
        case Type::hex:
            return wharfside::Color::fromHexString(value).value_or(wharfside::Color::clear());
        case Type::system:
            return wharfside::Color::systemColor(value).value_or(wharfside::Color::clear());
        case Type::named:
            return wharfside::Color::clear();
    }
    // Reached when type holds a number outside its enumerators, which C++ permits for an enum
    // class.
    return wharfside::Color::clear();
}

V5::DockAppearance::Color Coder<V5::DockAppearance::Color>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    const auto type = r.required<std::string>("type");
    const auto value = r.required<std::string>("value");
    using Type = V5::DockAppearance::Color::Type;
    if (type == "hex") return {Type::hex, value};
    if (type == "named") return {Type::named, value};
    if (type == "system") return {Type::system, value};
    // An unknown type is an error and not a fallback, because Type has no value to hold it and the
    // record would be written back as something else. The path tells the reader of the message
    // where it stood.
    throw DecodeError::dataCorrupted(path, "Unknown color type: " + type);
}

Json Coder<V5::DockAppearance::Color>::encode(const V5::DockAppearance::Color& c) {
    using Type = V5::DockAppearance::Color::Type;
    // Whatever is neither hex nor named is written as "system", so a further Type needs a branch
    // here as well as in decode and resolved().
    const char* type = c.type == Type::hex ? "hex" : c.type == Type::named ? "named" : "system";
    return JsonObject().set("type", type).set("value", c.value);
}

// MARK: document

V5 Coder<V5>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5 data;
    // Taken as stored and not compared with 5; choosing this decoder for the right text is up to
    // the caller.
    data.version = r.required<std::int64_t>("version");
    data.docks = r.required<std::vector<V5::DockConfiguration>>("docks");
    data.globalSettings = r.required<V5::GlobalSettings>("globalSettings");
    return data;
}

// Writes a document without docks in full and also makes the outline that encodeDockDataV5 fills
// in, so the name "docks" and its place at the top level matter to that function too.
Json Coder<V5>::encode(const V5& d) {
    return JsonObject()
        .set("version", d.version)
        .set("docks", encodeJson(d.docks))
        .set("globalSettings", encodeJson(d.globalSettings));
}

V5::GlobalSettings Coder<V5::GlobalSettings>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The braces fill the fields by position. Both are doubles, so exchanging them here or in the
    // struct would swap the values without a compiler error.
    return {r.required<double>("defaultIconSize"), r.required<double>("animationSpeed")};
}

Json Coder<V5::GlobalSettings>::encode(const V5::GlobalSettings& g) {
    return JsonObject().set("defaultIconSize", g.defaultIconSize).set("animationSpeed", g.animationSpeed);
}

// MARK: dock

V5::DockConfiguration Coder<V5::DockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockConfiguration dock;
    dock.id = r.required<Uuid>("id");
    dock.metadata = r.required<V5::DockMetadata>("metadata");
    dock.appearance = r.required<V5::DockAppearance>("appearance");
    dock.behavior = r.required<V5::DockBehavior>("behavior");
    dock.position = r.required<V5::DockPosition>("position");
    // A missing list stays unset; no empty list is put in its place.
    dock.screenAssignments = r.optional<std::vector<V5::ScreenAssignmentData>>("screenAssignments");

    // The element list; documents of early version-5 builds kept only items under "items".
    const std::string dockName = dock.id.toString();
    // An "elements" array is used even when it is empty. With "elements" as null and "items" as
    // [a, b], the dock gets a and b. With neither name present the dock has no elements and
    // nothing is logged.
    if (auto elements = r.find("elements"); elements && elements->isArray()) {
        // An entry that does not read is kept as its own JSON in an UndecodedElement, where
        // version 4 leaves it out. The encoder writes that JSON back, so the entry keeps its place
        // in the list through a load and a save.
        dock.elements = decodeEachReadable<V5::DockElementData>(
            *elements, r.pathFor("elements"), dockName,
            [](JsonView stored) { return V5::DockElementData{V5::UndecodedElement{stored.toJson()}}; });
    } else if (auto items = r.find("items"); items && items->isArray()) {
        // Wrapped into elements, the bare items of the older list can no longer be told from items
        // stored under "elements".
        for (auto& item : decodeEachReadable<V5::DockItem>(*items, r.pathFor("items"), dockName))
            dock.elements.push_back(V5::DockElementData{std::move(item)});
    } else if (elements || items) {
        persistenceLog().error("Dock " + dockName +
                               " has no readable element list; it is read without elements");
    }
    return dock;
}

Json Coder<V5::DockConfiguration>::encode(const V5::DockConfiguration& d) {
    JsonObject object;
    // The list goes out as "elements" whichever name it was read from, so saving a dock with an
    // older "items" list moves it to the newer shape.
    object.set("id", encodeJson(d.id))
        .set("metadata", encodeJson(d.metadata))
        .set("appearance", encodeJson(d.appearance))
        .set("behavior", encodeJson(d.behavior))
        .set("position", encodeJson(d.position))
        .set("elements", encodeJson(d.elements));
    // An empty list is written like an unset one, so it comes back unset after a save and a load.
    if (d.screenAssignments && !d.screenAssignments->empty())
        object.set("screenAssignments", *d.screenAssignments);
    return object;
}

V5::DockMetadata Coder<V5::DockMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // A braced list is evaluated from left to right, so with several unreadable members the error
    // is about the first of them.
    return {r.required<std::string>("name"), r.required<Date>("createdAt"), r.required<Date>("modifiedAt")};
}

Json Coder<V5::DockMetadata>::encode(const V5::DockMetadata& m) {
    return Json{
        {"name", m.name}, {"createdAt", encodeJson(m.createdAt)}, {"modifiedAt", encodeJson(m.modifiedAt)}};
}

// MARK: appearance

V5::DockAppearance Coder<V5::DockAppearance>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockAppearance a;
    a.color = r.required<V5::DockAppearance::Color>("color");
    a.iconSize = r.required<double>("iconSize");
    // A missing member gives the default spacing. Encode writes the preset unconditionally, so it
    // is spelled out after the first save.
    a.itemSpacingPreset = r.valueOr("itemSpacingPreset", DockItemSpacingPreset::defaultSpacing);
    a.orientation = r.required<V5::DockAppearance::Orientation>("orientation");
    // The optional settings stay unset when missing. No default is filled in, so code that uses
    // them has to decide what unset means.
    a.showDockName = r.optional<bool>("showDockName");
    a.showDragIcon = r.optional<bool>("showDragIcon");
    a.dragHandleSide = r.optional<DockDragHandleSide>("dragHandleSide");
    a.magnification = r.optional<DockMagnificationSettings>("magnification");
    a.backgroundColor = r.optional<std::string>("backgroundColor");
    // Read together with its permitted range, as borderWidth is below; iconSize above is read
    // without one.
    a.backgroundOpacity = r.optional("backgroundOpacity", kDockBackgroundOpacityRange);
    a.blurEnabled = r.optional<bool>("blurEnabled");
    // Kept as stored and not passed through normalizedBlurMaterial, so a name that is not in the
    // table is still there when the document is written back.
    a.blurMaterial = r.optional<std::string>("blurMaterial");
    a.liquidGlassEnabled = r.optional<bool>("liquidGlassEnabled");
    a.liquidGlassStyle = r.optional<std::string>("liquidGlassStyle");
    a.borderEnabled = r.optional<bool>("borderEnabled");
    a.borderWidth = r.optional("borderWidth", kDockBorderWidthRange);
    a.borderColor = r.optional<std::string>("borderColor");
    a.snowEffectEnabled = r.optional<bool>("snowEffectEnabled");
    a.fireworksEffectEnabled = r.optional<bool>("fireworksEffectEnabled");
    a.auroraEffectEnabled = r.optional<bool>("auroraEffectEnabled");
    return a;
}

Json Coder<V5::DockAppearance>::encode(const V5::DockAppearance& a) {
    JsonObject o;
    o.set("color", encodeJson(a.color))
        .set("iconSize", a.iconSize)
        .set("itemSpacingPreset", encodeJson(a.itemSpacingPreset))
        .set("orientation", encodeJson(a.orientation));
    // An unset setting adds no member and is therefore unset again when read. Writing false in its
    // place would turn a setting nobody made into one.
    o.setIfPresent("showDockName", a.showDockName);
    o.setIfPresent("showDragIcon", a.showDragIcon);
    o.setIfPresent("dragHandleSide", a.dragHandleSide);
    o.setIfPresent("magnification", a.magnification);
    o.setIfPresent("backgroundColor", a.backgroundColor);
    o.setIfPresent("backgroundOpacity", a.backgroundOpacity);
    o.setIfPresent("blurEnabled", a.blurEnabled);
    o.setIfPresent("blurMaterial", a.blurMaterial);
    o.setIfPresent("liquidGlassEnabled", a.liquidGlassEnabled);
    o.setIfPresent("liquidGlassStyle", a.liquidGlassStyle);
    o.setIfPresent("borderEnabled", a.borderEnabled);
    o.setIfPresent("borderWidth", a.borderWidth);
    o.setIfPresent("borderColor", a.borderColor);
    o.setIfPresent("snowEffectEnabled", a.snowEffectEnabled);
    o.setIfPresent("fireworksEffectEnabled", a.fireworksEffectEnabled);
    o.setIfPresent("auroraEffectEnabled", a.auroraEffectEnabled);
    return o;
}

// MARK: behaviour

V5::DockBehavior Coder<V5::DockBehavior>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockBehavior b;
    // Mode, autohide, collapse and fullscreen are all required, so encode has to write them
    // without a condition.
    b.mode = r.required<V5::DockBehavior::DockMode>("mode");
    b.autohide = r.required<V5::DockBehavior::AutohideSettings>("autohide");
    b.collapse = r.required<V5::DockBehavior::CollapseSettings>("collapse");
    b.fullscreen = r.required<V5::DockBehavior::FullscreenSettings>("fullscreen");
    b.desktopWidget = r.optional<V5::DockBehavior::DesktopWidgetSettings>("desktopWidget");
    b.hotkey = r.optional<V5::DockBehavior::HotkeySettings>("hotkey");
    b.isVisible = r.optional<bool>("isVisible");
    b.layout = r.optional<std::string>("layout");
    // Missing counts as false. Encode writes the member in either state, so the value is explicit
    // after one save.
    b.hideOnWindowHover = r.valueOr("hideOnWindowHover", false);
    return b;
}

Json Coder<V5::DockBehavior>::encode(const V5::DockBehavior& b) {
    JsonObject o;
    o.set("mode", encodeJson(b.mode))
        .set("autohide", encodeJson(b.autohide))
        .set("collapse", encodeJson(b.collapse))
        .set("fullscreen", encodeJson(b.fullscreen))
        .set("hideOnWindowHover", b.hideOnWindowHover);
    o.setIfPresent("desktopWidget", b.desktopWidget);
    o.setIfPresent("hotkey", b.hotkey);
    o.setIfPresent("isVisible", b.isVisible);
    o.setIfPresent("layout", b.layout);
    return o;
}

V5::DockBehavior::DockMode Coder<V5::DockBehavior::DockMode>::decode(JsonView v, const CodingPath& path) {
    // The text is not compared with known modes here, so an unfamiliar one is kept and written
    // back as it came.
    return {ObjectReader(v, path).required<std::string>("type")};
}

Json Coder<V5::DockBehavior::DockMode>::encode(const V5::DockBehavior::DockMode& m) {
    return JsonObject().set("type", m.type);
}

V5::DockBehavior::AutohideSettings Coder<V5::DockBehavior::AutohideSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    // No range is given for the two delays, in contrast to the opacity and the border width, so
    // code that uses them has to be ready for odd numbers.
    return {r.required<bool>("enabled"), r.required<double>("delay"), r.optional<double>("revealDelay")};
}

Json Coder<V5::DockBehavior::AutohideSettings>::encode(const V5::DockBehavior::AutohideSettings& a) {
    JsonObject o;
    o.set("enabled", a.enabled).set("delay", a.delay);
    o.setIfPresent("revealDelay", a.revealDelay);
    return o;
}

V5::DockBehavior::CollapseSettings Coder<V5::DockBehavior::CollapseSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockBehavior::CollapseSettings c;
    // These three members must be present. The mode, like the icon type and the icon text size, is
    // plain text here, so an unfamiliar word does not stop the reading.
    c.mode = r.required<std::string>("mode");
    c.isCollapsed = r.required<bool>("isCollapsed");
    c.hoverToExpand = r.required<bool>("hoverToExpand");
    c.iconType = r.optional<std::string>("iconType");
    c.iconSymbolName = r.optional<std::string>("iconSymbolName");
    c.iconText = r.optional<std::string>("iconText");
    c.iconTextSize = r.optional<std::string>("iconTextSize");
    c.iconColorHex = r.optional<std::string>("iconColorHex");
    c.hoverExpandDelay = r.optional<double>("hoverExpandDelay");
    c.hoverCollapseDelay = r.optional<double>("hoverCollapseDelay");
    return c;
}

Json Coder<V5::DockBehavior::CollapseSettings>::encode(const V5::DockBehavior::CollapseSettings& c) {
    JsonObject o;
    // Decode requires these three, so they are written unconditionally; the members below are
    // optional on both sides.
    o.set("mode", c.mode).set("isCollapsed", c.isCollapsed).set("hoverToExpand", c.hoverToExpand);
    o.setIfPresent("iconType", c.iconType);
    o.setIfPresent("iconSymbolName", c.iconSymbolName);
    o.setIfPresent("iconText", c.iconText);
    o.setIfPresent("iconTextSize", c.iconTextSize);
    o.setIfPresent("iconColorHex", c.iconColorHex);
    o.setIfPresent("hoverExpandDelay", c.hoverExpandDelay);
    o.setIfPresent("hoverCollapseDelay", c.hoverCollapseDelay);
    return o;
}

V5::DockBehavior::FullscreenSettings Coder<V5::DockBehavior::FullscreenSettings>::decode(
    JsonView v, const CodingPath& path) {
    // The temporary reader lives until the end of the full expression, so it is still there while
    // required runs.
    return {ObjectReader(v, path).required<bool>("hideOnFullscreen")};
}

Json Coder<V5::DockBehavior::FullscreenSettings>::encode(const V5::DockBehavior::FullscreenSettings& f) {
    return JsonObject().set("hideOnFullscreen", f.hideOnFullscreen);
}

V5::DockBehavior::DesktopWidgetSettings Coder<V5::DockBehavior::DesktopWidgetSettings>::decode(
    JsonView v, const CodingPath& path) {
    // The group holds a single flag, but DockBehavior keeps the group optional, so a dock without
    // it stays apart from one that has it switched off.
    return {ObjectReader(v, path).required<bool>("enabled")};
}

Json Coder<V5::DockBehavior::DesktopWidgetSettings>::encode(
    const V5::DockBehavior::DesktopWidgetSettings& d) {
    return JsonObject().set("enabled", d.enabled);
}

V5::DockBehavior::HotkeySettings Coder<V5::DockBehavior::HotkeySettings>::decode(JsonView v,
                                                                                 const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<bool>("enabled"), r.optional<double>("autoHideDelay")};
}

Json Coder<V5::DockBehavior::HotkeySettings>::encode(const V5::DockBehavior::HotkeySettings& h) {
    JsonObject o;
    o.set("enabled", h.enabled);
    // An unset delay adds no member. Writing a zero for it would come back as a delay of zero and
    // not as unset.
    o.setIfPresent("autoHideDelay", h.autoHideDelay);
    return o;
}

// MARK: position

V5::DockPosition Coder<V5::DockPosition>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockPosition p;
    // The five texts about the screen are independent and may all be missing; choosing a screen
    // from them is not done here.
    p.screenId = r.optional<std::string>("screenId");
    p.preferredScreenId = r.optional<std::string>("preferredScreenId");
    p.preferredScreenName = r.optional<std::string>("preferredScreenName");
    p.screenFingerprint = r.optional<std::string>("screenFingerprint");
    p.preferredScreenInstanceKey = r.optional<std::string>("preferredScreenInstanceKey");
    p.coordinates = r.required<V5::DockPosition::Point>("coordinates");
    // Stands outside the try below, so an unreadable edge is an error for the whole position,
    // while an unreadable edgeWithoutRoom is not.
    p.pinnedEdge = r.optional<V5::DockPosition::Edge>("pinnedEdge");
    p.positionPercentage = r.optional<V5::DockPosition::Point>("positionPercentage");
    p.attachedToScreen = r.required<bool>("attachedToScreen");
    p.showOnAllScreens = r.valueOr("showOnAllScreens", false);
    p.spaceFromEdges = r.valueOr("spaceFromEdges", false);
    // This field and the two after it are optional in the record, yet reading fills them in: a
    // missing member becomes false, not unset.
    p.fullWidthEnabled = r.valueOr("fullWidthEnabled", false);
    p.respectDockSpace = r.valueOr("respectDockSpace", false);
    p.isPositionLocked = r.valueOr("isPositionLocked", false);
    p.edgeAlignment = r.optional<std::string>("edgeAlignment");
    // A missing padding gives the default one. This belongs with encode, which leaves out a
    // padding that is zero.
    p.fixedEdgePadding = r.valueOr("fixedEdgePadding", V5::DockPosition::EdgePadding{});
    // Only a hint for where the dock goes later: unreadable, it is left out, never the file.
    try {
        p.edgeWithoutRoom = r.optional<V5::DockPosition::Edge>("edgeWithoutRoom");
    } catch (const DecodeError&) {
        // DecodeError is the one exception caught, so a failure such as std::bad_alloc still
        // reaches the caller.
        p.edgeWithoutRoom.reset();
    }
    return p;
}

Json Coder<V5::DockPosition>::encode(const V5::DockPosition& p) {
    JsonObject o;
    // For the last three flags unset and false are written alike, so a position whose
    // fullWidthEnabled was unset holds false after a save and a load.
    o.set("coordinates", encodeJson(p.coordinates))
        .set("attachedToScreen", p.attachedToScreen)
        .set("spaceFromEdges", p.spaceFromEdges)
        .set("fullWidthEnabled", p.fullWidthEnabled.value_or(false))
        .set("respectDockSpace", p.respectDockSpace.value_or(false))
        .set("isPositionLocked", p.isPositionLocked.value_or(false));
    o.setIfPresent("screenId", p.screenId);
    o.setIfPresent("preferredScreenId", p.preferredScreenId);
    o.setIfPresent("preferredScreenName", p.preferredScreenName);
    o.setIfPresent("screenFingerprint", p.screenFingerprint);
    o.setIfPresent("preferredScreenInstanceKey", p.preferredScreenInstanceKey);
    o.setIfPresent("pinnedEdge", p.pinnedEdge);
    o.setIfPresent("positionPercentage", p.positionPercentage);
    // The member is written as true or not at all, which fits decode, where a missing one is read
    // as false.
    if (p.showOnAllScreens) o.set("showOnAllScreens", true);
    o.setIfPresent("edgeAlignment", p.edgeAlignment);
    // A padding is stored with its four sides or not at all: top 8 with zeros elsewhere is written
    // in full, while a zero padding adds nothing to the text.
    if (!p.fixedEdgePadding.isZero()) o.set("fixedEdgePadding", p.fixedEdgePadding);
    o.setIfPresent("edgeWithoutRoom", p.edgeWithoutRoom);
    return o;
}

V5::DockPosition::Point Coder<V5::DockPosition::Point>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // A point needs both numbers, unlike the padding below, whose sides may be missing. They are
    // filled by position, x first.
    return {r.required<double>("x"), r.required<double>("y")};
}

Json Coder<V5::DockPosition::Point>::encode(const V5::DockPosition::Point& p) {
    return JsonObject().set("x", p.x).set("y", p.y);
}

V5::DockPosition::EdgePadding Coder<V5::DockPosition::EdgePadding>::decode(JsonView v,
                                                                           const CodingPath& path) {
    const ObjectReader r(v, path);
    // {"top": 8} gives 8, 0, 0, 0. The values are doubles filled by position, so the order top,
    // right, bottom, left has to match the struct; a mix-up would compile and exchange sides.
    return {r.valueOr("top", 0.0), r.valueOr("right", 0.0), r.valueOr("bottom", 0.0), r.valueOr("left", 0.0)};
}

Json Coder<V5::DockPosition::EdgePadding>::encode(const V5::DockPosition::EdgePadding& p) {
    return JsonObject().set("top", p.top).set("right", p.right).set("bottom", p.bottom).set("left", p.left);
}

V5::ScreenAssignmentData Coder<V5::ScreenAssignmentData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::ScreenAssignmentData s;
    // The one member an assignment cannot lack. The others add detail and stay unset when they are
    // missing.
    s.fingerprint = r.required<std::string>("fingerprint");
    s.label = r.optional<std::string>("label");
    s.preferredInstanceKey = r.optional<std::string>("preferredInstanceKey");
    s.topologyAnchor = r.optional<DisplayTopologyAnchor>("topologyAnchor");
    s.userConfirmedAt = r.optional<Date>("userConfirmedAt");
    return s;
}

Json Coder<V5::ScreenAssignmentData>::encode(const V5::ScreenAssignmentData& s) {
    JsonObject o;
    o.set("fingerprint", s.fingerprint);
    o.setIfPresent("label", s.label);
    o.setIfPresent("preferredInstanceKey", s.preferredInstanceKey);
    o.setIfPresent("topologyAnchor", s.topologyAnchor);
    o.setIfPresent("userConfirmedAt", s.userConfirmedAt);
    return o;
}

// MARK: elements

V5::DockElementData Coder<V5::DockElementData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The type is read first because it picks the coder for the data. Nothing is caught here: the
    // error has to reach decodeEachReadable, which then keeps the entry undecoded.
    if (r.required<V5::DockElementData::ElementType>("type") == V5::DockElementData::ElementType::widget)
        return {r.required<V5::WidgetData>("data")};
    return {r.required<V5::DockItem>("data")};
}

Json Coder<V5::DockElementData>::encode(const V5::DockElementData& e) {
    // The mirror of decode: the "type" text and the coder used for "data" have to belong together,
    // or the entry cannot be read again.
    if (const auto* item = e.item()) return JsonObject().set("type", "item").set("data", encodeJson(*item));
    if (const auto* widget = e.widget())
        return JsonObject().set("type", "widget").set("data", encodeJson(*widget));
    // Neither item nor widget leaves the undecoded record, so its pointer is used without a check.
    // A further alternative needs its own branch above this line. The record is the complete entry
    // as stored, so no "type" and "data" are put around it.
    return e.undecoded()->record;
}

// Unset for an undecoded element, because nothing has been read out of its JSON. Code that looks
// elements up by id has to allow for elements without one.
std::optional<Uuid> V5::DockElementData::id() const {
    if (const auto* stored = item()) return stored->id;
    if (const auto* stored = widget()) return stored->id;
    return std::nullopt;
}

V5::WidgetData Coder<V5::WidgetData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The configuration is carried as bytes and not looked into, so a widget's settings pass
    // through a load and a save even when its identifier means nothing to this code.
    return {r.required<Uuid>("id"), r.required<std::string>("widgetIdentifier"),
            r.required<Bytes>("configurationData")};
}

Json Coder<V5::WidgetData>::encode(const V5::WidgetData& w) {
    return JsonObject()
        .set("id", encodeJson(w.id))
        .set("widgetIdentifier", w.widgetIdentifier)
        .set("configurationData", encodeJson(w.configurationData));
}

V5::DockItem Coder<V5::DockItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V5::DockItem item;
    item.id = r.required<Uuid>("id");
    // A file's name, path and launcher id are its bytes.
    item.name = requiredStoredName(r, "name");
    // JSON text is Unicode, which the bytes of a file name need not be, so name, path and bundleID
    // go through the stored-name functions here and in encode. A plain string on one side would
    // make the two halves disagree.
    item.path = requiredStoredName(r, "path");
    item.bundleID = optionalStoredName(r, "bundleID");
    item.type = r.required<V5::DockItem::ItemType>("type");
    item.metadata = r.required<V5::DockItem::ItemMetadata>("metadata");
    item.customDisplayName = r.optional<std::string>("customDisplayName");
    // A missing member gives "name". The template argument is written out so that the value is
    // read as a std::string and not as the type of the literal.
    item.displayNameMode = r.valueOr<std::string>("displayNameMode", "name");
    item.customVisibleName = r.optional<std::string>("customVisibleName");
    item.iconTintColor = r.optional<std::string>("iconTintColor");
    item.alwaysDisplayName = r.optional<bool>("alwaysDisplayName");
    item.customIconId = r.optional<std::string>("customIconId");
    item.networkURL = r.optional<std::string>("networkURL");
    item.hideFileExtension = r.optional<bool>("hideFileExtension");
    // Has a complete default to fall back on and is written each time, so the field is never
    // unset, unlike the optional texts around it.
    item.folderBrowser = r.lenient("folderBrowser", FolderBrowserSettings{});
    item.folderOpenWithAppBundleID = r.optional<std::string>("folderOpenWithAppBundleID");
    return item;
}

Json Coder<V5::DockItem>::encode(const V5::DockItem& item) {
    JsonObject o;
    o.set("id", encodeJson(item.id));
    setStoredName(o, "name", item.name);
    setStoredName(o, "path", item.path);
    o.set("type", encodeJson(item.type))
        .set("metadata", encodeJson(item.metadata))
        .set("displayNameMode", item.displayNameMode)
        .set("folderBrowser", encodeJson(item.folderBrowser));
    setStoredNameIfPresent(o, "bundleID", item.bundleID);
    o.setIfPresent("customDisplayName", item.customDisplayName);
    o.setIfPresent("customVisibleName", item.customVisibleName);
    o.setIfPresent("iconTintColor", item.iconTintColor);
    o.setIfPresent("alwaysDisplayName", item.alwaysDisplayName);
    o.setIfPresent("customIconId", item.customIconId);
    o.setIfPresent("networkURL", item.networkURL);
    o.setIfPresent("hideFileExtension", item.hideFileExtension);
    o.setIfPresent("folderOpenWithAppBundleID", item.folderOpenWithAppBundleID);
    return o;
}

V5::DockItem::ItemMetadata Coder<V5::DockItem::ItemMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // lastUsed stands second here although encode writes it last: the braces follow the order of
    // the struct's fields, while JSON members are found by name.
    return {r.required<Date>("addedAt"), r.optional<Date>("lastUsed"),
            r.required<std::int64_t>("usageCount")};
}

Json Coder<V5::DockItem::ItemMetadata>::encode(const V5::DockItem::ItemMetadata& m) {
    JsonObject o;
    o.set("addedAt", encodeJson(m.addedAt)).set("usageCount", m.usageCount);
    o.setIfPresent("lastUsed", m.lastUsed);
    return o;
}

// MARK: document text

// Written one dock at a time: each dock's values are built, written and released before the next, so
// a large configuration never holds the values of all its docks at once and reuses their memory.
std::string encodeDockDataV5(const DockDataV5& data) {
    // The outline, the docks and the one-piece text below share these options. The search for the
    // empty list relies on the line breaks and two-space steps of the pretty form.
    const JsonWriteOptions options{.pretty = true, .escapeSlashes = true};
    // Holds the top-level values without the docks. A field added to DockDataV5 has to be copied
    // here too, or a document with docks is written with that field's default.
    DockDataV5 outline;
    outline.version = data.version;
    outline.globalSettings = data.globalSettings;
    const std::string outlineText = writeJson(encodeJson(outline), options);
    // The outline's empty dock list, a member of the top level, is where the docks go.
    constexpr std::string_view emptyList = "\n  \"docks\" : []";
    // The pattern matches a member indented by exactly two spaces. A deeper member has more spaces
    // before its quote, and a text cannot imitate it, since its line breaks are escaped.
    const auto at = outlineText.find(emptyList);
    // Without docks there is nothing to fill in, and without the pattern, as after a change in the
    // writer's layout, there is no place for them. The document is then written in one piece, with
    // the values of all docks in memory together.
    if (data.docks.empty() || at == std::string::npos) return writeJson(encodeJson(data), options);
    const auto listEnd = at + emptyList.size();
    // Keeps the outline up to and including the opening bracket. The pattern has 15 characters:
    // found at 1, it ends at 16, so the first 15 characters are kept and the closing bracket at
    // index 15 is dropped.
    std::string out(outlineText, 0, listEnd - 1);
    // After the first dock, room is reserved for the rest: with 1000 characters so far, 3 docks
    // and an outline of 200 characters, that is 3200. It is an estimate; if later docks are
    // longer, the string grows as usual.
    for (std::size_t i = 0; i < data.docks.size(); ++i) {
        const std::string dock = writeJson(encodeJson(data.docks[i]), options);
        // In the list a dock stands two levels deep. A line break inside a text is always escaped, so
        // every line break of the dock's text starts one of its lines.
        out += i == 0 ? "\n    " : ",\n    ";
        // Moves the dock's lines four spaces to the right. Lines indented by 0, 2 and 0 come out
        // at 4, 6 and 4; the first gets its spaces from the separator above, and the last, having
        // no line break, ends the loop.
        for (std::size_t line = 0; line < dock.size();) {
            const auto next = dock.find('\n', line);
            if (next == std::string::npos) {
                out.append(dock, line);
                break;
            }
            // Takes the line with its break; the four spaces added after it already belong to the
            // next line.
            out.append(dock, line, next + 1 - line).append(4, ' ');
            line = next + 1;
        }
        // The first dock tells about how long the others are.
        if (i == 0) out.reserve(out.size() * data.docks.size() + outlineText.size());
    }
    // Puts back the bracket dropped from the outline, on a line of its own at the indentation of
    // "docks". The outline then goes on right behind its empty list, so members that follow the
    // docks are kept.
    out += "\n  ]";
    out.append(outlineText, listEnd);
    return out;
}

// The paths in the result are not examined here; unusablePathProblem does that as a separate step
// on the decoded data.
DockDataV5 decodeDockDataV5(std::string_view text) {
    return decodeJsonText<DockDataV5>(text);
}

// Gives a sentence about the first item, in document order, whose path holds a NUL, or no value
// when there is none. Operating systems take a path as text ended by a NUL, so "/a" followed by a
// NUL and "b" would name "/a". Widgets and undecoded elements are passed over, since item() gives
// null for them.
std::optional<std::string> unusablePathProblem(const DockDataV5& data) {
    // A name may hold the byte too; the sentence is shown, so it goes without.
    const auto visibleText = [](std::string text) {
        // The text is a copy, so the document keeps its bytes. A name made of a, NUL and b is
        // shown as ab.
        std::erase(text, '\0');
        return text;
    };
    for (const auto& dock : data.docks)
        for (const auto& element : dock.elements)
            if (const auto* item = element.item(); item && platform::holdsNul(item->path))
                return "The path of item '" + visibleText(item->name) + "' in dock '" +
                       visibleText(dock.metadata.name) + "' holds a NUL byte.";
    return std::nullopt;
}

}  // namespace wharfside
