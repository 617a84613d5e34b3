#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

WidgetMetadata metadataNamed(const std::string& identifier, const std::string& displayName) {
    return {identifier, displayName, "A widget for tests", "star", "Utility", "1.0.0"};
}

WidgetRegistry::Factory spacerFactory() {
    return [](const Uuid& id, const std::optional<Bytes>&) { return AnyDockWidget(SpacerWidget{id, {}}); };
}

TEST(WidgetRegistryLookup, MetadataIsFoundByItsExactIdentifierOnly) {
    const auto& registry = WidgetRegistry::shared();
    const auto spacer = registry.metadata("com.wharfside.widget.spacer");
    ASSERT_TRUE(spacer.has_value());
    EXPECT_EQ(*spacer, SpacerWidget::metadata());

    for (const char* identifier : {"com.wharfside.widget.Spacer", "COM.WHARFSIDE.WIDGET.SPACER", "",
                                   "com.wharfside.widget.spacer ", "com.wharfside.widget.", "spacer"}) {
        EXPECT_EQ(registry.metadata(identifier), std::nullopt) << '"' << identifier << '"';
        EXPECT_EQ(registry.factory(identifier), std::nullopt) << '"' << identifier << '"';
    }
}

TEST(WidgetRegistryLookup, AnEmptyRegistryKnowsNothing) {
    WidgetRegistry registry;
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_EQ(registry.metadata("com.wharfside.widget.spacer"), std::nullopt);
    EXPECT_TRUE(registry.allMetadata().empty());
    EXPECT_THROW(registry.automationTemplate("com.wharfside.widget.spacer"), UnknownWidgetTypeError);
}

TEST(WidgetRegistryAutomation, TemplateIsTheDefaultConfigurationAndUnknownTypesFail) {
    const Json spacerTemplate = WidgetRegistry::shared().automationTemplate("com.wharfside.widget.spacer");
    ASSERT_TRUE(spacerTemplate.is_object());
    EXPECT_EQ(spacerTemplate["sizePreset"], Json("Quarter"));
    EXPECT_EQ(spacerTemplate["customSize"], Json(160));
    EXPECT_TRUE(Uuid::parse(spacerTemplate["id"].get<std::string>()).has_value());

    try {
        WidgetRegistry::shared().automationTemplate("com.wharfside.widget.nothing");
        FAIL() << "expected UnknownWidgetTypeError";
    } catch (const UnknownWidgetTypeError& error) {
        // The identifier is not part of the message.
        EXPECT_STREQ(error.what(), "Unknown widget type");
        EXPECT_STREQ(UnknownWidgetTypeError::domain, "Wharfside.MCP");
        EXPECT_EQ(UnknownWidgetTypeError::code, 2);
    }
}

TEST(WidgetRegistryAutomation, ErrorsOfATemplatePassThroughUnchanged) {
    struct TemplateFailure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    WidgetRegistry registry;
    registry.registerType(metadataNamed("com.wharfside.widget.broken", "Broken"), spacerFactory(),
                          []() -> Json { throw TemplateFailure("no template"); });
    EXPECT_THROW(registry.automationTemplate("com.wharfside.widget.broken"), TemplateFailure);
}

TEST(WidgetRegistryListing, SortedByDisplayNameWithUpperCaseBeforeLowerCase) {
    WidgetRegistry registry;
    registry.registerType(metadataNamed("com.wharfside.widget.c", "beta"), spacerFactory(),
                          [] { return Json(); });
    registry.registerType(metadataNamed("com.wharfside.widget.a", "Zed"), spacerFactory(),
                          [] { return Json(); });
    registry.registerType(metadataNamed("com.wharfside.widget.b", "Alpha"), spacerFactory(),
                          [] { return Json(); });
    registry.registerType(metadataNamed("com.wharfside.widget.d", "Clock"), spacerFactory(),
                          [] { return Json(); });

    std::vector<std::string> names;
    for (const auto& metadata : registry.allMetadata()) names.push_back(metadata.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Clock", "Zed", "beta"}));
}

TEST(WidgetRegistryRegistration, RegisteringAnIdentifierAgainReplacesItsEntries) {
    WidgetRegistry registry;
    registerBuiltInWidgets(registry);
    const auto count = registry.allMetadata().size();

    auto replacement = metadataNamed("com.wharfside.widget.spacer", "Gap");
    registry.registerType(replacement, spacerFactory(), [] { return Json{{"replaced", true}}; });
    EXPECT_EQ(registry.allMetadata().size(), count);
    EXPECT_EQ(registry.metadata("com.wharfside.widget.spacer"), replacement);
    EXPECT_EQ(registry.automationTemplate("com.wharfside.widget.spacer"), (Json{{"replaced", true}}));

    // Registering the built-in types again restores them.
    registerBuiltInWidgets(registry);
    EXPECT_EQ(registry.metadata("com.wharfside.widget.spacer"), SpacerWidget::metadata());
}

TEST(WidgetRegistryRegistration, TheSharedRegistryHoldsTheBuiltInTypes) {
    const auto all = WidgetRegistry::shared().allMetadata();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const auto& m) { return m.identifier == "com.wharfside.widget.spacer"; }));
    const auto factory = WidgetRegistry::shared().factory("com.wharfside.widget.spacer");
    ASSERT_TRUE(factory.has_value());
    const Uuid id = Uuid::generate();
    EXPECT_EQ((*factory)(id, std::nullopt).id(), id);
}

}  // namespace
}  // namespace wharfside
