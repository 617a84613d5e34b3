/*
 * Builds the JSON schemas that tell an assistant which tools and native actions exist and what
 * arguments they take. Small helpers make single fragments, objectSchema() closes them into
 * objects that refuse unlisted keys, and toolCatalogue() sets them into one table and turns each
 * row into a descriptor. Names and fields that are needed twice have one source: the settings
 * schemas come from the settings field tables, and the action names offered by "perform_action"
 * are the keys of nativeActionSchemas(). The functions share no state and can be called in any
 * order.
 */
#include "assistant/WharfsideMCPCatalogue.h"

#include "assistant/WharfsideMCPDockSettings.h"
#include "assistant/WharfsideMCPGlobalSettings.h"

namespace wharfside::assistant {

namespace {

// Wraps the members as they are. Unlike objectSchema() it adds neither "required" nor
// "additionalProperties", so it suits fragments that describe a single value.
JSONValue schema(std::initializer_list<std::pair<const std::string, JSONValue>> members) {
    return JSONValue::object(JSONValue::Object(members));
}

// Gives the array form that both "enum" and a "type" with several alternatives need.
JSONValue names(std::initializer_list<const char*> list) {
    JSONValue::Array elements;
    for (const char* name : list) elements.push_back(JSONValue::string(name));
    return JSONValue::array(std::move(elements));
}

// In JSON Schema "format" is by default a note that validators may ignore, so a string that passes
// the schema can still be no UUID. Code that receives one has to parse it and handle failure, as
// unreadSource() does.
JSONValue uuid() {
    return schema({{"type", JSONValue::string("string")}, {"format", JSONValue::string("uuid")}});
}

// Constrains the type and nothing else: typed("object") lets any keys through, so whoever receives
// such a value must check its contents.
JSONValue typed(const char* type) {
    return schema({{"type", JSONValue::string(type)}});
}

// JSON Schema counts "maxLength" in characters, not bytes, so text outside ASCII may take more
// bytes than the number says. The limit is inclusive.
JSONValue boundedText(int maxLength) {
    return schema({{"type", JSONValue::string("string")}, {"maxLength", JSONValue::number(maxLength)}});
}

// Takes a finished array rather than a list of literals, because the action names of
// "perform_action" are collected at run time. The match is exact, including case: "General" passes
// and "general" does not.
JSONValue stringEnum(JSONValue choices) {
    return schema({{"type", JSONValue::string("string")}, {"enum", std::move(choices)}});
}

// Null is a value of its own here, so a patch can send it explicitly, which differs from leaving
// the key out.
JSONValue nullableText() {
    return schema({{"type", names({"string", "null"})}});
}

// Sets neither a minimum length nor uniqueness. That every existing UUID must occur exactly once
// is said only in the description of "reorder_items"; the schema accepts an empty list or a
// repeated id.
JSONValue uuidList() {
    return schema({{"type", JSONValue::string("array")}, {"items", uuid()}});
}

// Only the lower bound is fixed, and it is inclusive. The upper one depends on how many entries
// exist when the call arrives, which a schema built in advance cannot know.
JSONValue integerFrom(int minimum) {
    return schema({{"type", JSONValue::string("integer")}, {"minimum", JSONValue::number(minimum)}});
}

}  // namespace

// Each required name must also be a key of the properties. A misspelt one would be demanded by
// "required" and refused by "additionalProperties", so no object could satisfy the schema. With
// nothing required an empty array is written, not a missing key.
JSONValue objectSchema(const JSONValue::Object& properties, const std::vector<std::string>& required) {
    JSONValue::Array requiredNames;
    for (const auto& name : required) requiredNames.push_back(JSONValue::string(name));
    return JSONValue::object({{"type", JSONValue::string("object")},
                              {"properties", JSONValue::object(properties)},
                              {"required", JSONValue::array(std::move(requiredNames))},
                              {"additionalProperties", JSONValue::boolean(false)}});
}

// One set of keys serves "add_item" and "update_item". Nothing in it is marked as required, since
// a patch may carry a single key and a widget needs other keys than a file. The marks of an unread
// widget, "readable" and "source_item_id", are absent because such entries travel only inside
// blueprints.
JSONValue::Object itemPropertiesSchema() {
    return {
        {"kind", stringEnum(names({"application", "folder", "file", "widget"}))},
        {"path", boundedText(4096)},
        {"name", boundedText(200)},
        {"widget_type", typed("string")},
        {"configuration", typed("object")},
        {"customDisplayName", typed("string")},
        {"customVisibleName", typed("string")},
        {"displayNameMode", stringEnum(names({"name", "fullPath", "custom"}))},
        {"iconTintColor", nullableText()},
        {"alwaysDisplayName", typed("boolean")},
        {"hideFileExtension", typed("boolean")},
        {"customIconId",
         schema({{"type", names({"string", "null"})}, {"format", JSONValue::string("uuid")}})},
        {"folderOpenWithAppBundleID", nullableText()},
        {"folderBrowser", typed("object")},
    };
}

// Made from the table that importBlueprint() also validates against, so a field added there is
// offered and accepted together.
JSONValue dockSettingsSchema() {
    return settingsObjectSchema(dockSettingsFields());
}

JSONValue globalSettingsSchema() {
    return settingsObjectSchema(globalSettingsFields());
}

// The keys become the choices of "action" in "perform_action", so a new entry is offered to
// assistants at once and needs code that carries it out. The schemas themselves do not bind that
// tool's input, whose "parameters" is a free object; its description sends the assistant to
// "get_schema" for them.
JSONValue::Object nativeActionSchemas() {
    // For actions without parameters: an empty object passes, an object with any key does not.
    const auto none = objectSchema({}, {});
    // Holds the item alone; the dock is named by "dock_id", which "perform_action" takes beside
    // "parameters" and not inside them.
    const auto itemID = objectSchema({{"item_id", uuid()}}, {"item_id"});
    // Bounds are inclusive: a key code of 0 or 127 passes and 128 does not. "modifiers" must be
    // present but may be empty, and repeats are not excluded. "set_position" requires only "mode";
    // how the other keys go with "floating" or "fixed" is not expressed here.
    return {
        {"activate_item", itemID},
        {"reveal_item", itemID},
        {"set_hotkey",
         objectSchema(
             {{"key_code", schema({{"type", JSONValue::string("integer")},
                                   {"minimum", JSONValue::number(0)},
                                   {"maximum", JSONValue::number(127)}})},
              {"modifiers", schema({{"type", JSONValue::string("array")},
                                    {"items", stringEnum(names({"command", "control", "option", "shift"}))},
                                    {"maxItems", JSONValue::number(4)}})}},
             {"key_code", "modifiers"})},
        {"clear_hotkey", none},
        {"open_manager", none},
        {"open_settings",
         objectSchema({{"category", stringEnum(names({"General", "Behavior", "App Previews", "Notifications",
                                                      "Icon Library", "Import / Export", "Diagnostics",
                                                      "Integrations", "Brindle Services", "Updates"}))}},
                      {})},
        {"show_dock", none},
        {"hide_dock", none},
        {"toggle_collapse", none},
        {"set_position", objectSchema({{"mode", stringEnum(names({"floating", "fixed"}))},
                                       {"edge", stringEnum(names({"top", "bottom", "left", "right"}))},
                                       {"screen_id", typed("string")},
                                       {"x", typed("number")},
                                       {"y", typed("number")}},
                                      {"mode"})},
        {"assign_screen", objectSchema({{"fingerprint", typed("string")},
                                        {"label", typed("string")},
                                        {"instance_key", typed("string")}},
                                       {"fingerprint"})},
        {"remove_screen_assignment", objectSchema({{"index", integerFrom(0)}}, {"index"})},
        {"clear_screen_assignments", none},
        {"reorder_docks", objectSchema({{"dock_ids", uuidList()}}, {"dock_ids"})},
        {"configure_widget", itemID},
        {"open_accessibility_settings", none},
        {"open_screen_recording_settings", none},
        {"list_custom_icons", none},
        {"import_custom_icon", objectSchema({{"path", typed("string")}}, {"path"})},
        {"rename_custom_icon",
         objectSchema({{"icon_id", uuid()}, {"name", boundedText(200)}}, {"icon_id", "name"})},
        {"delete_custom_icon", objectSchema({{"icon_id", uuid()}}, {"icon_id"})},
        {"set_folder_opener", objectSchema({{"bundle_id", typed("string")}}, {"bundle_id"})},
    };
}

// Works in two steps: a table with one row per tool, then a loop that turns the rows into
// descriptors. The rows keep their order, so a tool's place in the table is its place in the
// catalogue.
std::vector<bridge::MCPToolDescriptor> toolCatalogue() {
    const JSONValue item = objectSchema(itemPropertiesSchema(), {});
    // For arguments whose shape is not fixed in advance or is checked elsewhere: the parameters of
    // an action depend on the action, and a blueprint is checked in full by importBlueprint().
    const JSONValue freeObject = typed("object");
    const JSONValue dockID = uuid();
    // The keys of the action map, which is ordered by its keys: already in ascending order.
    JSONValue::Array actions;
    // Only the names are used here; the parameter schemas stay out of the tool's input schema.
    for (const auto& [name, parameters] : nativeActionSchemas()) actions.push_back(JSONValue::string(name));

    // One value per tool, so a tool cannot be marked as both read-only and destructive. The value
    // none stands for tools that change something without being marked destructive, such as
    // "create_dock".
    enum Hints { none, readOnly, destructive };
    // Rows are filled by position, so the order of the fields matters. The names stand without the
    // "wharfside_" prefix, and the plain pointers are valid because they point to string literals.
    struct Entry {
        const char* name;
        const char* description;
        JSONValue::Object properties;
        std::vector<std::string> required;
        Hints hints;
    };
    // The argument names are part of the interface and differ on purpose of the row: the widget
    // action tools take "dockID" and "itemID", the others "dock_id" and "item_id". The same
    // spelling must appear in the properties and in the required list. Page sizes start at 1, up
    // to 100 docks in "list_docks" and up to 1000 items in "get_dock".
    const std::vector<Entry> entries = {
        {"get_confirmation_status",
         "Read native confirmation state; after approval retry the exact original call on this connection.",
         {{"confirmationId", uuid()}},
         {"confirmationId"},
         readOnly},
        {"list_widget_actions",
         "List currently available native runtime controls for a saved widget.",
         {{"dockID", uuid()}, {"itemID", uuid()}},
         {"dockID", "itemID"},
         readOnly},
        {"perform_widget_action",
         "Perform a currently available native widget control using its discovered parameters; confirmation "
         "requirements are returned by list_widget_actions.",
         {{"dockID", uuid()},
          {"itemID", uuid()},
          {"actionID", boundedText(4096)},
          {"parameters", freeObject}},
         {"dockID", "itemID", "actionID"},
         destructive},
        {"get_status",
         "Read Wharfside 4 version, capability boundaries and connection status.",
         {},
         {},
         readOnly},
        {"get_schema",
         "Read exact native V4 settings, widget defaults and supported action names. V4 differs from V5.",
         {},
         {},
         readOnly},
        {"list_docks",
         "List live docks and their stable UUIDs. Without arguments every dock in full; with \"limit\" "
         "(and \"cursor\" from the last page's \"next_cursor\") one page of them, or with \"summary\" true "
         "only each dock's id, name and item count, so a large setup fits one answer. A dock whose items "
         "do not fit carries the first of them and \"next_items_cursor\": read the rest with get_dock.",
         {{"limit", schema({{"type", JSONValue::string("integer")},
                            {"minimum", JSONValue::number(1)},
                            {"maximum", JSONValue::number(100)}})},
          {"cursor", uuid()},
          {"summary", typed("boolean")}},
         {},
         readOnly},
        {"get_dock",
         "Read one dock including complete editable settings, items and widget configuration. A dock too "
         "large for one answer, or one read with \"items_limit\" (and \"items_cursor\" from the last "
         "answer's \"next_items_cursor\"), comes with one page of its items, \"item_count\" and "
         "\"next_items_cursor\" (null after the last page). An item with \"readable\" false is a widget "
         "of a type this version cannot read: it can only be removed.",
         {{"dock_id", dockID},
          {"items_limit", schema({{"type", JSONValue::string("integer")},
                                  {"minimum", JSONValue::number(1)},
                                  {"maximum", JSONValue::number(1000)}})},
          {"items_cursor", uuid()}},
         {"dock_id"},
         readOnly},
        {"create_dock",
         "Create an empty dock through Wharfside's own dock creation and window lifecycle, then apply "
         "validated "
         "settings.",
         {{"settings", dockSettingsSchema()}},
         {},
         none},
        {"update_dock",
         "Patch dock settings through native setters. Validate all fields before changing state; unknown "
         "fields "
         "fail.",
         {{"dock_id", dockID}, {"settings", dockSettingsSchema()}},
         {"dock_id", "settings"},
         none},
        {"delete_dock",
         "Delete a dock and its items. Requires confirmation in Wharfside before execution.",
         {{"dock_id", dockID}},
         {"dock_id"},
         destructive},
        {"duplicate_dock",
         "Duplicate an existing dock with fresh native instance identities.",
         {{"dock_id", dockID}},
         {"dock_id"},
         none},
        {"list_widgets",
         "List the actual V4 widget registry and full default configurations. Supply configuration patches "
         "to "
         "add_item.",
         {},
         {},
         readOnly},
        {"add_item",
         "Add an application, folder, file or registered widget. Scripts are not a V4 widget capability. "
         "Answers with the added \"item\" and the \"dock\" summary (id, name, item_count).",
         {{"dock_id", dockID}, {"item", item}, {"index", integerFrom(0)}},
         {"dock_id", "item"},
         none},
        {"update_item",
         "Patch an item or widget configuration while preserving its identity and order. Answers with the "
         "updated \"item\" and the \"dock\" summary.",
         {{"dock_id", dockID}, {"item_id", uuid()}, {"item", item}},
         {"dock_id", "item_id", "item"},
         none},
        {"remove_item",
         "Remove one item from a dock. Answers with the \"removed\" id and the \"dock\" summary.",
         {{"dock_id", dockID}, {"item_id", uuid()}},
         {"dock_id", "item_id"},
         destructive},
        {"reorder_items",
         "Set the exact item order. Every existing UUID must occur exactly once. Answers with the \"dock\" "
         "summary.",
         {{"dock_id", dockID}, {"item_ids", uuidList()}},
         {"dock_id", "item_ids"},
         none},
        {"get_settings",
         "Read the editable global settings only; credentials are never returned.",
         {},
         {},
         readOnly},
        {"update_settings",
         "Patch global settings through native AppSettings setters.",
         {{"settings", globalSettingsSchema()}},
         {"settings"},
         none},
        {"list_displays",
         "List connected displays and IDs for set_position/assign_screen actions.",
         {},
         {},
         readOnly},
        {"find_applications",
         "Find installed applications in standard and user-configured application directories.",
         {{"query", boundedText(4096)}},
         {},
         readOnly},
        {"perform_action",
         "Run an explicitly supported native action. Use get_schema for arguments and native-only workflows.",
         {{"action", stringEnum(JSONValue::array(actions))}, {"dock_id", dockID}, {"parameters", freeObject}},
         {"action"},
         none},
        {"export_dock",
         "Export an in-memory portable MCP dock blueprint without credentials. A widget of a type this "
         "version cannot read is an entry marked \"readable\": false, without its configuration; "
         "import_dock copies it from the dock it came from.",
         {{"dock_id", dockID}},
         {"dock_id"},
         readOnly},
        {"import_dock",
         "Create a new dock from a validated MCP blueprint. Never replaces existing docks.",
         {{"blueprint", freeObject}},
         {"blueprint"},
         none},
        {"recommend_layout",
         "Return a non-mutating V4 layout blueprint based on stated work needs; review before import_dock.",
         {{"needs", boundedText(4096)}},
         {"needs"},
         readOnly},
    };

    std::vector<bridge::MCPToolDescriptor> catalogue;
    for (const auto& entry : entries) {
        JSONValue inputSchema;
        // Each schema is written out as text and read back, so a descriptor carries only what
        // survives as JSON. The try stands inside the loop so that a failure concerns one tool and
        // not the whole catalogue.
        try {
            inputSchema = JSONValue::parse(objectSchema(entry.properties, entry.required).text());
        } catch (const std::exception&) {
            // The tool stays listed with its name, description and hints; a reader of the
            // catalogue must therefore expect a null schema.
            inputSchema = JSONValue::null();
        }
        // The prefix is added here for all tools, and the consent prompt takes it off again for
        // display. The three flags at the end follow from the one hint: readOnly gives true,
        // false, true; destructive gives false, true, false; none gives false three times.
        catalogue.push_back({std::string("wharfside_") + entry.name, entry.description,
                             std::move(inputSchema), entry.hints == readOnly, entry.hints == destructive,
                             entry.hints == readOnly});
    }
    return catalogue;
}

}  // namespace wharfside::assistant
