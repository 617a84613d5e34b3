#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ParleyTestSupport.h"
#include "parley/core/FrameCodec.h"
#include "platform/DecodeError.h"

namespace wharfside::parley {
namespace {

using testing::bytes;
using testing::parleyFailureOf;
using Kind = ParleyMessage::Kind;

const Uuid kId = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// A message body with `fields` standing in for the usual ones.
std::string body(const std::string& fields) {
    return R"({"protocolVersion":1,"id":"7d444840-9dc0-11d1-b245-5ffdce74fad2",)" + fields + "}";
}

TEST(FrameCodecHeader, LengthsFrom1To65536AreAcceptedBigEndian) {
    struct Case {
        std::vector<std::uint8_t> header;
        std::optional<std::uint32_t> length;  // none: invalidFrame
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, std::nullopt},
        {{0, 1, 0, 1}, std::nullopt},
        {{0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
        {{0, 0, 0, 1}, 1},
        {{0, 1, 0, 0}, 65536},
        {{0, 0, 0x12, 0x34}, 0x1234},
        {{0, 0, 1}, std::nullopt},
        {{0, 0, 0, 1, 0}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [header, length] : cases) {
        std::optional<std::uint32_t> read;
        const auto failure = parleyFailureOf([&] { read = FrameCodec::bodyLength(header); });
        EXPECT_EQ(read, length) << ::testing::PrintToString(header);
        if (!length) {
            EXPECT_EQ(failure, ParleyError::invalidFrame) << ::testing::PrintToString(header);
        }
    }
}

TEST(FrameCodecBody, A65536ByteBodyRoundTripsAndOneByteMoreIsRefusedOnBothSides) {
    const auto overhead =
        FrameCodec::encode(ParleyMessage(Kind::request, kId, "docks.read", JSONValue::string(""))).size() - 4;
    const ParleyMessage largest(Kind::request, kId, "docks.read",
                                JSONValue::string(std::string(65536 - overhead, 'x')));
    const Bytes frame = FrameCodec::encode(largest);
    ASSERT_EQ(frame.size(), 4u + 65536u);
    EXPECT_EQ(FrameCodec::bodyLength(std::span(frame).first(4)), 65536u);
    const auto bodyBytes = std::span(frame).subspan(4);
    EXPECT_EQ(FrameCodec::decode(bodyBytes), largest);

    const ParleyMessage tooLarge(Kind::request, kId, "docks.read",
                                 JSONValue::string(std::string(65537 - overhead, 'x')));
    std::optional<Bytes> written;
    EXPECT_EQ(parleyFailureOf([&] { written = FrameCodec::encode(tooLarge); }), ParleyError::invalidFrame);
    EXPECT_FALSE(written);

    // Trailing whitespace is valid JSON, so only the length refuses this body.
    Bytes longer(bodyBytes.begin(), bodyBytes.end());
    longer.push_back(' ');
    EXPECT_EQ(parleyFailureOf([&] { FrameCodec::decode(longer); }), ParleyError::invalidFrame);
    EXPECT_EQ(parleyFailureOf([&] { FrameCodec::decode(Bytes{}); }), ParleyError::invalidFrame);
}

TEST(FrameCodecNesting, MoreThan32LevelsAreRefusedBeforeAnyParsing) {
    struct Case {
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        // Not JSON at all: the scan alone decides.
        {"{" + repeated("[", 31) + "garbage", false},
        {"{" + repeated("[", 32) + "garbage", true},
        {repeated("{[", 16) + "]]" + repeated("[", 3), true},
        {repeated("{[", 16) + "]]]" + repeated("[", 3), false},
        {repeated("[]", 100), false},
        // Brackets inside strings do not count, also after an escaped quote.
        {R"({"a":")" + repeated("[", 40) + R"("})", false},
        {R"({"a":"\")" + repeated("{", 40) + R"("})", false},
        // An escaped backslash does not escape the closing quote.
        {R"({"a":"\\")" + repeated("[", 32), true},
        // Closing more than was opened is not the scan's business.
        {repeated("]", 40) + repeated("[", 32), false},
    };
    for (const auto& [text, refused] : cases) {
        const auto failure = parleyFailureOf([&] { FrameCodec::checkNestingDepth(bytes(text)); });
        EXPECT_EQ(failure, refused ? std::optional(ParleyError::invalidMessage) : std::nullopt) << text;
    }

    // Inside a message: the message object is level 1, so a payload of 31 arrays is the deepest.
    const auto deepest =
        body(R"("kind":"event","action":"a","payload":)" + repeated("[", 31) + repeated("]", 31));
    EXPECT_EQ(FrameCodec::decode(bytes(deepest)).payload().kind(), JSONValue::Kind::array);
    const auto tooDeep =
        body(R"("kind":"event","action":"a","payload":)" + repeated("[", 32) + repeated("]", 32));
    EXPECT_EQ(parleyFailureOf([&] { FrameCodec::decode(bytes(tooDeep)); }), ParleyError::invalidMessage);
}

TEST(FrameCodecDecode, BodiesDecodeOrFailWithTheirCase) {
    struct Case {
        std::string text;
        std::optional<ParleyError> failure;
    };
    const std::string threeByte = "\xE2\x82\xAC";  // the euro sign
    const Case cases[] = {
        {body(R"("kind":"request","action":"docks.read","payload":null)"), std::nullopt},
        {body(R"("kind":"request","action":")" + std::string(128, 'a') + R"(","payload":{})"), std::nullopt},
        {body(R"("kind":"request","action":")" + repeated(threeByte, 42) + R"(aa","payload":1)"),
         std::nullopt},
        {body(R"("kind":"response","action":"a","payload":null,"error":"busy")"), std::nullopt},
        {body(R"("kind":"response","action":"a","payload":null,"error":null)"), std::nullopt},
        {body(R"("kind":"event","action":"a","payload":[],"extra":{"any":[1.5]})"), std::nullopt},
        // Version first, then the action, then the error's place.
        {R"({"protocolVersion":2,"kind":"request","id":"7D444840-9DC0-11D1-B245-5FFDCE74FAD2","action":"","payload":1})",
         ParleyError::unsupportedVersion},
        {R"({"protocolVersion":"1","kind":"request","id":"7D444840-9DC0-11D1-B245-5FFDCE74FAD2","action":"a","payload":1})",
         ParleyError::invalidMessage},
        {body(R"("kind":"request","action":")" + repeated(threeByte, 43) + R"(","payload":1)"),
         ParleyError::invalidMessage},
        {body(R"("kind":"request","action":"","payload":1)"), ParleyError::invalidMessage},
        {body(R"("kind":"event","action":"a","payload":1,"error":"busy")"), ParleyError::invalidMessage},
        {body(R"("kind":"request","action":"a","payload":1,"error":"busy")"), ParleyError::invalidMessage},
        {body(R"("kind":"response","action":"a","payload":1,"error":"Busy")"), ParleyError::invalidMessage},
        {body(R"("kind":"response","action":"a","payload":1,"error":4)"), ParleyError::invalidMessage},
        {body(R"("kind":"Request","action":"a","payload":1)"), ParleyError::invalidMessage},
        {body(R"("kind":"request","action":"a")"), ParleyError::invalidMessage},
        {body(R"("kind":"request","payload":1)"), ParleyError::invalidMessage},
        {body(R"("kind":"request","action":7,"payload":1)"), ParleyError::invalidMessage},
        {body(R"("kind":"request","action":"a","payload":[1,2.5])"), ParleyError::invalidMessage},
        {R"({"protocolVersion":1,"kind":"request","id":"7D444840-9DC0-11D1-B245","action":"a","payload":1})",
         ParleyError::invalidMessage},
        {R"({"protocolVersion":1,"kind":"request","action":"a","payload":1})", ParleyError::invalidMessage},
        {"7", ParleyError::invalidMessage},
        {"{", ParleyError::invalidMessage},
        {body(R"("kind":"request","action":"a\xFF","payload":1)"), ParleyError::invalidMessage},
    };
    for (const auto& [text, failure] : cases)
        EXPECT_EQ(parleyFailureOf([&] { FrameCodec::decode(bytes(text)); }), failure) << text;
}

TEST(FrameCodecDecode, FieldsReadAsWrittenWithIdsInEitherCase) {
    const auto message = FrameCodec::decode(bytes(
        R"( { "payload" : {"b": [true, null], "a": -7}, "error": "permissionDenied", "action": "docks.set",
              "kind": "response", "id": "7d444840-9dc0-11d1-b245-5ffdce74fad2", "protocolVersion": 1 } )"));
    EXPECT_EQ(message.kind(), Kind::response);
    EXPECT_EQ(message.id(), kId);
    EXPECT_EQ(message.action(), "docks.set");
    EXPECT_EQ(message.payload(), JSONValue::parse(R"({"a":-7,"b":[true,null]})"));
    ASSERT_EQ(message.error(), ParleyError::permissionDenied);
    EXPECT_EQ(errorDescription(*message.error()), "This integration does not have permission.");

    EXPECT_EQ(FrameCodec::decode(bytes(body(R"("kind":"response","action":"a","payload":null,"error":null)")))
                  .error(),
              std::nullopt);
}

TEST(FrameCodecEncode, WritesCompactJsonWithAnUpperCaseIdAndNoErrorKeyWhenThereIsNone) {
    const Bytes frame = FrameCodec::encode(ParleyMessage(
        Kind::request, kId, "docks/read", JSONValue::parse(R"({"path":"/tmp/é","n":[1,true,null]})")));
    const std::string text = stringFromBytes(Bytes(frame.begin() + 4, frame.end()));
    EXPECT_EQ(text, R"({"action":"docks/read","id":"7D444840-9DC0-11D1-B245-5FFDCE74FAD2","kind":"request",)"
                    R"("payload":{"n":[1,true,null],"path":"/tmp/é"},"protocolVersion":1})");
    EXPECT_EQ(FrameCodec::bodyLength(std::span(frame).first(4)), text.size());

    const ParleyMessage failed(Kind::response, kId, "a", JSONValue(), ParleyError::timedOut);
    const Bytes failedFrame = FrameCodec::encode(failed);
    EXPECT_EQ(FrameCodec::decode(std::span(failedFrame).subspan(4)), failed);
}

TEST(FrameCodecEncode, AMessageThatFailsValidationWritesNothing) {
    const std::pair<ParleyMessage, ParleyError> cases[] = {
        {ParleyMessage(Kind::event, kId, "a", JSONValue(), ParleyError::busy), ParleyError::invalidMessage},
        {ParleyMessage(Kind::request, kId, "", JSONValue()), ParleyError::invalidMessage},
        {ParleyMessage(Kind::request, kId, std::string(129, 'a'), JSONValue()), ParleyError::invalidMessage},
    };
    for (const auto& [message, expected] : cases) {
        std::optional<Bytes> written;
        EXPECT_EQ(parleyFailureOf([&] { written = FrameCodec::encode(message); }), expected);
        EXPECT_FALSE(written);
    }
    // Text that is not UTF-8 cannot be written at all.
    EXPECT_THROW(FrameCodec::encode(ParleyMessage(Kind::request, kId, "a", JSONValue::string("\xFF"))),
                 EncodeError);
}

}  // namespace
}  // namespace wharfside::parley
