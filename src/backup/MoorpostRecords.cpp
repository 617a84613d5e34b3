// The records of a share package's "moorpost.json": required keys always written and always read,
// optional ones written only when present; unknown keys are ignored.
#include "WharfsideBackupBundleService.h"
#include "platform/JsonCoding.h"

namespace wharfside {

using Service = WharfsideBackupBundleService;

// Turns the share package's records into JSON and back, with one decode and encode pair for each
// record type. The package coder hands its docks and assets to their own coders, docks hand on
// their elements, and elements their item or widget, so the nesting of the JSON follows that of
// the types. Decoding passes the coding path along with the view. The two halves of a pair must
// use the same key names and agree on which keys are optional, or a written package will not read
// back.
Service::MoorpostAsset Coder<Service::MoorpostAsset>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The values fill the struct by position, so their order must follow its field order. Several
    // are strings, and a swap between those would still compile.
    return {r.required<std::string>("id"), r.required<std::string>("role"),
            r.required<std::string>("filename"), r.optional<std::string>("sourceElementID"),
            r.optional<std::string>("sourceCustomIconID")};
}

// Both source keys are optional; an asset made from the desktop's picture of an item without a
// custom icon id has no sourceCustomIconID.
Json Coder<Service::MoorpostAsset>::encode(const Service::MoorpostAsset& a) {
    return JsonObject()
        .set("id", a.id)
        .set("role", a.role)
        .set("filename", a.filename)
        .setIfPresent("sourceElementID", a.sourceElementID)
        .setIfPresent("sourceCustomIconID", a.sourceCustomIconID);
}

Service::MoorpostItem Coder<Service::MoorpostItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Filled by field name, so the order of these lines does not have to follow the struct, unlike
    // in the asset and widget decoders.
    Service::MoorpostItem i;
    i.id = r.required<std::string>("id");
    i.name = r.required<std::string>("name");
    i.displayName = r.required<std::string>("displayName");
    i.tooltipName = r.required<std::string>("tooltipName");
    i.kind = r.required<std::string>("kind");
    i.bundleID = r.optional<std::string>("bundleID");
    i.sanitizedPath = r.required<std::string>("sanitizedPath");
    i.pathLabel = r.required<std::string>("pathLabel");
    i.customDisplayName = r.optional<std::string>("customDisplayName");
    i.displayNameMode = r.required<std::string>("displayNameMode");
    i.customVisibleName = r.optional<std::string>("customVisibleName");
    i.iconTintColor = r.optional<std::string>("iconTintColor");
    // The two flags are optional and not false by default, so "not set" stays distinct from an
    // explicit false after a round trip.
    i.alwaysDisplayName = r.optional<bool>("alwaysDisplayName");
    i.hideFileExtension = r.optional<bool>("hideFileExtension");
    i.folderOpenWithAppBundleID = r.optional<std::string>("folderOpenWithAppBundleID");
    i.folderBrowser = r.optional<FolderBrowserSettings>("folderBrowser");
    // Refers to the id of an entry in the package's assets list; it is absent when the item was
    // exported without a picture.
    i.iconAssetID = r.optional<std::string>("iconAssetID");
    return i;
}

// A new field needs a line here and one in decode, with the same key; use setIfPresent where
// decode reads it as optional.
Json Coder<Service::MoorpostItem>::encode(const Service::MoorpostItem& i) {
    return JsonObject()
        .set("id", i.id)
        .set("name", i.name)
        .set("displayName", i.displayName)
        .set("tooltipName", i.tooltipName)
        .set("kind", i.kind)
        .setIfPresent("bundleID", i.bundleID)
        .set("sanitizedPath", i.sanitizedPath)
        .set("pathLabel", i.pathLabel)
        .setIfPresent("customDisplayName", i.customDisplayName)
        .set("displayNameMode", i.displayNameMode)
        .setIfPresent("customVisibleName", i.customVisibleName)
        .setIfPresent("iconTintColor", i.iconTintColor)
        .setIfPresent("alwaysDisplayName", i.alwaysDisplayName)
        .setIfPresent("hideFileExtension", i.hideFileExtension)
        .setIfPresent("folderOpenWithAppBundleID", i.folderOpenWithAppBundleID)
        .setIfPresent("folderBrowser", i.folderBrowser)
        .setIfPresent("iconAssetID", i.iconAssetID);
}

Service::MoorpostWidget Coder<Service::MoorpostWidget>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Filled by position as well. A missing configurationOmitted reads as false, which matches
    // encode leaving the key out for false.
    return {r.required<std::string>("id"),
            r.required<std::string>("widgetIdentifier"),
            r.required<Bytes>("configurationData"),
            r.optional<std::string>("configurationJSON"),
            r.optional<std::string>("presentationJSON"),
            r.valueOr<bool>("configurationOmitted", false)};
}

Json Coder<Service::MoorpostWidget>::encode(const Service::MoorpostWidget& w) {
    // The omitted flag is written only when true; false becomes an empty optional and its key is
    // dropped. The configurationData key is written even when the bytes are empty.
    return JsonObject()
        .set("id", w.id)
        .set("widgetIdentifier", w.widgetIdentifier)
        .set("configurationData", w.configurationData)
        .setIfPresent("configurationJSON", w.configurationJSON)
        .setIfPresent("presentationJSON", w.presentationJSON)
        .setIfPresent("configurationOmitted", w.configurationOmitted ? std::optional(true) : std::nullopt);
}

Service::MoorpostElement Coder<Service::MoorpostElement>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Both item and widget are optional here; the exporter fills exactly one of them, the one that
    // type names.
    return {r.required<std::string>("id"), r.required<std::string>("type"),
            r.optional<Service::MoorpostItem>("item"), r.optional<Service::MoorpostWidget>("widget")};
}

// The side that is not set leaves no key, so an item element has no "widget" entry at all.
Json Coder<Service::MoorpostElement>::encode(const Service::MoorpostElement& e) {
    return JsonObject()
        .set("id", e.id)
        .set("type", e.type)
        .setIfPresent("item", e.item)
        .setIfPresent("widget", e.widget);
}

Service::MoorpostDock Coder<Service::MoorpostDock>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    Service::MoorpostDock d;
    d.id = r.required<std::string>("id");
    d.name = r.required<std::string>("name");
    d.appearance = r.required<DockDataV5::DockAppearance>("appearance");
    d.behavior = r.required<DockDataV5::DockBehavior>("behavior");
    d.position = r.required<DockDataV5::DockPosition>("position");
    // Optional, so a dock without assignments is told apart from one with an empty list.
    d.screenAssignments = r.optional<std::vector<DockDataV5::ScreenAssignmentData>>("screenAssignments");
    // Elements keep the order of the array, which on export is the stored order of the dock's
    // readable elements.
    d.elements = r.required<std::vector<Service::MoorpostElement>>("elements");
    return d;
}

// The elements key is written even for a dock with no elements, because decode requires it.
Json Coder<Service::MoorpostDock>::encode(const Service::MoorpostDock& d) {
    return JsonObject()
        .set("id", d.id)
        .set("name", d.name)
        .set("appearance", d.appearance)
        .set("behavior", d.behavior)
        .set("position", d.position)
        .setIfPresent("screenAssignments", d.screenAssignments)
        .set("elements", d.elements);
}

Service::MoorpostPackage Coder<Service::MoorpostPackage>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    Service::MoorpostPackage p;
    // The schema name and version are taken over as read; nothing here compares them with an
    // expected value, so a caller that cares has to do so.
    p.schema = r.required<std::string>("schema");
    p.schemaVersion = r.required<std::int64_t>("schemaVersion");
    p.exportedAt = r.required<Date>("exportedAt");
    p.source = r.required<std::string>("source");
    // The version of the dock data the package was made from, separate from schemaVersion, which
    // belongs to the package format.
    p.dockDataVersion = r.required<std::int64_t>("dockDataVersion");
    p.docks = r.required<std::vector<Service::MoorpostDock>>("docks");
    p.assets = r.required<std::vector<Service::MoorpostAsset>>("assets");
    return p;
}

// The exporter sets the date, dock data version, docks and assets; schema, schemaVersion and
// source go out with the values the struct starts with, so changing those defaults changes what is
// written.
Json Coder<Service::MoorpostPackage>::encode(const Service::MoorpostPackage& p) {
    return JsonObject()
        .set("schema", p.schema)
        .set("schemaVersion", p.schemaVersion)
        .set("exportedAt", p.exportedAt)
        .set("source", p.source)
        .set("dockDataVersion", p.dockDataVersion)
        .set("docks", p.docks)
        .set("assets", p.assets);
}

}  // namespace wharfside
