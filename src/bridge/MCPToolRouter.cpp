/*
 * Converts tool descriptors to and from JSON, shapes call results and errors, and sorts backing
 * tools into groups. Everything that groups goes through group(), which looks a tool's name up in
 * one fixed table; tools() and groupSummaries() both use it, so for the same input a summary's
 * count equals the length of that group's list. The group names offered in the discovery schema
 * are taken from groups(). The tables are function-local statics, built on first use and handed
 * out as const references.
 */
#include "bridge/MCPToolRouter.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "platform/DecodeError.h"

namespace wharfside::bridge {

namespace {

// Member paths of a message refer to this root.
const CodingPath kMessageRoot;

// Looks up one member, checks its kind through the given Json predicate and only then reads it.
// With the check first, a wrong kind surfaces as DecodeError and not as the JSON library's own
// type error. A member that is present but null counts as a wrong kind, not as missing.
template <class Read>
auto requiredMember(const Json& object, const char* key, bool (Json::*isKind)() const noexcept, Read read) {
    auto found = object.find(key);
    if (found == object.end()) throw DecodeError::keyNotFound({}, key);
    if (!((*found).*isKind)()) throw DecodeError::typeMismatch(kMessageRoot.appending(key), "value");
    return read(*found);
}

bool readBool(const Json& value) {
    return value.get<bool>();
}
std::string readText(const Json& value) {
    return value.get<std::string>();
}

}  // namespace

// The schema's presence is tested before the other members, so an object that lacks both
// "inputSchema" and "name" reports "inputSchema". The schema may be of any JSON kind. The values
// below fill the struct by position: two texts and three flags lie side by side, so swapping two
// of a kind would still compile.
MCPToolDescriptor MCPToolDescriptor::fromJson(const Json& value) {
    if (!value.is_object()) throw DecodeError::typeMismatch({}, "Dictionary");
    auto schema = value.find("inputSchema");
    if (schema == value.end()) throw DecodeError::keyNotFound({}, "inputSchema");
    return {requiredMember(value, "name", &Json::is_string, readText),
            requiredMember(value, "description", &Json::is_string, readText),
            JSONValue::fromJson(*schema),
            requiredMember(value, "readOnlyHint", &Json::is_boolean, readBool),
            requiredMember(value, "destructiveHint", &Json::is_boolean, readBool),
            requiredMember(value, "idempotentHint", &Json::is_boolean, readBool)};
}

Json MCPToolDescriptor::toJson() const {
    return {{"name", name},
            {"description", description},
            {"inputSchema", inputSchema.toJson()},
            {"readOnlyHint", readOnlyHint},
            {"destructiveHint", destructiveHint},
            {"idempotentHint", idempotentHint}};
}

// Starting from an explicit array makes an empty input come out as [] and not as null.
JSONValue descriptorList(const std::vector<MCPToolDescriptor>& descriptors) {
    Json list = Json::array();
    for (const auto& descriptor : descriptors) list.push_back(descriptor.toJson());
    return JSONValue::fromJson(list);
}

// An array [1, 2] becomes {"result": [1, 2]} and a null becomes {"result": null}, so the caller
// gets an object in every case.
JSONValue MCPToolOutput::structured(const JSONValue& result) {
    if (result.objectValue()) return result;
    return JSONValue::object({{"result", result}});
}

JSONValue MCPToolOutput::error(MCPErrorCode code, const std::string& message,
                               const std::optional<JSONValue>& details) {
    std::string codeText(toRaw(code));
    // The code given by the caller stands unless details hold a text "hostCode"; a number there
    // changes nothing. The details are passed on whole, "hostCode" included, and become null when
    // there are none.
    if (details)
        if (const JSONValue* hostCode = (*details)["hostCode"])
            if (const std::string* text = hostCode->stringValue()) codeText = *text;
    return JSONValue::object({{"code", JSONValue::string(codeText)},
                              {"message", JSONValue::string(message)},
                              {"details", details.value_or(JSONValue::null())}});
}

namespace MCPToolRouter {

namespace {

struct GroupRow {
    const char* group;
    std::vector<const char*> tools;
};

// Each group name here must also appear in groups(), or its tools would be counted in no summary
// and their group would be missing from the discovery enum. "other" has no row because it is the
// fallback. A new row needs the array size raised too.
const std::array<GroupRow, 4>& groupTable() {
    static const std::array<GroupRow, 4> table = {{
        {"docks",
         {"wharfside_get_status", "wharfside_get_schema", "wharfside_list_docks", "wharfside_get_dock",
          "wharfside_create_dock", "wharfside_update_dock", "wharfside_delete_dock",
          "wharfside_duplicate_dock", "wharfside_reorder_docks", "wharfside_get_settings",
          "wharfside_update_settings", "wharfside_get_native_settings", "wharfside_update_native_settings",
          "wharfside_list_displays", "wharfside_recommend_layout"}},
        {"items",
         {"wharfside_list_widgets", "wharfside_find_applications", "wharfside_add_item",
          "wharfside_update_item", "wharfside_remove_item", "wharfside_reorder_items"}},
        {"runtime",
         {"wharfside_list_widget_actions", "wharfside_perform_widget_action", "wharfside_perform_action",
          "wharfside_get_confirmation_status"}},
        {"library",
         {"wharfside_list_icons", "wharfside_import_icon", "wharfside_delete_icon", "wharfside_export_dock",
          "wharfside_import_dock"}},
    }};
    return table;
}

JSONValue text(const char* value) {
    return JSONValue::string(value);
}

// Builds the schema of a tool's arguments. Unknown properties are refused, so object({}, {})
// describes a call that takes no arguments at all; "required" is then an empty array.
JSONValue object(JSONValue::Object properties, std::vector<const char*> required) {
    JSONValue::Array names;
    for (const char* name : required) names.push_back(text(name));
    return JSONValue::object({{"type", text("object")},
                              {"properties", JSONValue::object(properties)},
                              {"required", JSONValue::array(std::move(names))},
                              {"additionalProperties", JSONValue::boolean(false)}});
}

// "arguments" is described only as an object, since its members depend on which backing tool
// "name" selects.
JSONValue::Object routerArguments() {
    return {{"name", JSONValue::object({{"type", text("string")}})},
            {"arguments", JSONValue::object({{"type", text("object")}})}};
}

}  // namespace

// The order here is the order of the summaries and of the enum in the discovery schema.
const std::vector<Group>& groups() {
    static const std::vector<Group> list = {
        {"docks", "Dock layout, appearance, displays and global settings"},
        {"items", "Applications, files, folders, widgets and item order"},
        {"runtime", "Current widget and app actions"},
        {"library", "Custom icons and portable dock blueprints"},
        {"other", "New host tools not yet assigned to a group"},
    };
    return list;
}

// The three flags that end each entry are read-only, destructive and idempotent, in that order.
// wharfside_read_tool has true, false, false: it changes nothing, yet is not declared idempotent.
// The lambda runs once, when the static is first initialised.
const std::vector<MCPToolDescriptor>& routerDescriptors() {
    static const std::vector<MCPToolDescriptor> list = [] {
        JSONValue::Array groupNames;
        for (const auto& entry : groups()) groupNames.push_back(JSONValue::string(entry.name));
        const JSONValue groupProperty =
            JSONValue::object({{"type", text("string")}, {"enum", JSONValue::array(std::move(groupNames))}});
        return std::vector<MCPToolDescriptor>{
            {"wharfside_list_tool_groups", "List focused Wharfside tool groups and counts.", object({}, {}),
             true, false, true},
            {"wharfside_discover_tools", "Get exact backing tool schemas for one group.",
             object({{"group", groupProperty}}, {"group"}), true, false, true},
            {"wharfside_read_tool", "Run a discovered read-only backing tool with its exact arguments.",
             object(routerArguments(), {"name", "arguments"}), true, false, false},
            {"wharfside_change_tool",
             "Run a discovered changing backing tool with its exact arguments and native consent.",
             object(routerArguments(), {"name", "arguments"}), false, true, false},
        };
    }();
    return list;
}

// Compares the whole name, case included, and the first row that holds it wins.
// "wharfside_add_item" gives "items", while a router tool's own name gives "other", as no row
// lists it.
std::string group(const std::string& toolName) {
    for (const auto& row : groupTable())
        for (const char* name : row.tools)
            if (toolName == name) return row.group;
    return "other";
}

std::vector<MCPToolDescriptor> tools(const std::string& groupName,
                                     const std::vector<MCPToolDescriptor>& from) {
    std::vector<MCPToolDescriptor> result;
    std::copy_if(from.begin(), from.end(), std::back_inserter(result),
                 [&](const MCPToolDescriptor& descriptor) { return group(descriptor.name) == groupName; });
    return result;
}

JSONValue groupSummaries(const std::vector<MCPToolDescriptor>& descriptors) {
    JSONValue::Array summaries;
    for (const auto& entry : groups()) {
        const auto count =
            std::count_if(descriptors.begin(), descriptors.end(),
                          [&](const MCPToolDescriptor& d) { return group(d.name) == entry.name; });
        // A group without tools is left out, so three dock tools and one unknown tool yield just
        // "docks" with 3 and "other" with 1.
        if (count == 0) continue;
        summaries.push_back(JSONValue::object({{"name", JSONValue::string(entry.name)},
                                               {"description", JSONValue::string(entry.description)},
                                               {"count", JSONValue::number(static_cast<double>(count))}}));
    }
    return JSONValue::object({{"groups", JSONValue::array(std::move(summaries))}});
}

// Host descriptors other than the two status tools are dropped here, even one named like a router
// tool, so each router tool appears exactly once. If the host offers neither status tool, the
// result is the router tools alone.
std::vector<MCPToolDescriptor> listed(const std::vector<MCPToolDescriptor>& descriptors) {
    std::vector<MCPToolDescriptor> result;
    std::copy_if(descriptors.begin(), descriptors.end(), std::back_inserter(result),
                 [](const MCPToolDescriptor& d) {
                     return d.name == "wharfside_get_status" || d.name == "wharfside_get_confirmation_status";
                 });
    result.insert(result.end(), routerDescriptors().begin(), routerDescriptors().end());
    return result;
}

}  // namespace MCPToolRouter

}  // namespace wharfside::bridge
