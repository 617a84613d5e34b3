#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "TestPaths.h"
#include "parley/core/FrameCodec.h"

namespace wharfside::parley {
namespace {

using Kind = ParleyMessage::Kind;

// Runs the python3 peer (tests/parley/peer) in `mode`, feeding it `input`; its standard output.
std::optional<QByteArray> runPeer(const char* mode, const QByteArray& input = {}) {
    QProcess peer;
    peer.start("python3", {PARLEY_PEER_SCRIPT, mode});
    if (!peer.waitForStarted(10000)) return std::nullopt;
    peer.write(input);
    peer.closeWriteChannel();
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0) {
        ADD_FAILURE() << "the peer failed: " << peer.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return peer.readAllStandardOutput();
}

class PeerExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    }
};

TEST_F(PeerExchange, FramesWrittenByAnotherImplementationDecode) {
    const auto output = runPeer("write");
    ASSERT_TRUE(output);
    const auto stream = std::span(reinterpret_cast<const std::uint8_t*>(output->constData()), output->size());

    std::vector<ParleyMessage> messages;
    for (std::size_t offset = 0; offset < stream.size();) {
        ASSERT_LE(offset + 4, stream.size());
        const auto length = FrameCodec::bodyLength(stream.subspan(offset, 4));
        ASSERT_LE(offset + 4 + length, stream.size());
        messages.push_back(FrameCodec::decode(stream.subspan(offset + 4, length)));
        offset += 4 + length;
    }
    ASSERT_EQ(messages.size(), 4u);

    const Uuid id = *Uuid::parse("5F0C8A9E-1B2D-4C3E-8F70-A1B2C3D4E5F6");
    EXPECT_EQ(messages[0],
              ParleyMessage(Kind::request, id, "docks.read",
                            JSONValue::parse(R"({"name":"café","n":[1,-2,null,true],"path":"/tmp/x"})")));
    EXPECT_EQ(messages[1], ParleyMessage(Kind::response, id, "docks.read", JSONValue()));
    EXPECT_EQ(messages[2],
              ParleyMessage(Kind::response, id, "docks.read", JSONValue::parse("{}"), ParleyError::busy));
    EXPECT_EQ(messages[3], ParleyMessage(Kind::event, id, "docks.changed", JSONValue::parse("[]")));
}

TEST_F(PeerExchange, OurFramesReadBackInAnotherImplementation) {
    const Uuid id = Uuid::generate();
    const ParleyMessage sent[] = {
        ParleyMessage(Kind::response, id, "docks.read", JSONValue::parse(R"({"path":"/a/b","name":"é"})"),
                      ParleyError::permissionDenied),
        ParleyMessage(Kind::request, id, "docks.set", JSONValue::parse("[9223372036854775807,false]")),
    };
    QByteArray input;
    for (const auto& message : sent) {
        const Bytes frame = FrameCodec::encode(message);
        input.append(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
    }
    const auto output = runPeer("read", input);
    ASSERT_TRUE(output);
    const auto lines = output->trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);

    const std::regex upperCaseId("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const auto first = nlohmann::json::parse(lines[0].toStdString());
    EXPECT_EQ(first["keys"],
              nlohmann::json::parse(R"(["action","error","id","kind","payload","protocolVersion"])"));
    EXPECT_TRUE(std::regex_match(first["id"].get<std::string>(), upperCaseId)) << first["id"];
    EXPECT_EQ(first["id"], id.toString());
    EXPECT_EQ(first["compact"], true);
    EXPECT_EQ(first["message"]["error"], "permissionDenied");
    EXPECT_EQ(first["message"]["payload"]["path"], "/a/b");
    EXPECT_EQ(first["message"]["protocolVersion"], 1);

    const auto second = nlohmann::json::parse(lines[1].toStdString());
    EXPECT_EQ(second["keys"], nlohmann::json::parse(R"(["action","id","kind","payload","protocolVersion"])"));
    EXPECT_EQ(second["compact"], true);
    EXPECT_EQ(second["message"]["payload"][0], INT64_MAX);
}

}  // namespace
}  // namespace wharfside::parley
