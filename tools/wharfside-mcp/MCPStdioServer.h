#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonText.h"

namespace wharfside::mcp {

// A failed request as JSON-RPC reports it.
struct RPCError {
    int code;
    std::string message;

    static constexpr int kInvalidRequest = -32600;
    static constexpr int kMethodNotFound = -32601;
    static constexpr int kInvalidParams = -32602;
    static constexpr int kInternalError = -32603;
    static constexpr int kParseError = -32700;
};

// One message of the input: its JSON value, and the text of each message's id as the client wrote
// it, so that an id is answered exactly as it came, also an integer past 64 bits.
struct RPCInput {
    Json value;
    // By the message's place: 0 for a single message, the index within a batch otherwise. Only ids
    // that are numbers are kept; other ids are written from the value.
    std::map<std::size_t, std::string> numericIDs;

    // Reads one line; nothing when it is no JSON (or nests deeper than JSON-RPC ever needs).
    static std::optional<RPCInput> read(const std::string& line);
};

// The Model Context Protocol's server side on two descriptors: one JSON-RPC message (or, where the
// negotiated revision has them, one batch) per line in, one per line out, and nothing else on the
// output. It answers "initialize" and "ping" itself and hands every other request to the handler
// registered under its method; a handler answers through its reply, at once or later from any
// thread. Notifications and answers to requests are ignored.
class MCPStdioServer {
  public:
    // The protocol revisions this server speaks, oldest first; "initialize" answers the client's own
    // when it is one of them, else the newest.
    static const std::vector<std::string>& protocolVersions();
    // Whether a revision has JSON-RPC batches: only 2025-03-26 does (the one before had not yet
    // added them, the ones after removed them).
    static bool hasBatches(const std::string& protocolVersion);

    struct Reply {
        std::function<void(Json result)> result;
        std::function<void(RPCError error)> error;
    };
    using Handler = std::function<void(const Json& params, Reply reply)>;

    MCPStdioServer(Json serverInfo, Json capabilities);

    // The longest input line read: the bridge takes no request over 1 MiB, and no escape shortens
    // JSON text more than six times, so a longer line can hold no request that would be sent.
    static constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

    void handle(const std::string& method, Handler handler);
    // Reads the input to its end, then waits for the answers still owed. False when the descriptors
    // cannot be used at all.
    bool run(int input, int output);

  private:
    // Where one message's answer goes: the output, or its place in a batch's answer. Called exactly
    // once per message, with nothing for a message that gets no answer.
    using Answer = std::function<void(std::optional<std::string> text)>;

    // A line without its line feed; a carriage return before it and blank lines are no messages.
    void dispatchLine(std::string line);
    void dispatch(const std::string& line);
    void handleMessage(const Json& message, const std::optional<std::string>& numericID,
                       const Answer& answer);
    void writeLine(std::string line);
    static std::string response(const std::string& id, const std::optional<Json>& result,
                                const std::optional<RPCError>& error);

    Json serverInfo_;
    Json capabilities_;
    std::map<std::string, Handler> handlers_;
    // The revision the last "initialize" agreed on; none before.
    std::optional<std::string> negotiated_;
    int output_ = -1;
    std::mutex writing_;
    std::mutex pendingMutex_;
    std::condition_variable pendingDone_;
    int pending_ = 0;
};

}  // namespace wharfside::mcp
