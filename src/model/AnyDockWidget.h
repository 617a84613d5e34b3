#pragma once

#include <any>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "DockOptions.h"
#include "WidgetMetadata.h"
#include "platform/Bytes.h"
#include "platform/DecodeError.h"
#include "platform/JsonFwd.h"
#include "platform/Uuid.h"

namespace wharfside {

// A widget type is a value with an `id`, a `configuration` and the static `metadata()` of its type.
// Its configuration is a value whose first field is its own `id` and which has a Coder. A type may
// also offer renderSize, handleAction, onAppear and onDisappear; those it leaves out do nothing
// (the render size is then the icon size).
template <class W>
concept DockWidgetType = requires(W w, const W cw) {
    typename W::Configuration;
    { cw.id } -> std::convertible_to<Uuid>;
    { W::metadata() } -> std::convertible_to<const WidgetMetadata&>;
    { Coder<typename W::Configuration>::encode(cw.configuration) } -> std::convertible_to<Json>;
    { cw.configuration.id } -> std::convertible_to<Uuid>;
};

// A widget's configuration bytes: its JSON form, compact, as every widget stores it.
template <class C>
Bytes encodeWidgetConfiguration(const C& configuration) {
    return bytesFromString(writeJson(Coder<C>::encode(configuration)));
}

// The widget held by a dock element, whatever its type. Copies share one widget, so a change made
// through one copy is seen through all. Equal, and hashed, by the widget's id alone.
//
// A widget built from stored bytes keeps them: while its configuration is what reading them made
// of it, it is written as those bytes, so fields this version does not know, and a configuration it
// could not read at all (shown with the type's defaults meanwhile), survive every save and copy
// until something really changes the widget.
class AnyDockWidget {
  public:
    template <DockWidgetType W>
    explicit AnyDockWidget(W widget)
        : id_(widget.id), widget_(std::make_shared<Holder<W>>(std::move(widget))) {}

    const Uuid& id() const { return id_; }
    const WidgetMetadata& metadata() const { return widget_->metadata(); }
    // The configuration's stored form: the bytes it was read from while it is unchanged since, else
    // its own encoding. Throws EncodeError when the configuration cannot be written.
    Bytes encodeConfiguration() const {
        Bytes current = widget_->encodeConfiguration();
        if (const auto& stored = widget_->stored; stored && stored->readAs == current) return stored->bytes;
        return current;
    }
    // The configuration's own encoding, whatever it was read from.
    Bytes encodeOwnConfiguration() const { return widget_->encodeConfiguration(); }
    // A value of the widget type's configuration type encoded; none for a value of another type.
    std::optional<Bytes> encodeConfigurationValue(const std::any& value) const {
        return widget_->encodeValue(value);
    }
    // Remembers the bytes the widget was built from, and why they did not read when they did not;
    // the configuration it holds now counts as what they read as. Called by the registry's factories.
    void keepStoredConfiguration(Bytes bytes, std::optional<std::string> unreadable) const {
        try {
            widget_->stored =
                StoredConfiguration{std::move(bytes), widget_->encodeConfiguration(), std::move(unreadable)};
        } catch (const EncodeError&) {
            widget_->stored.reset();
        }
    }
    bool keepsStoredConfiguration() const { return widget_->stored.has_value(); }
    // Why the stored configuration could not be read, while the widget still holds the defaults it
    // was given instead; none once it was changed, and for one that read.
    std::optional<std::string> unreadableConfiguration() const {
        const auto& stored = widget_->stored;
        if (!stored || !stored->unreadable) return std::nullopt;
        try {
            if (widget_->encodeConfiguration() != stored->readAs) return std::nullopt;
        } catch (const EncodeError&) {
            return std::nullopt;
        }
        return stored->unreadable;
    }
    // The configuration, of the widget type's own configuration type.
    std::any configuration() const { return widget_->configuration(); }
    // Replaces the configuration when the value is of the widget's configuration type; ignores it otherwise.
    void setConfiguration(const std::any& value) const { widget_->setConfiguration(value); }
    // Whether the other is a widget of the same type holding the configuration this one holds, as
    // stored; false when either cannot be written.
    bool hasSameConfiguration(const AnyDockWidget& other) const {
        if (metadata().identifier != other.metadata().identifier) return false;
        try {
            return encodeConfiguration() == other.encodeConfiguration();
        } catch (const std::exception&) {
            return false;
        }
    }
    // Changes whenever the configuration does; together with the id it names a widget's view.
    std::size_t configurationHash() const { return widget_->configurationHash(); }
    double renderSize(double iconSize, DockOrientation orientation) const {
        return widget_->renderSize(iconSize, orientation);
    }
    void handleAction(const WidgetAction& action) const { widget_->handleAction(action); }
    void onAppear() const { widget_->onAppear(); }
    void onDisappear() const { widget_->onDisappear(); }

    friend bool operator==(const AnyDockWidget& a, const AnyDockWidget& b) { return a.id_ == b.id_; }

  private:
    struct StoredConfiguration {
        Bytes bytes;
        Bytes readAs;
        std::optional<std::string> unreadable;
    };

    struct Concept {
        virtual ~Concept() = default;
        virtual const WidgetMetadata& metadata() const = 0;
        virtual Bytes encodeConfiguration() const = 0;
        virtual std::optional<Bytes> encodeValue(const std::any& value) const = 0;
        virtual std::any configuration() const = 0;
        virtual void setConfiguration(const std::any& value) = 0;
        virtual std::size_t configurationHash() const = 0;
        virtual double renderSize(double iconSize, DockOrientation orientation) const = 0;
        virtual void handleAction(const WidgetAction& action) = 0;
        virtual void onAppear() = 0;
        virtual void onDisappear() = 0;

        std::optional<StoredConfiguration> stored;
    };

    template <class W>
    struct Holder final : Concept {
        using Configuration = typename W::Configuration;
        explicit Holder(W w) : widget(std::move(w)) {}

        const WidgetMetadata& metadata() const override { return W::metadata(); }
        Bytes encodeConfiguration() const override { return encodeWidgetConfiguration(widget.configuration); }
        std::optional<Bytes> encodeValue(const std::any& value) const override {
            if (const auto* configuration = std::any_cast<Configuration>(&value))
                return encodeWidgetConfiguration(*configuration);
            return std::nullopt;
        }
        std::any configuration() const override { return widget.configuration; }
        void setConfiguration(const std::any& value) override {
            if (auto* configuration = std::any_cast<Configuration>(&value))
                widget.configuration = *configuration;
        }
        std::size_t configurationHash() const override {
            if constexpr (requires(const Configuration& c) { std::hash<Configuration>{}(c); }) {
                return std::hash<Configuration>{}(widget.configuration);
            } else {
                // Configurations without a hash of their own are told apart by their bytes.
                try {
                    return std::hash<std::string>{}(stringFromBytes(encodeConfiguration()));
                } catch (const EncodeError&) {
                    return 0;
                }
            }
        }
        double renderSize(double iconSize, DockOrientation orientation) const override {
            if constexpr (requires { widget.renderSize(iconSize, orientation); })
                return widget.renderSize(iconSize, orientation);
            else
                return iconSize;
        }
        void handleAction(const WidgetAction& action) override {
            if constexpr (requires { widget.handleAction(action); }) widget.handleAction(action);
        }
        void onAppear() override {
            if constexpr (requires { widget.onAppear(); }) widget.onAppear();
        }
        void onDisappear() override {
            if constexpr (requires { widget.onDisappear(); }) widget.onDisappear();
        }

        W widget;
    };

    Uuid id_;
    std::shared_ptr<Concept> widget_;
};

// The stored form of a widget: "id", "widgetIdentifier" and the Base64 "configurationData". Reading
// builds the widget through the shared widget registry; an identifier it does not know fails with
// "Unknown widget identifier: " and the identifier.
template <>
struct Coder<AnyDockWidget> {
    static AnyDockWidget decode(JsonView v, const CodingPath& path);
    static Json encode(const AnyDockWidget& widget);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::AnyDockWidget> {
    std::size_t operator()(const wharfside::AnyDockWidget& w) const noexcept {
        return std::hash<wharfside::Uuid>{}(w.id());
    }
};
