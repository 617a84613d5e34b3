/*
 * Turns an assistant's JSON into a dock widget and lists the types it may choose from. Building
 * starts from the registry's template, lays the stored values of a same-type widget over it, drops
 * the host-owned fields, merges the patch and hands the resulting text to the type's automation
 * factory. Listing and building share one table of host-owned fields and the same "Debug"
 * exclusion. Nothing is kept between calls except constant tables, so the registry and the
 * arguments decide each result.
 */
#include "assistant/WharfsideMCPWidgets.h"

#include <cstdint>
#include <limits>
#include <map>

#include "assistant/WharfsideMCPValidation.h"
#include "bridge/ConfigurationPatch.h"
#include "bridge/MCPHostError.h"
#include "model/AnyDockWidget.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"

namespace wharfside::assistant {

namespace {

constexpr const char* kClicker = "com.wharfside.widget.clicker";

// Never returns, which buildWidget relies on: both of its catch blocks end here, so `built` holds
// a widget once they are passed.
[[noreturn]] void failWidget(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

Json parsedConfiguration(const AnyDockWidget& widget) {
    const Bytes data = widget.encodeConfiguration();
    return parseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// A whole number the configuration stores in the 64-bit integers; none for anything else.
std::optional<std::int64_t> storedInteger(const Json& configuration, const char* key) {
    const auto found = configuration.find(key);
    if (found == configuration.end() || !found->is_number_integer()) return std::nullopt;
    // An unsigned value above the signed maximum would change its value in the conversion below:
    // 9223372036854775808 would come out negative.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return found->get<std::int64_t>();
}

// A counter must be able to take one more step either way.
void checkCounterLimits(const Json& configuration) {
    const auto count = storedInteger(configuration, "count");
    const auto step = storedInteger(configuration, "step");
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    // The step is tested first so that neither `highest - *step` nor `lowest + *step` can
    // overflow; adding to the count directly could. With a step of 5, the count may run from
    // lowest + 5 to highest - 5.
    const bool valid = count && step && *step >= 1 && *count != lowest && *count <= highest - *step &&
                       *count >= lowest + *step;
    if (!valid) failWidget("Counter count and positive step must remain within integer limits");
}

}  // namespace

const std::vector<std::string>& hostOwnedConfigurationFields(const std::string& identifier) {
    static const std::map<std::string, std::vector<std::string>> fields = {
        {"com.wharfside.widget.stripe", {"hasAPIKey"}},
        {"com.wharfside.widget.shelf", {"cloudSyncEnabled"}},
        {"com.wharfside.widget.shelf.cloud", {"cloudSyncEnabled"}},
    };
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    const auto found = fields.find(identifier);
    return found == fields.end() ? none : found->second;
}

Json withoutHostOwnedFields(Json configuration, const std::string& identifier) {
    // Anything but an object passes through unchanged, since erasing by key throws on other JSON
    // types.
    if (configuration.is_object())
        for (const auto& field : hostOwnedConfigurationFields(identifier)) configuration.erase(field);
    return configuration;
}

bool isOfferedWidget(const WidgetRegistry& registry, const std::string& identifier) {
    const auto metadata = registry.metadata(identifier);
    return metadata && metadata->category != "Debug";
}

JSONValue widgetDescriptors(const WidgetRegistry& registry) {
    JSONValue::Array descriptors;
    for (const auto& metadata : registry.allMetadata()) {
        // Keep this test in step with isOfferedWidget, or the list would name types that
        // buildWidget refuses.
        if (metadata.category == "Debug") continue;
        Json descriptor = encodeJson(metadata);
        descriptor["configuration"] = registry.automationTemplate(metadata.identifier);
        if (const auto& owned = hostOwnedConfigurationFields(metadata.identifier); !owned.empty())
            descriptor["host_owned_configuration_fields"] = owned;
        descriptors.push_back(JSONValue::fromJson(descriptor));
    }
    return JSONValue::array(std::move(descriptors));
}

AnyDockWidget buildWidget(const WidgetRegistry& registry, const std::string& identifier, const Uuid& id,
                          const AnyDockWidget* existing, const JSONValue* configuration,
                          const platform::PathLook& look) {
    if (!isOfferedWidget(registry, identifier) || !registry.factory(identifier))
        failWidget("Widget unavailable in Wharfside 4");

    // The defaults, with what the widget stores now where it is of the same type.
    Json base = registry.automationTemplate(identifier);
    const bool updating = existing && existing->metadata().identifier == identifier;
    if (updating) {
        const Json stored = parsedConfiguration(*existing);
        if (!stored.is_object()) failWidget("Expected an object");
        // Whole top-level values are replaced, not merged: a template {a:1, b:2} with stored {b:5}
        // gives {a:1, b:5}, so keys the stored configuration lacks keep their defaults.
        for (const auto& [key, value] : stored.items()) base[key] = value;
    }
    // Runs after the overlay, because the stored configuration can bring a host-owned field back
    // in.
    base = withoutHostOwnedFields(std::move(base), identifier);
    static const JSONValue none = JSONValue::object({});
    const JSONValue::Object& patch = requireObject(configuration ? *configuration : none);

    // The live count belongs to the counter's own controls once it exists.
    if (existing && identifier == kClicker && patch.count("count"))
        failWidget("Use counter runtime actions to change its live count");
    const Json merged = bridge::mergeConfigurationPatch(JSONValue::object(patch).toJson(), base);

    std::optional<AnyDockWidget> built;
    try {
        const auto factory = registry.automationFactory(identifier);
        // Caught below as a std::exception, so the caller gets it as an invalid argument with the
        // "Invalid widget configuration: " prefix.
        if (!factory) throw std::runtime_error("Unknown widget type: " + identifier);
        built = (*factory)(id, bytesFromString(writeJson(merged, {.pretty = false, .escapeSlashes = false})),
                           look);
    } catch (const MCPHostError& error) {
        failWidget("Invalid widget configuration: " + error.message());
    } catch (const std::exception& error) {
        failWidget(std::string("Invalid widget configuration: ") + error.what());
    }
    // Checks what the built widget encodes rather than the merged input, and sits outside the try
    // so its message gets no prefix.
    if (identifier == kClicker) checkCounterLimits(parsedConfiguration(*built));
    return *built;
}

}  // namespace wharfside::assistant
