#pragma once

#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnyDockWidget.h"
#include "platform/DecodeError.h"

namespace wharfside {

// Asked for a widget type that no one registered.
class UnknownWidgetTypeError : public std::runtime_error {
  public:
    UnknownWidgetTypeError() : std::runtime_error("Unknown widget type") {}
    static constexpr const char* domain = "Wharfside.MCP";
    static constexpr int code = 2;
};

// The widget types the application knows, by identifier (exact, case-sensitive). The application
// registers its built-in types once at start, before any dock is read.
class WidgetRegistry {
  public:
    // Builds a widget with the given id from stored configuration bytes; never fails: bytes that are
    // missing or unreadable give the type's default configuration.
    using Factory = std::function<AnyDockWidget(const Uuid& id, const std::optional<Bytes>& configuration)>;
    // The type's default configuration as a JSON object, for automation clients.
    using TemplateProvider = std::function<Json()>;

    static WidgetRegistry& shared();

    template <DockWidgetType W>
    void registerWidget() {
        using Configuration = typename W::Configuration;
        Factory factory = [](const Uuid& id, const std::optional<Bytes>& data) {
            return AnyDockWidget(W{id, configurationFromBytes<Configuration>(data)});
        };
        registerType(W::metadata(), std::move(factory),
                     [] { return Coder<Configuration>::encode(Configuration{}); });
    }

    // Registering an identifier again replaces its entries.
    void registerType(const WidgetMetadata& metadata, Factory factory, TemplateProvider automationTemplate);

    std::optional<Factory> factory(const std::string& identifier) const;
    std::optional<WidgetMetadata> metadata(const std::string& identifier) const;
    // Every registered type, ordered by display name.
    std::vector<WidgetMetadata> allMetadata() const;
    // Throws UnknownWidgetTypeError for an identifier that is not registered.
    Json automationTemplate(const std::string& identifier) const;
    bool isEmpty() const;

    // Decodes configuration bytes, or gives the default configuration when they are missing or unreadable.
    template <class C>
    static C configurationFromBytes(const std::optional<Bytes>& data) {
        if (data) {
            try {
                return decodeJsonText<C>(
                    std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            } catch (const DecodeError&) {
            }
        }
        return C{};
    }

  private:
    struct Entry {
        WidgetMetadata metadata;
        Factory factory;
        TemplateProvider automationTemplate;
    };
    mutable std::shared_mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace wharfside
