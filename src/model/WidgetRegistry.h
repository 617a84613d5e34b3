#pragma once

#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "AnyDockWidget.h"
#include "platform/DecodeError.h"
#include "platform/PathState.h"

namespace wharfside {

// Asked for a widget type that no one registered.
class UnknownWidgetTypeError : public std::runtime_error {
  public:
    UnknownWidgetTypeError() : std::runtime_error("Unknown widget type") {}
    static constexpr const char* domain = "Wharfside.MCP";
    static constexpr int code = 2;
};

// A configuration an assistant gave breaks its widget type's rule.
class InvalidWidgetConfigurationError : public std::runtime_error {
  public:
    explicit InvalidWidgetConfigurationError(const std::string& identifier)
        : std::runtime_error("Invalid widget configuration for " + identifier) {}
    static constexpr const char* domain = "Wharfside.MCP";
    static constexpr int code = 1;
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
    // Builds a widget with the given id from an assistant's configuration bytes, strictly: throws
    // DecodeError, InvalidWidgetConfigurationError, EncodeError or MCPHostError "invalid_argument".
    // What its rule needs to know of paths it asks `look`, never the disk: the caller learnt it on a
    // question thread (and `look` may end the building to learn more, see platform/DiskFacts.h).
    using AutomationFactory = std::function<AnyDockWidget(const Uuid& id, const Bytes& configuration,
                                                          const platform::PathLook& look)>;

    // What a type may add to its building. The rule is what an assistant's configuration must satisfy,
    // about the paths it names too (a rule of paths); the final step runs on every configuration the
    // type's factory builds, read or default, and sets what the configuration may not decide for
    // itself.
    template <class C>
    using Rule = std::function<bool(const C&)>;
    template <class C>
    using PathRule = std::function<bool(const C&, const platform::PathLook&)>;
    template <class C>
    using FinalStep = std::function<void(C&)>;

    static WidgetRegistry& shared();

    // A configuration's coder may name its optional fields (`static constexpr std::string_view
    // optionalFields[]`): fields its JSON form leaves out when they hold nothing. Templates list
    // them with null, so an assistant sees every setting.
    template <DockWidgetType W>
    void registerWidget(Rule<typename W::Configuration> rule = {},
                        FinalStep<typename W::Configuration> finalStep = {}) {
        using Configuration = typename W::Configuration;
        PathRule<Configuration> pathRule;
        if (rule) pathRule = [rule](const Configuration& c, const platform::PathLook&) { return rule(c); };
        registerWidgetOfPaths<W>(std::move(pathRule), std::move(finalStep));
    }
    // The same for a type whose rule is about the paths its configuration names.
    template <DockWidgetType W>
    void registerWidgetOfPaths(PathRule<typename W::Configuration> rule,
                               FinalStep<typename W::Configuration> finalStep = {}) {
        using Configuration = typename W::Configuration;
        auto build = [finalStep](const Uuid& id, const std::optional<Bytes>& data,
                                 std::optional<std::string>* unreadable = nullptr) {
            Configuration configuration = readConfiguration<Configuration>(data, unreadable);
            if (finalStep) finalStep(configuration);
            return W{id, std::move(configuration)};
        };
        Factory factory = [build](const Uuid& id, const std::optional<Bytes>& data) {
            std::optional<std::string> unreadable;
            AnyDockWidget widget(build(id, data, &unreadable));
            if (data) widget.keepStoredConfiguration(*data, std::move(unreadable));
            return widget;
        };
        TemplateProvider automationTemplate = [build] {
            const W widget = build(Uuid::generate(), encodeWidgetConfiguration(Configuration{}));
            return templateFrom(encodeWidgetConfiguration(widget.configuration),
                                optionalFieldsOf<Configuration>());
        };
        AutomationFactory automationFactory = [build, rule, identifier = W::metadata().identifier](
                                                  const Uuid& id, const Bytes& data,
                                                  const platform::PathLook& look) {
            const auto decoded = decodeJsonText<Configuration>(textOf(data));
            if (rule && !rule(decoded, look)) throw InvalidWidgetConfigurationError(identifier);
            const Bytes normalised = encodeWidgetConfiguration(decoded);
            const bool checkEchoes = echoChecksRun();
            if (checkEchoes) checkEcho(data, normalised);
            const W widget = build(id, normalised);
            if (checkEchoes) checkEcho(data, encodeWidgetConfiguration(widget.configuration));
            return AnyDockWidget(widget);
        };
        registerType(W::metadata(), std::move(factory), std::move(automationTemplate),
                     std::move(automationFactory));
    }

    // Registering an identifier again replaces its entries. Whatever a factory builds from stored
    // bytes keeps those bytes (AnyDockWidget), so a save writes back what it did not change.
    void registerType(const WidgetMetadata& metadata, Factory factory, TemplateProvider automationTemplate,
                      AutomationFactory automationFactory = {});

    std::optional<Factory> factory(const std::string& identifier) const;
    // Nothing for a type that is not registered or takes no assistant's configurations.
    std::optional<AutomationFactory> automationFactory(const std::string& identifier) const;
    std::optional<WidgetMetadata> metadata(const std::string& identifier) const;
    // Every registered type, ordered by display name.
    std::vector<WidgetMetadata> allMetadata() const;
    // Throws UnknownWidgetTypeError for an identifier that is not registered.
    Json automationTemplate(const std::string& identifier) const;
    bool isEmpty() const;

    // Decodes configuration bytes, or gives the default configuration when they are missing or unreadable.
    template <class C>
    static C configurationFromBytes(const std::optional<Bytes>& data) {
        return readConfiguration<C>(data, nullptr);
    }
    // As configurationFromBytes; bytes that did not read leave the reason, for the user, in `unreadable`.
    template <class C>
    static C readConfiguration(const std::optional<Bytes>& data, std::optional<std::string>* unreadable) {
        if (data) {
            try {
                return decodeJsonText<C>(textOf(*data));
            } catch (const DecodeError& error) {
                if (unreadable) *unreadable = unreadableReason(error);
            }
        }
        return C{};
    }
    // Why stored configuration bytes did not read, as a phrase for the user ("\"count\" is not a number").
    static std::string unreadableReason(const DecodeError& error);

  private:
    struct Entry {
        WidgetMetadata metadata;
        Factory factory;
        TemplateProvider automationTemplate;
        AutomationFactory automationFactory;
    };

    static std::string_view textOf(const Bytes& data) {
        return {reinterpret_cast<const char*>(data.data()), data.size()};
    }
    template <class C>
    static std::span<const std::string_view> optionalFieldsOf() {
        if constexpr (requires { Coder<C>::optionalFields; })
            return Coder<C>::optionalFields;
        else
            return {};
    }
    // The version check of the echo checks, read once per call.
    static bool echoChecksRun();
    // Throws MCPHostError when the assistant's configuration did not come out unchanged.
    static void checkEcho(const Bytes& requested, const Bytes& actual);
    // The JSON object of an encoded configuration, with null for every optional field it leaves out.
    static Json templateFrom(const Bytes& encoded, std::span<const std::string_view> optionalFields);

    mutable std::shared_mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace wharfside
