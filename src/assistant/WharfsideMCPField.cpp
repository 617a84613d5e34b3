/*
 * Supplies the shared pieces the field builders assemble: schema fragments, the check for boolean
 * maps, the two error raisers and the converters between JSON and standard containers. A builder
 * pairs a schema with a check and, for lists and maps, with two converters, so a limit changed in
 * a schema has to change in its check too. The converters from JSON dereference without testing
 * and rely on the check having run first.
 */
#include "assistant/WharfsideMCPField.h"

namespace wharfside::assistant {

namespace {

JSONValue::Object boundedTextSchema(double maxLength) {
    return {{"type", JSONValue::string("string")}, {"maxLength", JSONValue::number(maxLength)}};
}

}  // namespace

void validateNamedBooleanMap(const JSONValue& value) {
    const auto* members = value.objectValue();
    bool valid = members && members->size() <= 200;
    // A value that is not an object, or holds over 200 members, skips this scan, so the null
    // pointer is not dereferenced.
    if (valid)
        for (const auto& [key, member] : *members)
            if (key.empty() || characterCount(key) > 512) valid = false;
    if (!valid) throw MCPHostError::invalidArgument("Expected at most 200 named boolean values");
    // This tests whether the member is a boolean at all, not whether it is true: false passes,
    // while 1 or "true" is refused. namedBooleanMap() dereferences the same result.
    for (const auto& [key, member] : *members)
        if (!member.boolValue()) throw MCPHostError::invalidArgument("Expected a boolean");
}

JSONValue::Object booleanSchema() {
    return {{"type", JSONValue::string("boolean")}};
}

JSONValue::Object numberSchema(bool integer, double minimum, double maximum) {
    return {{"type", JSONValue::string(integer ? "integer" : "number")},
            {"minimum", JSONValue::number(minimum)},
            {"maximum", JSONValue::number(maximum)}};
}

// The enum member appears only when a list is given, and the length limit stays beside it.
JSONValue::Object textSchema(std::size_t maxLength, const std::optional<std::vector<std::string>>& allowed) {
    auto schema = boundedTextSchema(static_cast<double>(maxLength));
    if (allowed) schema.emplace("enum", textListValue(*allowed));
    return schema;
}

// Six hex digits with two optional more: "#1A2B3C" and "#1A2B3C80" match, "#FFF" does not.
JSONValue::Object colorSchema() {
    return {{"type", JSONValue::string("string")},
            {"pattern", JSONValue::string("^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$")}};
}

JSONValue::Object textListSchema() {
    return {{"type", JSONValue::string("array")},
            {"maxItems", JSONValue::number(200)},
            {"items", JSONValue::object(boundedTextSchema(4096))}};
}

JSONValue::Object namedTextMapSchema() {
    return {{"type", JSONValue::string("object")},
            {"additionalProperties", JSONValue::object(boundedTextSchema(4096))},
            {"maxProperties", JSONValue::number(200)}};
}

// States the entry limit and value type; the key length of 1 to 512 is enforced by
// validateNamedBooleanMap() alone.
JSONValue::Object namedBooleanMapSchema() {
    return {{"type", JSONValue::string("object")},
            {"additionalProperties", JSONValue::object(booleanSchema())},
            {"maxProperties", JSONValue::number(200)}};
}

void failUnknownSetting(const std::string& key) {
    throw MCPHostError::invalidArgument("Unknown or read-only setting: " + key);
}

// The key goes in front so that a patch with several settings shows which one was refused, as in
// "previewWidth: " followed by the check's sentence.
void failSettingValue(const std::string& key, const MCPHostError& error) {
    // The check's own code is not carried over: a refused value is always an invalid argument.
    throw MCPHostError::invalidArgument(key + ": " + error.message());
}

JSONValue textListValue(const std::vector<std::string>& list) {
    JSONValue::Array elements;
    for (const auto& entry : list) elements.push_back(JSONValue::string(entry));
    return JSONValue::array(std::move(elements));
}

// Needs an array holding strings only; an empty array gives an empty list.
std::vector<std::string> textList(const JSONValue& value) {
    std::vector<std::string> list;
    for (const auto& element : *value.arrayValue()) list.push_back(*element.stringValue());
    return list;
}

JSONValue namedTextMapValue(const std::map<std::string, std::string>& map) {
    JSONValue::Object members;
    for (const auto& [key, entry] : map) members.emplace(key, JSONValue::string(entry));
    return JSONValue::object(members);
}

std::map<std::string, std::string> namedTextMap(const JSONValue& value) {
    std::map<std::string, std::string> map;
    for (const auto& [key, member] : *value.objectValue()) map.emplace(key, *member.stringValue());
    return map;
}

JSONValue namedBooleanMapValue(const std::map<std::string, bool>& map) {
    JSONValue::Object members;
    for (const auto& [key, entry] : map) members.emplace(key, JSONValue::boolean(entry));
    return JSONValue::object(members);
}

std::map<std::string, bool> namedBooleanMap(const JSONValue& value) {
    std::map<std::string, bool> map;
    for (const auto& [key, member] : *value.objectValue()) map.emplace(key, *member.boolValue());
    return map;
}

}  // namespace wharfside::assistant
