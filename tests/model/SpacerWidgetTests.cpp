/*
 * Covers the spacer from its length up to its use behind the type-erased AnyDockWidget: the extent
 * per preset, the JSON its configuration writes and accepts, the registry factory that builds it
 * from stored bytes, and the hash and encoding seen through the wrapper. The decoder forgives an
 * unknown preset and clamps the custom size, but throws on a bad id or a mistyped size. The
 * factory turns such a throw into a default configuration, so the decoding tests explain the rows
 * of the factory test.
 */
#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::uuid;

// The two fixed ids differ, so a mix-up of the widget's id with its configuration's id shows in
// the factory test.
const Uuid kWidgetId = uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607");
const Uuid kConfigId = uuid("11111111-2222-4333-8444-555555555555");

// The default of 160 equals the customSize of a fresh SpacerConfiguration, which the JSON tests
// check.
SpacerWidget spacer(SpacerSizePreset preset, double customSize = 160) {
    return SpacerWidget{kWidgetId, SpacerConfiguration{kConfigId, preset, customSize}};
}

TEST(SpacerWidgetMetadata, DescribesTheSpacerType) {
    const WidgetMetadata expected{"com.wharfside.widget.spacer", "Spacer", "Add custom spacing between items",
                                  "arrow.left.and.right",        "Layout", "1.0.0"};
    EXPECT_EQ(SpacerWidget::metadata(), expected);
}

TEST(SpacerWidgetExtent, Table) {
    struct Case {
        SpacerSizePreset preset;
        double customSize;
        double iconSize;
        double extent;
    };
    // The named presets scale the icon size by 0.25, 0.5, 1 or 2 without rounding: a half at 45
    // gives 22.5. The custom preset ignores the icon size, so 300 stays 300 at both 48 and 128,
    // and lifts anything below 1 to 1, which keeps a zero or negative size from giving an empty or
    // negative extent.
    const std::vector<Case> cases = {
        {SpacerSizePreset::quarter, 160, 64, 16},
        {SpacerSizePreset::quarter, 160, 48, 12},
        {SpacerSizePreset::half, 160, 48, 24},
        {SpacerSizePreset::single, 160, 48, 48},
        {SpacerSizePreset::double_, 160, 48, 96},
        {SpacerSizePreset::half, 160, 45, 22.5},
        {SpacerSizePreset::custom, 0, 48, 1},
        {SpacerSizePreset::custom, -20, 48, 1},
        {SpacerSizePreset::custom, 0.5, 48, 1},
        {SpacerSizePreset::custom, 300, 48, 300},
        {SpacerSizePreset::custom, 300, 128, 300},
        {SpacerSizePreset::custom, 1.5, 64, 1.5},
        // The custom size waits unused while another preset is chosen.
        {SpacerSizePreset::single, 300, 64, 64},
    };
    for (const auto& c : cases) {
        const auto w = spacer(c.preset, c.customSize);
        SCOPED_TRACE(std::string(toRaw(c.preset)) + " custom " + std::to_string(c.customSize) + " icon " +
                     std::to_string(c.iconSize));
        EXPECT_DOUBLE_EQ(w.extent(c.iconSize), c.extent);
        // Through the type-erased widget, and the same along either axis.
        const AnyDockWidget any(w);
        EXPECT_DOUBLE_EQ(any.renderSize(c.iconSize, DockOrientation::horizontal), c.extent);
        EXPECT_DOUBLE_EQ(any.renderSize(c.iconSize, DockOrientation::vertical), c.extent);
    }
}

TEST(SpacerConfigurationJson, WritesItsThreeKeys) {
    // Compared as parsed values, so key order and spacing don't count here; the exact text is
    // checked further down through encodeConfiguration.
    EXPECT_EQ(encodeJson(SpacerConfiguration{kConfigId, SpacerSizePreset::double_, 200}),
              Json::parse(R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Double",
                              "customSize": 200})"));
    const SpacerConfiguration fresh;
    EXPECT_EQ(fresh.sizePreset, SpacerSizePreset::quarter);
    EXPECT_EQ(fresh.customSize, 160);
    // Each default construction draws a new id, so two fresh configurations are never
    // interchangeable by id.
    EXPECT_NE(fresh.id, SpacerConfiguration{}.id);
}

TEST(SpacerConfigurationJson, Reading) {
    struct Case {
        const char* text;
        SpacerSizePreset preset;
        double customSize;
    };
    // The clamp to 1 through 3000 applies whichever preset is chosen: Half with -20 still reads as
    // 1, ready for a later switch to Custom. An absent customSize and a null one both give 160.
    const std::vector<Case> cases = {
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Double", "customSize": 200})",
         SpacerSizePreset::double_, 200},
        // Sizes are held to the custom size's slider.
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Custom", "customSize": 0})",
         SpacerSizePreset::custom, 1},
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Half", "customSize": -20})",
         SpacerSizePreset::half, 1},
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Custom", "customSize": 1e9})",
         SpacerSizePreset::custom, 3000},
        // Only the exact texts name a preset; anything else is a quarter.
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "quarter"})",
         SpacerSizePreset::quarter, 160},
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "double"})",
         SpacerSizePreset::quarter, 160},
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": 2})", SpacerSizePreset::quarter,
         160},
        {R"({"id": "11111111-2222-4333-8444-555555555555"})", SpacerSizePreset::quarter, 160},
        {R"({"id": "11111111-2222-4333-8444-555555555555", "sizePreset": "Single", "customSize": null})",
         SpacerSizePreset::single, 160},
    };
    for (const auto& c : cases) {
        const auto config = decodeJsonText<SpacerConfiguration>(c.text);
        EXPECT_EQ(config.id, kConfigId) << c.text;
        EXPECT_EQ(config.sizePreset, c.preset) << c.text;
        EXPECT_EQ(config.customSize, c.customSize) << c.text;
    }
}

TEST(SpacerConfigurationJson, RefusesAMissingOrBadIdAndAMistypedCustomSize) {
    // Unlike the preset, the id has no fallback: absent, malformed or of another type, it fails
    // the whole decoding. A customSize given as text fails too, though null is accepted.
    for (const char* text :
         {R"({})", R"({"sizePreset": "Half"})", R"({"id": "not-a-uuid"})", R"({"id": 7})",
          R"({"id": "11111111-2222-4333-8444-555555555555", "customSize": "big"})", R"([])"}) {
        EXPECT_TRUE(decodeErrorOf([&] { decodeJsonText<SpacerConfiguration>(text); }).has_value()) << text;
    }
}

TEST(SpacerWidgetFactory, BuildsFromStoredBytesOrFallsBackToTheDefault) {
    auto factory = WidgetRegistry::shared().factory("com.wharfside.widget.spacer");
    ASSERT_TRUE(factory.has_value());

    struct Case {
        const char* what;
        std::optional<Bytes> bytes;
        bool keepsStoredConfiguration;
    };
    // Falling back is all or nothing. The row with a customSize of "wide" has a valid id, yet that
    // id is dropped along with the rest. The clock-like JSON parses well but has no id, which is
    // enough to refuse it.
    const std::vector<Case> cases = {
        {"stored configuration",
         bytesFromString(
             R"({"id":"11111111-2222-4333-8444-555555555555","sizePreset":"Custom","customSize":240})"),
         true},
        {"no bytes", std::nullopt, false},
        {"not JSON", bytesFromString("\x01\x02garbage"), false},
        {"JSON of another type", bytesFromString(R"({"format":"HH:mm","showSeconds":true})"), false},
        {"custom size of the wrong type",
         bytesFromString(R"({"id":"11111111-2222-4333-8444-555555555555","customSize":"wide"})"), false},
        {"empty", Bytes{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnyDockWidget widget = (*factory)(kWidgetId, c.bytes);
        EXPECT_EQ(widget.id(), kWidgetId);
        EXPECT_EQ(widget.metadata().identifier, "com.wharfside.widget.spacer");
        // The any is kept in a local because config points into it. The pointer form of any_cast
        // yields null for another type instead of throwing, so the ASSERT can report it.
        const std::any value = widget.configuration();
        const auto* config = std::any_cast<SpacerConfiguration>(&value);
        ASSERT_NE(config, nullptr);
        if (c.keepsStoredConfiguration) {
            EXPECT_EQ(config->id, kConfigId);
            EXPECT_EQ(config->sizePreset, SpacerSizePreset::custom);
            EXPECT_EQ(config->customSize, 240);
        } else {
            // The default configuration, with an id of its own.
            EXPECT_NE(config->id, kWidgetId);
            // Reusing the stored id here would mean that part of a refused document had leaked
            // into the default.
            EXPECT_NE(config->id, kConfigId);
            EXPECT_EQ(config->sizePreset, SpacerSizePreset::quarter);
            EXPECT_EQ(config->customSize, 160);
        }
    }
}

TEST(SpacerWidgetAsAnyDockWidget, ConfigurationBytesAreCompactJsonOfTheConfiguration) {
    const AnyDockWidget widget(spacer(SpacerSizePreset::half, 72));
    const std::string text = stringFromBytes(widget.encodeConfiguration());
    // Byte-for-byte text: keys in alphabetical order, no spaces, and 72 written without a fraction
    // although the field is a double.
    EXPECT_EQ(text, R"({"customSize":72,"id":"11111111-2222-4333-8444-555555555555","sizePreset":"Half"})");
}

TEST(SpacerWidgetAsAnyDockWidget, CopiesShareOneWidgetAndTheHashFollowsTheConfiguration) {
    const AnyDockWidget widget(spacer(SpacerSizePreset::quarter));
    const AnyDockWidget copy = widget;
    const auto before = widget.configurationHash();
    // Two widgets built separately from equal configurations hash alike, so the hash depends on
    // content and not on which object holds it.
    EXPECT_EQ(before, AnyDockWidget(spacer(SpacerSizePreset::quarter)).configurationHash());

    // The change is made through the const copy and observed through the original, which now
    // renders 48 * 2 = 96. Code that needs an independent widget can't get one by copying the
    // wrapper.
    copy.setConfiguration(SpacerConfiguration{kConfigId, SpacerSizePreset::double_, 160});
    EXPECT_NE(widget.configurationHash(), before);
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), 96);

    // A value of another type is ignored.
    const auto after = widget.configurationHash();
    // The any holds an int, not a SpacerConfiguration; the unchanged hash shows that the call
    // neither replaced nor reset the configuration.
    widget.setConfiguration(std::any(42));
    EXPECT_EQ(widget.configurationHash(), after);
    EXPECT_EQ(widget, copy);
}

TEST(SpacerWidgetAsAnyDockWidget, AConfigurationThatCannotBeWrittenFailsTheEncoding) {
    // NaN has no JSON form. It is set directly in the configuration here, so the decoder's clamp
    // plays no part. Encoding throws, while configurationHash swallows the failure and answers 0,
    // so 0 can't be taken as the hash of real content.
    const AnyDockWidget widget(spacer(SpacerSizePreset::custom, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_THROW(widget.encodeConfiguration(), EncodeError);
    EXPECT_EQ(widget.configurationHash(), 0u);
}

}  // namespace
}  // namespace wharfside
