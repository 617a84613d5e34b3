#pragma once

#include <string>
#include <vector>

#include "bridge/JSONValue.h"
#include "platform/JsonFwd.h"
#include "platform/PathState.h"
#include "platform/Uuid.h"

namespace wharfside {
class AnyDockWidget;
class WidgetRegistry;
}  // namespace wharfside

// The widget types as assistants see them and the way an assistant's configuration becomes a
// widget: the fields the application keeps to itself, the listing of the types that may be added,
// and the patch pipeline through the registry's automation factories. Errors are MCPHostError
// "invalid_argument" unless said otherwise.
namespace wharfside::assistant {

using bridge::JSONValue;

// Configuration fields only the application sets: "hasAPIKey" of the Stripe widget and
// "cloudSyncEnabled" of both shelves. Empty for every other type.
const std::vector<std::string>& hostOwnedConfigurationFields(const std::string& identifier);
// The configuration object without the host-owned fields of its type.
Json withoutHostOwnedFields(Json configuration, const std::string& identifier);

// Registered with metadata outside the "Debug" category: a type assistants are offered.
bool isOfferedWidget(const WidgetRegistry& registry, const std::string& identifier);
// The offered types by display name: each type's metadata, its full default configuration
// ("configuration") and, for three types, "host_owned_configuration_fields". A template's error
// passes through.
JSONValue widgetDescriptors(const WidgetRegistry& registry);

// Builds a widget of the type from an assistant's configuration patch (an object; none is an empty
// one). The base is the type's template, overlaid key by key with the existing widget's stored
// configuration when it is of the same type, without the host-owned fields; the patch is merged into
// it and the result goes through the type's automation factory, which proves that every value came
// through. A clicker keeps its live count out of updates and its count and step within the 64-bit
// integers. What the type's rule needs of paths it asks `look`. The widget gets `id`.
AnyDockWidget buildWidget(const WidgetRegistry& registry, const std::string& identifier, const Uuid& id,
                          const AnyDockWidget* existing, const JSONValue* patch,
                          const platform::PathLook& look);

}  // namespace wharfside::assistant
