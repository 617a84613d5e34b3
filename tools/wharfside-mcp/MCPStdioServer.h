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

// The Model Context Protocol's server side on two descriptors: one JSON-RPC message per line in,
// one per line out, and nothing else on the output. It answers "initialize" and "ping" itself and
// hands every other request to the handler registered under its method; a handler answers through
// its reply, at once or later from any thread. Notifications and answers to requests are ignored.
class MCPStdioServer {
  public:
    // The protocol revisions this server speaks, oldest first; "initialize" answers the client's own
    // when it is one of them, else the newest.
    static const std::vector<std::string>& protocolVersions();

    struct Reply {
        std::function<void(Json result)> result;
        std::function<void(RPCError error)> error;
    };
    using Handler = std::function<void(const Json& params, Reply reply)>;

    MCPStdioServer(Json serverInfo, Json capabilities);

    void handle(const std::string& method, Handler handler);
    // Reads the input to its end, then waits for the answers still owed. False when the descriptors
    // cannot be used at all.
    bool run(int input, int output);

  private:
    void dispatch(const std::string& line);
    void send(const Json& message);
    void answer(const Json& id, std::optional<Json> result, std::optional<RPCError> error);

    Json serverInfo_;
    Json capabilities_;
    std::map<std::string, Handler> handlers_;
    int output_ = -1;
    std::mutex writing_;
    std::mutex pendingMutex_;
    std::condition_variable pendingDone_;
    int pending_ = 0;
};

}  // namespace wharfside::mcp
