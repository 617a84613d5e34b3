/*
 * Checks the JSON form of ScreenAssignment in both directions. One test encodes a bare and a full
 * value and decodes both back to equal ones; the other feeds hand-written text to the decoder and
 * looks at the kind of error, or the value, that comes out.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "model/ScreenAssignment.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;

TEST(ScreenAssignmentJson, WritesOnlyPresentKeysAndRoundTrips) {
    const ScreenAssignment bare{"edid-v1:abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // Both sides pass through writeJson, so the texts themselves are compared: an empty optional
    // must leave no key behind, not even one holding null.
    EXPECT_EQ(writeJson(encodeJson(bare)), writeJson(parseJson(R"({"fingerprint":"edid-v1:abc"})")));

    DisplayTopologyAnchor anchor;
    anchor.portID = 3;
    anchor.frame = Rect{0, 0, 1920, 1080};
    anchor.visibleFrame = Rect{0, 25, 1920, 1055};
    anchor.capturedAt = *Date::parseIso8601("2024-05-01T10:00:00Z");
    anchor.confidence = TopologyAnchorConfidence::portID;
    const ScreenAssignment full{"heuristic:xyz", "Left", "K1", anchor,
                                *Date::parseIso8601("2024-05-02T10:00:00Z")};
    const auto json = encodeJson(full);
    for (const char* key :
         {"fingerprint", "label", "preferredInstanceKey", "topologyAnchor", "userConfirmedAt"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json["userConfirmedAt"], "2024-05-02T10:00:00Z");
    EXPECT_EQ(decodeJson<ScreenAssignment>(json), full);
    EXPECT_EQ(decodeJson<ScreenAssignment>(encodeJson(bare)), bare);
}

TEST(ScreenAssignmentJson, FingerprintIsRequiredAndTheRestOptional) {
    // The ASSERT below stops the test when no error was caught, before the empty result is
    // dereferenced.
    const auto missing = decodeErrorOf([] { decodeJsonText<ScreenAssignment>(R"({"label":"A"})"); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), DecodeError::Kind::KeyNotFound);
    const auto wrongType =
        decodeErrorOf([] { decodeJsonText<ScreenAssignment>(R"({"fingerprint":"f","label":3})"); });
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(wrongType->kind(), DecodeError::Kind::TypeMismatch);
    // An explicit null reads like an absent label, whereas the number above is refused.
    EXPECT_EQ(decodeJsonText<ScreenAssignment>(R"({"fingerprint":"f","label":null})").label, std::nullopt);
}

}  // namespace
}  // namespace wharfside
