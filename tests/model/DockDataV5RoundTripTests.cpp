/*
 * Round-trips a fully populated dock document through the encoder and decoder and holds the
 * written text to a stored JSON file. The sample built in code and that file must change together,
 * since they are compared in both directions. The remaining tests hold dock-by-dock writing to the
 * text of the whole tree and rebuild a stored widget from its identifier, id and configuration
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"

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
    // Equal structs can still print differently, as 0.0 and -0.0 would, so the second encoding is
    // compared as text too.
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

// The document is written a dock at a time; it must read exactly as the whole document written at once,
// whatever the docks hold: none, one, many, texts that look like the document's own lines, line
// breaks and elements kept as they were read.
TEST(DockDataV5RoundTrip, WritingDockByDockGivesTheTextOfTheWholeDocument) {
    const auto full = makeFullDocument();
    auto tricky = full;
    tricky.docks[0].metadata.name = "\n  \"docks\" : [],\n    ]\r\n";
    tricky.docks[1].elements.push_back({DockDataV5::UndecodedElement{
        Json::parse(R"({"type":"future","data":{"lines":"a\nb","n":[1,2.5,{}]}})")}});
    auto many = full;
    // i % 2 alternates the two sample docks, so five more make seven, with ids repeated.
    for (int i = 0; i < 5; ++i) many.docks.push_back(full.docks[i % 2]);
    auto none = full;
    none.docks.clear();
    auto one = full;
    one.docks.resize(1);
    one.docks[0].elements.clear();

    const std::pair<const char*, DockDataV5> cases[] = {
        {"full", full}, {"tricky", tricky}, {"many", many}, {"none", none}, {"one without elements", one}};
    for (const auto& [name, data] : cases)
        EXPECT_EQ(encodeDockDataV5(data),
                  writeJson(encodeJson(data), {.pretty = true, .escapeSlashes = true}))
            << name;
}

TEST(DockDataV5RoundTrip, TheStoredSpacerBuildsThroughTheWidgetRegistry) {
    const DockDataV5 decoded = decodeDockDataV5(readText(fixturePath("dockState-v5.json")));
    // The size checks stop the test before the indexing below could run past the end.
    ASSERT_EQ(decoded.docks.size(), 2u);
    ASSERT_EQ(decoded.docks[0].elements.size(), 3u);
    const auto* data = decoded.docks[0].elements[1].widget();
    ASSERT_NE(data, nullptr);

    const auto factory = WidgetRegistry::shared().factory(data->widgetIdentifier);
    ASSERT_TRUE(factory.has_value());
    const AnyDockWidget widget = (*factory)(data->id, data->configurationData);
    EXPECT_EQ(widget.id(), data->id);
    // 240 is the custom size held in the stored configuration bytes, so this result shows that the
    // factory decoded them; the 64 passed in does not affect it.
    EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::horizontal), 240);
    EXPECT_EQ(widget.encodeConfiguration(), data->configurationData);
}

}  // namespace
}  // namespace wharfside
