#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "../support/KeychainQueries.h"
#include "model/AppSettings.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/WidgetFamilies.h"

// Widget types for the assistant's tests: a counter under the clicker's identifier, whose rules the
// host applies, placed in docks directly (the registry builds the application's own clicker), and
// samples. The Stripe and shelf widgets are the application's own.
namespace wharfside::testing {

// A label, a size the type keeps within 0...100, a list, an optional note and a switch only the
// application sets (under whichever name the type's host-owned field has).
struct SampleConfiguration {
    Uuid id = Uuid::generate();
    std::string label = "Sample";
    double size = 10;
    std::vector<std::string> tags;
    std::optional<std::string> note;
    bool hasAPIKey = false;
    bool cloudSyncEnabled = false;
};

// A counter: its live count and step.
struct CounterConfiguration {
    Uuid id = Uuid::generate();
    std::int64_t count = 0;
    std::int64_t step = 1;
    bool allowDecrement = true;
};

}  // namespace wharfside::testing

namespace wharfside {

template <>
struct Coder<testing::SampleConfiguration> {
    static constexpr std::string_view optionalFields[] = {"note"};
    static testing::SampleConfiguration decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        testing::SampleConfiguration c;
        c.id = r.required<Uuid>("id");
        c.label = r.required<std::string>("label");
        c.size = std::clamp(r.valueOr("size", 10.0), 0.0, 100.0);
        c.tags = r.valueOr("tags", std::vector<std::string>{});
        c.note = r.optional<std::string>("note");
        c.hasAPIKey = r.valueOr("hasAPIKey", false);
        c.cloudSyncEnabled = r.valueOr("cloudSyncEnabled", false);
        return c;
    }
    static Json encode(const testing::SampleConfiguration& c) {
        return JsonObject()
            .set("id", c.id)
            .set("label", c.label)
            .set("size", c.size)
            .set("tags", c.tags)
            .set("hasAPIKey", c.hasAPIKey)
            .set("cloudSyncEnabled", c.cloudSyncEnabled)
            .setIfPresent("note", c.note);
    }
};

template <>
struct Coder<testing::CounterConfiguration> {
    static testing::CounterConfiguration decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        testing::CounterConfiguration c;
        c.id = r.required<Uuid>("id");
        c.count = r.valueOr<std::int64_t>("count", 0);
        c.step = r.valueOr<std::int64_t>("step", 1);
        c.allowDecrement = r.valueOr("allowDecrement", true);
        return c;
    }
    static Json encode(const testing::CounterConfiguration& c) {
        return JsonObject()
            .set("id", c.id)
            .set("count", c.count)
            .set("step", c.step)
            .set("allowDecrement", c.allowDecrement);
    }
};

}  // namespace wharfside

namespace wharfside::testing {

enum SampleType { clock, sample, cpu, debugProbe };

template <SampleType T>
struct SampleWidget {
    using Configuration = SampleConfiguration;
    Uuid id;
    SampleConfiguration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata all[] = {
            {"com.wharfside.widget.clock", "Clock", "Time", "clock", "Utility", "1.0"},
            {"com.wharfside.widget.sample", "Sample", "A line", "minus", "Utility", "1.0"},
            {"com.wharfside.widget.cpu", "CPU", "Load", "cpu", "System", "1.0"},
            {"com.wharfside.widget.probe", "A Probe", "For debugging", "ant", "Debug", "1.0"},
        };
        return all[T];
    }
};

struct CounterWidget {
    using Configuration = CounterConfiguration;
    Uuid id;
    CounterConfiguration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{
            "com.wharfside.widget.clicker", "Clicker", "Counts", "hand.tap", "Productivity", "1.0"};
        return m;
    }
};

// The Stripe widget's key switch is the keychain's to decide, as the settings see it: while this
// lives, they see a stored key, whatever a configuration says.
class StripeKeyStored {
  public:
    StripeKeyStored() {
        AppSettings::shared().setKeychainQuery(
            testing::answeredAtOnce([](const std::string&) { return true; }));
    }
    ~StripeKeyStored() { AppSettings::shared().setKeychainQuery({}); }
    StripeKeyStored(const StripeKeyStored&) = delete;
    StripeKeyStored& operator=(const StripeKeyStored&) = delete;
};

// Every type the application ships and two samples under identifiers it does not ship.
inline void registerAssistantWidgets(WidgetRegistry& registry) {
    registerWidgetTypes(registry);
    registry.registerWidget<SampleWidget<sample>>();
    registry.registerWidget<SampleWidget<debugProbe>>();
}

}  // namespace wharfside::testing
