/*
 * Keeps the table of widget types and uses it to turn stored widget records into widgets and back.
 * Registration fills the table under an exclusive lock, while lookups share the lock and hand out
 * copies, so no registered callable runs while it is held. The coder at the end goes through the
 * shared registry, so a type must be registered before a dock that uses it is decoded.
 */
#include "WidgetRegistry.h"

#include <algorithm>
#include <mutex>

#include "bridge/ConfigurationPatch.h"
#include "platform/JsonCoding.h"
#include "platform/PlatformInfo.h"

namespace wharfside {

WidgetRegistry& WidgetRegistry::shared() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static WidgetRegistry registry;
    return registry;
}

void WidgetRegistry::registerType(const WidgetMetadata& metadata, Factory factory,
                                  TemplateProvider automationTemplate, AutomationFactory automationFactory) {
    std::unique_lock lock(mutex_);
    entries_[metadata.identifier] =
        Entry{metadata, std::move(factory), std::move(automationTemplate), std::move(automationFactory)};
}

std::optional<WidgetRegistry::Factory> WidgetRegistry::factory(const std::string& identifier) const {
    std::shared_lock lock(mutex_);
    auto it = entries_.find(identifier);
    if (it == entries_.end()) return std::nullopt;
    // The wrapper owns a copy of the factory, so it stays usable after the lock is released and
    // even if the identifier is registered again.
    return Factory([factory = it->second.factory](const Uuid& id, const std::optional<Bytes>& data) {
        AnyDockWidget widget = factory(id, data);
        // A widget that already keeps its bytes is left alone: factories made by
        // registerWidgetOfPaths have stored them with the reason they were unreadable, and a
        // second call would pass no reason.
        if (data && !widget.keepsStoredConfiguration()) widget.keepStoredConfiguration(*data, std::nullopt);
        return widget;
    });
}

std::string WidgetRegistry::unreadableReason(const DecodeError& error) {
    std::string path;
    // Joins the non-empty components with dots: "style", "" and "size" give "style.size". An empty
    // path means the fault lies with the top-level value, which the phrases below word
    // differently.
    for (const auto& component : error.codingPath())
        if (!component.empty()) path += (path.empty() ? "" : ".") + component;
    const std::string where = path.empty() ? std::string() : " in \"" + path + "\"";
    switch (error.kind()) {
        case DecodeError::Kind::KeyNotFound:
            return "\"" + error.subject() + "\" is missing" + where;
        case DecodeError::Kind::TypeMismatch:
            return path.empty() ? "it is not a settings record"
                                : "\"" + path + "\" is not of the kind expected (" + error.subject() + ")";
        case DecodeError::Kind::ValueNotFound:
            return path.empty() ? "it is empty" : "\"" + path + "\" is empty";
        case DecodeError::Kind::DataCorrupted:
            break;
    }
    return (path.empty() ? std::string() : "\"" + path + "\": ") + error.description();
}

std::optional<WidgetRegistry::AutomationFactory> WidgetRegistry::automationFactory(
    const std::string& identifier) const {
    std::shared_lock lock(mutex_);
    auto it = entries_.find(identifier);
    // An empty std::function counts as none, because calling it would throw
    // std::bad_function_call.
    if (it == entries_.end() || !it->second.automationFactory) return std::nullopt;
    return it->second.automationFactory;
}

std::optional<WidgetMetadata> WidgetRegistry::metadata(const std::string& identifier) const {
    std::shared_lock lock(mutex_);
    auto it = entries_.find(identifier);
    if (it == entries_.end()) return std::nullopt;
    return it->second.metadata;
}

std::vector<WidgetMetadata> WidgetRegistry::allMetadata() const {
    std::vector<WidgetMetadata> result;
    {
        std::shared_lock lock(mutex_);
        for (const auto& [identifier, entry] : entries_) result.push_back(entry.metadata);
    }
    // The map yields entries by identifier, and the stable sort keeps that order for equal display
    // names. The comparison is by character code, so "Zoom" comes before "apple".
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.displayName < b.displayName; });
    return result;
}

Json WidgetRegistry::automationTemplate(const std::string& identifier) const {
    TemplateProvider provider;
    {
        std::shared_lock lock(mutex_);
        auto it = entries_.find(identifier);
        if (it == entries_.end()) throw UnknownWidgetTypeError();
        // Copied out so that the provider, which builds and encodes a whole widget, does not hold
        // up registration.
        provider = it->second.automationTemplate;
    }
    return provider();
}

bool WidgetRegistry::isEmpty() const {
    std::shared_lock lock(mutex_);
    return entries_.empty();
}

bool WidgetRegistry::echoChecksRun() {
    // Older systems built the widget without proving the assistant's values.
    return platform::PlatformInfo::majorVersion() >= 13;
}

void WidgetRegistry::checkEcho(const Bytes& requested, const Bytes& actual) {
    bridge::validateConfigurationPatch(parseJson(textOf(requested)), parseJson(textOf(actual)),
                                       "configuration");
}

Json WidgetRegistry::templateFrom(const Bytes& encoded, std::span<const std::string_view> optionalFields) {
    Json result = parseJson(textOf(encoded));
    // A configuration that does not encode as an object is replaced by an empty one, so that keys
    // can be added below.
    if (!result.is_object()) result = Json::object();
    for (const std::string_view field : optionalFields) {
        const std::string key(field);
        // Only absent keys become null: {"a": 1} with optional fields a and b gives {"a": 1, "b":
        // null}.
        if (!result.contains(key)) result[key] = nullptr;
    }
    return result;
}

AnyDockWidget Coder<AnyDockWidget>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    const auto id = reader.required<Uuid>("id");
    const auto identifier = reader.required<std::string>("widgetIdentifier");
    const auto configuration = reader.required<Bytes>("configurationData");
    auto factory = WidgetRegistry::shared().factory(identifier);
    // An unknown type fails the decoding, whereas unreadable configuration bytes of a known type
    // still give a widget with default settings.
    if (!factory) throw DecodeError::dataCorrupted(path, "Unknown widget identifier: " + identifier);
    return (*factory)(id, configuration);
}

Json Coder<AnyDockWidget>::encode(const AnyDockWidget& widget) {
    return JsonObject()
        .set("id", encodeJson(widget.id()))
        .set("widgetIdentifier", widget.metadata().identifier)
        .set("configurationData", encodeJson(widget.encodeConfiguration()));
}

}  // namespace wharfside
