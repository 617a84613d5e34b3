#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/JSONValue.h"
#include "platform/Uuid.h"

// The checks of an assistant's arguments against the small JSON Schema vocabulary the tool
// catalogue uses, the typed readers of single arguments and the value checks of settings fields.
// Every failure throws MCPHostError "invalid_argument" with one sentence and no details; the first
// failure ends a check. Lengths are counted in user-perceived characters.
namespace wharfside::assistant {

using bridge::JSONValue;

// Whether a value is of a JSON Schema type name ("null", "boolean", "number", "integer", "string",
// "array", "object").
bool jsonTypeMatches(const std::string& type, const JSONValue& value);
// Checks a value against a schema; `path` names the value in messages ("arguments.dock_id").
void validateArgument(const JSONValue& value, const JSONValue& schema, const std::string& path);

const JSONValue::Object& requireObject(const JSONValue& value);
// The member `key` of an object, or null where it has none.
const JSONValue* memberOf(const JSONValue::Object& object, std::string_view key);
// The text of the member `key`, or null where it has none or it is not a string.
const std::string* textMemberOf(const JSONValue::Object& object, std::string_view key);
Uuid requiredUUID(const JSONValue::Object& arguments, const std::string& key);
std::string requiredText(const JSONValue::Object& arguments, const std::string& key);
// The same for a path, which also refuses a text holding a NUL byte: the system would read it only
// up to the byte, as another path.
std::string requiredPath(const JSONValue::Object& arguments, const std::string& key);
// A path with a leading "~" (alone or before "/") taken in the user's home folder; any other path
// as it is.
std::string expandingTilde(const std::string& path);
// A position in a list of `count`: the end when no value is given.
std::size_t insertionIndex(const JSONValue* value, std::size_t count);

void validateBoolean(const JSONValue& value);
void validateNumber(const JSONValue& value, bool integer, double minimum, double maximum);
void validateText(const JSONValue& value, std::size_t maxLength,
                  const std::optional<std::vector<std::string>>& allowed = std::nullopt);
void validateColorHex(const JSONValue& value);
void validateNamedTextMap(const JSONValue& value);
void validateTextList(const JSONValue& value);

// User-perceived characters (extended grapheme clusters) of a UTF-8 text.
std::size_t characterCount(const std::string& text);
// A bound as messages write it: the shortest form that reads back, always with a fraction ("16.0").
std::string boundText(double value);

}  // namespace wharfside::assistant
