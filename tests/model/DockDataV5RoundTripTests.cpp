#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/WidgetRegistry.h"

namespace wharfside {
namespace {

using testing::fixturePath;
using testing::makeFullDocument;
using testing::readText;

TEST(DockDataV5RoundTrip, AFullDocumentReadsBackEqual) {
    const DockDataV5 original = makeFullDocument();
    const std::string text = encodeDockDataV5(original);
    const DockDataV5 decoded = decodeDockDataV5(text);
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(encodeDockDataV5(decoded), text);
}

TEST(DockDataV5RoundTrip, TheWrittenFormMatchesTheStoredFixtureByteForByte) {
    const std::string fixture = readText(fixturePath("dockState-v5.json"));
    EXPECT_EQ(encodeDockDataV5(makeFullDocument()), fixture);
}

TEST(DockDataV5RoundTrip, ReadingTheFixtureAndWritingItAgainReproducesIt) {
    const std::string fixture = readText(fixturePath("dockState-v5.json"));
    const DockDataV5 decoded = decodeDockDataV5(fixture);
    EXPECT_EQ(decoded, makeFullDocument());
    EXPECT_EQ(encodeDockDataV5(decoded), fixture);
}

TEST(DockDataV5RoundTrip, TheStoredSpacerBuildsThroughTheWidgetRegistry) {
    const DockDataV5 decoded = decodeDockDataV5(readText(fixturePath("dockState-v5.json")));
    ASSERT_EQ(decoded.docks.size(), 2u);
    ASSERT_EQ(decoded.docks[0].elements.size(), 3u);
    const auto* data = decoded.docks[0].elements[1].widget();
    ASSERT_NE(data, nullptr);

    const auto factory = WidgetRegistry::shared().factory(data->widgetIdentifier);
    ASSERT_TRUE(factory.has_value());
    const AnyDockWidget widget = (*factory)(data->id, data->configurationData);
    EXPECT_EQ(widget.id(), data->id);
    EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::horizontal), 240);
    EXPECT_EQ(widget.encodeConfiguration(), data->configurationData);
}

}  // namespace
}  // namespace wharfside
