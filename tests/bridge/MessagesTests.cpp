/*
 * Checks the wire messages between shim and bridge in both directions, then the decoder that cuts
 * a byte stream into lines. Message tests pass JSON text through NDJSONCodec::decodeFrame and
 * compare fields, or pass messages through encodeFrame and compare the exact line; some read a
 * written frame back. The line decoder keeps state between calls, so the steps of its test depend
 * on their order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/MCPMessages.h"
#include "bridge/NDJSON.h"
#include "platform/DecodeError.h"

namespace wharfside::bridge {
namespace {

template <class Message>
Message read(std::string_view text) {
    return NDJSONCodec::decodeFrame<Message>(text);
}

// Turns the outcome into text: the error's description, or "read" when nothing was thrown. A case
// that reads by mistake therefore shows up as an unequal string. Other exception types are not
// caught.
std::string describe(const std::function<void()>& reading) {
    try {
        reading();
    } catch (const DecodeError& error) {
        return error.description();
    }
    return "read";
}

TEST(BridgeMessages, HelloReadsOnlyWithAnIntegerVersionAndAWholeClientInfo) {
    const auto plain =
        read<MCPHandshakeRequest>(R"({"hello":{"protocolVersion":1,"shimVersion":"s","token":"t"}})");
    EXPECT_EQ(plain.hello.token, "t");
    EXPECT_FALSE(plain.hello.clientInfo);
    EXPECT_FALSE(read<MCPHandshakeRequest>(
                     R"({"hello":{"protocolVersion":1,"shimVersion":"s","token":"t","clientInfo":null}})")
                     .hello.clientInfo);
    EXPECT_EQ(read<MCPHandshakeRequest>(R"({"hello":{"protocolVersion":2,"shimVersion":"s","token":"t"}})")
                  .hello.protocolVersion,
              2);
    // Each text breaks one rule: a version given as a string, a client info without its version,
    // no token, no enclosing hello, and an array instead of an object.
    const char* unreadable[] = {
        R"({"hello":{"protocolVersion":"1","shimVersion":"s","token":"t"}})",
        R"({"hello":{"protocolVersion":1,"shimVersion":"s","token":"t","clientInfo":{"name":"n"}}})",
        R"({"hello":{"protocolVersion":1,"shimVersion":"s"}})",
        R"({"protocolVersion":1,"shimVersion":"s","token":"t"})",
        R"([1])",
    };
    for (const char* text : unreadable) EXPECT_THROW(read<MCPHandshakeRequest>(text), DecodeError) << text;
}

TEST(BridgeMessages, TheTwoResponsesPreferOppositeKeys) {
    // Both keys are present and readable here, so the choice shows the preference: a handshake
    // takes ok, a tool response takes error.
    const auto handshake = read<MCPHandshakeResponse>(
        R"({"ok":{"protocolVersion":1,"appVersion":"v4"},"error":{"code":"disabled","message":"m"}})");
    EXPECT_TRUE(std::holds_alternative<MCPHandshakeOK>(handshake.value));
    const auto tool =
        read<MCPToolResponse>(R"({"id":"1","result":{},"error":{"code":"disabled","message":"m"}})");
    ASSERT_TRUE(std::holds_alternative<MCPErrorPayload>(tool.value));
    EXPECT_EQ(std::get<MCPErrorPayload>(tool.value).code, MCPErrorCode::disabled);

    struct Case {
        std::function<void()> reading;
        std::string description;
    };
    // A key whose value is null counts as missing, so it gives the same error as leaving it out.
    const Case cases[] = {
        {[] { read<MCPHandshakeResponse>("{}"); }, "Handshake response must contain 'ok' or 'error'"},
        {[] { read<MCPHandshakeResponse>(R"({"ok":null,"error":null})"); },
         "Handshake response must contain 'ok' or 'error'"},
        {[] { read<MCPToolResponse>(R"({"id":"1","result":null})"); },
         "Tool response must contain 'result' or 'error'"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.reading), c.description);
    EXPECT_THROW(read<MCPToolResponse>(R"({"result":1})"), DecodeError);
    // An "ok" that does not read is not retried as "error".
    EXPECT_THROW(
        read<MCPHandshakeResponse>(R"({"ok":{"appVersion":"v4"},"error":{"code":"disabled","message":"m"}})"),
        DecodeError);

    // A null result is written, and cannot be read back.
    const std::string frame = NDJSONCodec::encodeFrame(MCPToolResponse::success("1", JSONValue::null()));
    EXPECT_EQ(frame, "{\"id\":\"1\",\"result\":null}\n");
    EXPECT_THROW(read<MCPToolResponse>(frame), DecodeError);
}

TEST(BridgeMessages, ErrorCodesAreAClosedTable) {
    EXPECT_EQ(allCases<MCPErrorCode>().size(), 10u);
    // Codes must match exactly, including case, and an unknown code fails instead of falling back
    // to a default. Unknown keys are ignored, as the extra member below shows.
    for (const char* code : {"capacity_exceeded", "Not_found", "NOT_FOUND"})
        EXPECT_THROW(read<MCPErrorPayload>(std::string(R"({"code":")") + code + R"(","message":"m"})"),
                     DecodeError)
            << code;
    EXPECT_EQ(read<MCPErrorPayload>(R"({"code":"not_found","message":"m","extra":1})").code,
              MCPErrorCode::notFound);
}

TEST(BridgeMessages, FramesAreSortedCompactLinesWithArgsAlwaysWritten) {
    // Missing and null args both read as an empty object, so args can be written even for a
    // request that came without them. Other kinds are not rejected: the array below stays an
    // array.
    const auto request = read<MCPToolRequest>(R"({"tool":"t","id":"1"})");
    EXPECT_EQ(request.args, JSONValue::object({}));
    EXPECT_EQ(read<MCPToolRequest>(R"({"tool":"t","id":"1","args":null})").args, JSONValue::object({}));
    EXPECT_EQ(NDJSONCodec::encodeFrame(request), "{\"args\":{},\"id\":\"1\",\"tool\":\"t\"}\n");
    EXPECT_TRUE(read<MCPToolRequest>(R"({"tool":"t","id":"1","args":[1]})").args.arrayValue());

    EXPECT_EQ(NDJSONCodec::encodeFrame(MCPErrorPayload{MCPErrorCode::notFound, "a/b", std::nullopt}),
              "{\"code\":\"not_found\",\"message\":\"a/b\"}\n");
    // The line feed in the details is written as a backslash and an n, which leaves the one at the
    // end as the frame's only real line feed. Without that escape a reader that splits at line
    // feeds would cut the frame in two.
    EXPECT_EQ(
        NDJSONCodec::encodeFrame(MCPErrorPayload{MCPErrorCode::notFound, "m", JSONValue::string("x\ny")}),
        "{\"code\":\"not_found\",\"details\":\"x\\ny\",\"message\":\"m\"}\n");
    MCPHandshakeHello hello{1, "s", "t", MCPClientInfo{"n", "v"}};
    EXPECT_EQ(NDJSONCodec::encodeFrame(MCPHandshakeRequest{hello}),
              "{\"hello\":{\"clientInfo\":{\"name\":\"n\",\"version\":\"v\"},\"protocolVersion\":1,"
              "\"shimVersion\":\"s\",\"token\":\"t\"}}\n");
    EXPECT_EQ(read<MCPHandshakeRequest>(NDJSONCodec::encodeFrame(MCPHandshakeRequest{hello})).hello, hello);
}

TEST(BridgeMessages, DecodingTakesAnyLineEnding) {
    const std::string body = R"({"id":"1","result":2})";
    for (const std::string& line : {body, body + "\n", body + "\r\n", body + "\r", body + "\n\n"})
        EXPECT_EQ(read<MCPToolResponse>(line), MCPToolResponse::success("1", JSONValue::number(2)));
}

TEST(BridgeLineDecoder, CutsAStreamIntoNonEmptyLines) {
    NDJSONLineDecoder decoder;
    EXPECT_EQ(decoder.feed("{\"a\":1}\n{\"b\":2}\n"), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
    EXPECT_TRUE(decoder.feed("{\"c\"").empty());
    EXPECT_TRUE(decoder.feed(":3").empty());
    // The pieces held so far are {"c" and :3, four and two bytes; they wait for a line feed.
    EXPECT_EQ(decoder.pendingByteCount(), 6u);
    // The carriage return goes with the line feed, and the four bytes of "rest" stay pending.
    EXPECT_EQ(decoder.feed("}\r\nrest"), std::vector<std::string>{"{\"c\":3}"});
    EXPECT_EQ(decoder.pendingByteCount(), 4u);
    decoder.reset();
    EXPECT_EQ(decoder.pendingByteCount(), 0u);
    EXPECT_TRUE(decoder.feed("\n\n\r\n").empty());
    // Only one carriage return belongs to the line ending. The other is content, so the line is
    // not empty and is returned.
    EXPECT_EQ(decoder.feed("\r\r\n"), std::vector<std::string>{"\r"});
}

}  // namespace
}  // namespace wharfside::bridge
