#pragma once

#include <string>
#include <vector>

#include "bridge/JSONValue.h"
#include "bridge/MCPToolRouter.h"

// The backing tools the application offers to assistants: names, descriptions, input schemas and
// hints, and the parameter schemas of the native actions. Plain data, built anew on every call.
namespace wharfside::assistant {

using bridge::JSONValue;

// {"type": "object", "properties": ..., "required": [...], "additionalProperties": false}
JSONValue objectSchema(const JSONValue::Object& properties, const std::vector<std::string>& required);
// The item object's properties ("kind", "path", "name", ...).
JSONValue::Object itemPropertiesSchema();
// The schemas of the "settings" arguments: one property per field of the dock and the global
// settings tables, none required, no other key allowed.
JSONValue dockSettingsSchema();
JSONValue globalSettingsSchema();
// Native action name to the object schema of its "parameters" (22 actions).
JSONValue::Object nativeActionSchemas();
// The 24 backing tools in catalogue order.
std::vector<bridge::MCPToolDescriptor> toolCatalogue();

}  // namespace wharfside::assistant
