#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "bridge/MCPHostError.h"
#include "model/CodableColor.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "platform/PlatformInfo.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {

// A small widget type with what the built-in types bring: a rule (level 1...10), a final step
// (never locked), an optional field, an array the reading corrects and a colour.
struct ProbeConfiguration {
    Uuid id = Uuid::generate();
    int level = 1;
    bool locked = true;
    std::vector<double> weights;
    std::optional<std::string> note;
    CodableColor tint;
};

template <>
struct Coder<ProbeConfiguration> {
    static constexpr std::string_view optionalFields[] = {"note"};

    static ProbeConfiguration decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        ProbeConfiguration c;
        c.id = r.required<Uuid>("id");
        c.level = r.lenient("level", 1);
        c.locked = r.valueOr("locked", true);
        // Reading keeps at most three weights, none below zero.
        c.weights = r.valueOr("weights", std::vector<double>{});
        if (c.weights.size() > 3) c.weights.resize(3);
        for (double& w : c.weights) w = std::max(w, 0.0);
        c.note = r.optional<std::string>("note");
        c.tint = r.valueOr("tint", CodableColor{});
        return c;
    }
    static Json encode(const ProbeConfiguration& c) {
        return JsonObject()
            .set("id", c.id)
            .set("level", c.level)
            .set("locked", c.locked)
            .set("weights", c.weights)
            .set("tint", c.tint)
            .setIfPresent("note", c.note);
    }
};

namespace {

using testing::uuid;

constexpr char kProbe[] = "com.wharfside.test.probe";
const Uuid kAutomatedWidgetId = uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607");
const char* const kConfigIdText = "11111111-2222-4333-8444-555555555555";
const Uuid kAutomatedConfigId = uuid(kConfigIdText);

struct ProbeWidget {
    using Configuration = ProbeConfiguration;
    Uuid id;
    ProbeConfiguration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{kProbe, "Probe", "A widget for tests", "star", "Utility", "1.0.0"};
        return m;
    }
};

template <class C>
C configurationOf(const AnyDockWidget& widget) {
    const std::any value = widget.configuration();
    const auto* configuration = std::any_cast<C>(&value);
    if (!configuration) throw std::logic_error("a widget of another type");
    return *configuration;
}

// "{"id": "<configuration id>", ...}" with the given members after the id.
std::string withId(const std::string& members) {
    return std::string(R"({"id": ")") + kConfigIdText + '"' + (members.empty() ? "" : ", " + members) + "}";
}

enum class AutomationOutcome { built, rejected, invalid, undecodable };

struct Result {
    AutomationOutcome outcome;
    std::string message;
    std::optional<AnyDockWidget> widget;
};

struct Case {
    const char* what;
    std::string text;
    AutomationOutcome outcome;
    std::string message = {};
};

class WidgetAutomation : public ::testing::Test {
  protected:
    WidgetAutomation() {
        registry.registerWidget<ProbeWidget>(
            [](const ProbeConfiguration& c) { return c.level >= 1 && c.level <= 10; },
            [](ProbeConfiguration& c) { c.locked = false; });
        registerBuiltInWidgets(registry);
    }
    ~WidgetAutomation() override { platform::PlatformInfo::setMajorVersion(std::nullopt); }

    Result build(const std::string& identifier, const std::string& text) {
        const auto factory = registry.automationFactory(identifier);
        if (!factory) throw std::logic_error("no automation factory for " + identifier);
        try {
            return {AutomationOutcome::built,
                    {},
                    (*factory)(kAutomatedWidgetId, bytesFromString(text), platform::KnownPaths::look)};
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            return {AutomationOutcome::rejected, error.message(), std::nullopt};
        } catch (const InvalidWidgetConfigurationError& error) {
            return {AutomationOutcome::invalid, error.what(), std::nullopt};
        } catch (const DecodeError& error) {
            return {AutomationOutcome::undecodable, error.what(), std::nullopt};
        }
    }

    void expectOutcomes(const std::string& identifier, const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Result result = build(identifier, c.text);
            EXPECT_EQ(result.outcome, c.outcome) << result.message;
            if (!c.message.empty()) {
                EXPECT_EQ(result.message, c.message);
            }
            if (result.widget) {
                EXPECT_EQ(result.widget->id(), kAutomatedWidgetId);
                EXPECT_EQ(result.widget->metadata().identifier, identifier);
            }
        }
    }

    WidgetRegistry registry;
};

const std::string kRejected = " was rejected by its native configuration";

TEST_F(WidgetAutomation, ProbeConfigurationsAreDecodedRuledAndProvenTwice) {
    const std::string invalid = std::string("Invalid widget configuration for ") + kProbe;
    const std::vector<Case> cases = {
        {"every field it knows", withId(R"("level": 4, "locked": false, "weights": [0.5, 2], "note": "hi",
                   "tint": {"red": 1, "green": 0, "blue": 0, "alpha": 0.5})"),
         AutomationOutcome::built},
        {"only the id", withId(""), AutomationOutcome::built},
        {"the optional field as null", withId(R"("note": null)"), AutomationOutcome::built},
        {"an unknown key as null", withId(R"("extra": null)"), AutomationOutcome::built},
        {"the rule's upper edge, written with a fraction", withId(R"("level": 10.0)"),
         AutomationOutcome::built},
        {"an unknown key", withId(R"("extra": 1)"), AutomationOutcome::rejected,
         "configuration.extra is unsupported"},
        {"an unknown key in the colour",
         withId(R"("tint": {"red": 1, "green": 1, "blue": 1, "alpha": 1, "hue": 0})"),
         AutomationOutcome::rejected, "configuration.tint.hue is unsupported"},
        {"a field the final step forces", withId(R"("locked": true)"), AutomationOutcome::rejected,
         "configuration.locked" + kRejected},
        {"true for a number", withId(R"("level": true)"), AutomationOutcome::rejected,
         "configuration.level" + kRejected},
        {"more weights than are kept", withId(R"("weights": [1, 2, 3, 4])"), AutomationOutcome::rejected,
         "configuration.weights" + kRejected},
        {"a weight the reading corrects", withId(R"("weights": [1, -2])"), AutomationOutcome::rejected,
         "configuration.weights[1]" + kRejected},
        {"below the rule", withId(R"("level": 0)"), AutomationOutcome::invalid, invalid},
        {"above the rule", withId(R"("level": 11)"), AutomationOutcome::invalid, invalid},
        {"the rule before the echo", withId(R"("level": 0, "extra": 1)"), AutomationOutcome::invalid,
         invalid},
        {"a colour without alpha", withId(R"("tint": {"red": 1, "green": 0, "blue": 0})"),
         AutomationOutcome::undecodable},
        {"a text for a flag", withId(R"("locked": "no")"), AutomationOutcome::undecodable},
        {"no id", R"({"level": 2})", AutomationOutcome::undecodable},
        {"not JSON", "level=2", AutomationOutcome::undecodable},
        {"an array", "[]", AutomationOutcome::undecodable},
    };
    expectOutcomes(kProbe, cases);
}

TEST_F(WidgetAutomation, TheBuiltWidgetHoldsTheGivenIdAndTheConfigurationAsGiven) {
    const Result result =
        build(kProbe, withId(R"("level": 4, "locked": false, "weights": [0.5, 2], "note": "hi",
                                "tint": {"red": 1, "green": 0, "blue": 0, "alpha": 0.5})"));
    ASSERT_TRUE(result.widget.has_value()) << result.message;
    EXPECT_EQ(result.widget->id(), kAutomatedWidgetId);
    const auto configuration = configurationOf<ProbeConfiguration>(*result.widget);
    EXPECT_EQ(configuration.id, kAutomatedConfigId);
    EXPECT_EQ(configuration.level, 4);
    EXPECT_EQ(configuration.weights, (std::vector<double>{0.5, 2}));
    EXPECT_EQ(configuration.note, "hi");
    EXPECT_EQ(configuration.tint, (CodableColor{1, 0, 0, 0.5}));
}

TEST_F(WidgetAutomation, BeforeVersion13NoEchoCheckRuns) {
    platform::PlatformInfo::setMajorVersion(12);
    const std::vector<Case> cases = {
        {"an unknown key", withId(R"("extra": 1)"), AutomationOutcome::built},
        {"a field the final step forces", withId(R"("locked": true)"), AutomationOutcome::built},
        {"more weights than are kept", withId(R"("weights": [1, 2, 3, 4])"), AutomationOutcome::built},
        {"below the rule", withId(R"("level": 0)"), AutomationOutcome::invalid},
        {"no id", R"({"level": 2})", AutomationOutcome::undecodable},
    };
    expectOutcomes(kProbe, cases);

    // What the type changes is built as changed.
    const Result forced = build(kProbe, withId(R"("locked": true, "weights": [1, 2, 3, 4])"));
    ASSERT_TRUE(forced.widget.has_value());
    EXPECT_FALSE(configurationOf<ProbeConfiguration>(*forced.widget).locked);
    EXPECT_EQ(configurationOf<ProbeConfiguration>(*forced.widget).weights, (std::vector<double>{1, 2, 3}));

    platform::PlatformInfo::setMajorVersion(13);
    EXPECT_EQ(build(kProbe, withId(R"("extra": 1)")).outcome, AutomationOutcome::rejected);
}

TEST_F(WidgetAutomation, SpacerConfigurationsFromAnAssistant) {
    const std::string spacer = "com.wharfside.widget.spacer";
    const Result built = build(spacer, withId(R"("sizePreset": "Double", "customSize": 160)"));
    ASSERT_TRUE(built.widget.has_value()) << built.message;
    EXPECT_EQ(built.widget->id(), kAutomatedWidgetId);
    const auto configuration = configurationOf<SpacerConfiguration>(*built.widget);
    EXPECT_EQ(configuration.id, kAutomatedConfigId);
    EXPECT_EQ(configuration.sizePreset, SpacerSizePreset::double_);
    EXPECT_EQ(configuration.customSize, 160);

    const std::vector<Case> cases = {
        {"an unknown key", withId(R"("sizePreset": "Double", "customSize": 160, "extra": 1)"),
         AutomationOutcome::rejected, "configuration.extra is unsupported"},
        {"an unknown key as null", withId(R"("sizePreset": "Double", "customSize": 160, "extra": null)"),
         AutomationOutcome::built},
        // The spacer reads a preset it does not know as a quarter: the assistant is told.
        {"an unknown preset", withId(R"("sizePreset": "Enormous")"), AutomationOutcome::rejected,
         "configuration.sizePreset" + kRejected},
        {"a text for the size", withId(R"("customSize": "wide")"), AutomationOutcome::undecodable},
    };
    expectOutcomes(spacer, cases);

    platform::PlatformInfo::setMajorVersion(12);
    expectOutcomes(spacer,
                   {{"an unknown key", withId(R"("sizePreset": "Double", "customSize": 160, "extra": 1)"),
                     AutomationOutcome::built}});
}

TEST_F(WidgetAutomation, OnlyRegisteredTypesWithAFactoryHaveOne) {
    EXPECT_EQ(registry.automationFactory("com.wharfside.widget.nothing"), std::nullopt);
    EXPECT_EQ(registry.automationFactory("com.wharfside.widget.Spacer"), std::nullopt);
    registry.registerType(
        WidgetMetadata{"com.wharfside.test.plain", "Plain", "", "", "", "1.0.0"},
        [](const Uuid& id, const std::optional<Bytes>&) {
            return AnyDockWidget(SpacerWidget{id, {}});
        },
        [] { return Json::object(); });
    EXPECT_EQ(registry.automationFactory("com.wharfside.test.plain"), std::nullopt);
    EXPECT_NE(WidgetRegistry::shared().automationFactory("com.wharfside.widget.spacer"), std::nullopt);
}

TEST_F(WidgetAutomation, StoredFactoryAppliesTheFinalStepToReadAndDefaultConfigurations) {
    const auto factory = registry.factory(kProbe);
    ASSERT_TRUE(factory.has_value());

    const auto stored = configurationOf<ProbeConfiguration>(
        (*factory)(kAutomatedWidgetId,
                   bytesFromString(withId(R"("locked": true, "level": 50, "weights": [1, 2, 3, 4])"))));
    EXPECT_EQ(stored.id, kAutomatedConfigId);
    EXPECT_FALSE(stored.locked);
    // No rule applies to what was stored.
    EXPECT_EQ(stored.level, 50);
    EXPECT_EQ(stored.weights.size(), 3u);

    for (const std::optional<Bytes>& data :
         {std::optional<Bytes>{}, std::optional<Bytes>{bytesFromString("{not json")},
          std::optional<Bytes>{bytesFromString(withId(R"("tint": {"red": 1})"))}}) {
        const AnyDockWidget widget = (*factory)(kAutomatedWidgetId, data);
        EXPECT_EQ(widget.id(), kAutomatedWidgetId);
        const auto configuration = configurationOf<ProbeConfiguration>(widget);
        EXPECT_NE(configuration.id, kAutomatedWidgetId);
        EXPECT_NE(configuration.id, kAutomatedConfigId);
        EXPECT_EQ(configuration.level, 1);
        EXPECT_FALSE(configuration.locked);
        EXPECT_EQ(configuration.tint, (CodableColor{1, 1, 1, 1}));
    }
}

TEST_F(WidgetAutomation, TemplatesAreTheBuiltDefaultWithEveryOptionalFieldPresent) {
    const Json spacer = registry.automationTemplate("com.wharfside.widget.spacer");
    ASSERT_TRUE(spacer.is_object());
    ASSERT_TRUE(spacer.contains("id"));
    const std::string id = spacer["id"].get<std::string>();
    ASSERT_TRUE(Uuid::parse(id).has_value());
    EXPECT_EQ(Uuid::parse(id)->toString(), id);
    EXPECT_EQ(spacer, (Json{{"id", id}, {"sizePreset", "Quarter"}, {"customSize", 160}}));
    const Json again = registry.automationTemplate("com.wharfside.widget.spacer");
    EXPECT_NE(again["id"], spacer["id"]);
    EXPECT_EQ(again.size(), 3u);

    // The final step has run (the default is locked), and the absent note is there as null.
    const Json probe = registry.automationTemplate(kProbe);
    const Json expected = {{"id", probe.value("id", "")},
                           {"level", 1},
                           {"locked", false},
                           {"weights", Json::array()},
                           {"tint", {{"red", 1}, {"green", 1}, {"blue", 1}, {"alpha", 1}}},
                           {"note", nullptr}};
    EXPECT_EQ(probe, expected);

    // The template, as it is, is an assistant's configuration the type takes back.
    EXPECT_EQ(build(kProbe, writeJson(probe)).outcome, AutomationOutcome::built);
    EXPECT_EQ(build("com.wharfside.widget.spacer", writeJson(spacer)).outcome, AutomationOutcome::built);
}

}  // namespace
}  // namespace wharfside
