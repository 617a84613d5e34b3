#include "MCPStdioServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace wharfside::mcp {

namespace {

// A request's id is a text or a whole number; anything else makes it no request.
bool isValidID(const Json& id) {
    return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

}  // namespace

const std::vector<std::string>& MCPStdioServer::protocolVersions() {
    static const std::vector<std::string> versions = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
    return versions;
}

MCPStdioServer::MCPStdioServer(Json serverInfo, Json capabilities)
    : serverInfo_(std::move(serverInfo)), capabilities_(std::move(capabilities)) {}

void MCPStdioServer::handle(const std::string& method, Handler handler) {
    handlers_[method] = std::move(handler);
}

bool MCPStdioServer::run(int input, int output) {
    if (::fcntl(input, F_GETFD) < 0 || ::fcntl(output, F_GETFD) < 0) return false;
    output_ = output;
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(input, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = buffer.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") != std::string::npos) dispatch(line);
        }
        buffer.erase(0, start);
    }
    if (buffer.find_first_not_of(" \t\r") != std::string::npos) dispatch(buffer);
    std::unique_lock lock(pendingMutex_);
    pendingDone_.wait(lock, [&] { return pending_ == 0; });
    return true;
}

void MCPStdioServer::dispatch(const std::string& line) {
    Json message;
    try {
        message = parseJson(line);
    } catch (const std::exception&) {
        answer(nullptr, std::nullopt, RPCError{RPCError::kParseError, "Parse error"});
        return;
    }
    if (!message.is_object()) {
        answer(nullptr, std::nullopt, RPCError{RPCError::kInvalidRequest, "Invalid Request"});
        return;
    }
    const auto method = message.find("method");
    const auto id = message.find("id");
    // An answer to a request of ours: this server sends none, so there is nothing to pair it with.
    if (method == message.end()) {
        if (id == message.end() || message.contains("result") || message.contains("error")) return;
    }
    const auto version = message.find("jsonrpc");
    const bool wellFormed = version != message.end() && *version == "2.0" && method != message.end() &&
                            method->is_string() && (id == message.end() || isValidID(*id));
    if (!wellFormed) {
        answer(id != message.end() && isValidID(*id) ? *id : Json(nullptr), std::nullopt,
               RPCError{RPCError::kInvalidRequest, "Invalid Request"});
        return;
    }
    if (id == message.end()) return;  // a notification

    const std::string name = method->get<std::string>();
    const Json requestID = *id;
    const auto paramsFound = message.find("params");
    const Json params = paramsFound == message.end() ? Json::object() : *paramsFound;
    if (!params.is_object()) {
        answer(requestID, std::nullopt, RPCError{RPCError::kInvalidParams, "Invalid params"});
        return;
    }

    if (name == "initialize") {
        const auto& versions = protocolVersions();
        std::string chosen = versions.back();
        const auto requested = params.find("protocolVersion");
        if (requested != params.end() && requested->is_string())
            for (const auto& known : versions)
                if (*requested == known) chosen = known;
        answer(requestID,
               Json{{"protocolVersion", chosen}, {"capabilities", capabilities_}, {"serverInfo", serverInfo_}},
               std::nullopt);
        return;
    }
    if (name == "ping") {
        answer(requestID, Json::object(), std::nullopt);
        return;
    }
    const auto handler = handlers_.find(name);
    if (handler == handlers_.end()) {
        answer(requestID, std::nullopt, RPCError{RPCError::kMethodNotFound, "Method not found"});
        return;
    }

    {
        std::lock_guard lock(pendingMutex_);
        ++pending_;
    }
    // Exactly one answer per request, whichever way the handler ends.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto finish = [this, requestID, answered](std::optional<Json> result, std::optional<RPCError> error) {
        if (answered->exchange(true)) return;
        answer(requestID, std::move(result), std::move(error));
        std::lock_guard lock(pendingMutex_);
        --pending_;
        pendingDone_.notify_all();
    };
    Reply reply{[finish](Json result) { finish(std::move(result), std::nullopt); },
                [finish](RPCError error) { finish(std::nullopt, std::move(error)); }};
    try {
        handler->second(params, reply);
    } catch (const std::exception&) {
        reply.error(RPCError{RPCError::kInternalError, "Internal error"});
    }
}

void MCPStdioServer::answer(const Json& id, std::optional<Json> result, std::optional<RPCError> error) {
    Json message{{"jsonrpc", "2.0"}, {"id", id}};
    if (error)
        message["error"] = Json{{"code", error->code}, {"message", error->message}};
    else
        message["result"] = std::move(*result);
    send(message);
}

void MCPStdioServer::send(const Json& message) {
    std::string line;
    try {
        line = writeJson(message, {.pretty = false, .escapeSlashes = false});
    } catch (const std::exception&) {
        line = writeJson(Json{{"jsonrpc", "2.0"},
                              {"id", message.value("id", Json(nullptr))},
                              {"error", {{"code", RPCError::kInternalError}, {"message", "Internal error"}}}},
                         {.pretty = false, .escapeSlashes = false});
    }
    line += '\n';
    std::lock_guard lock(writing_);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(output_, line.data() + written, line.size() - written);
        if (count > 0)
            written += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return;  // the client has gone; the input's end follows
    }
}

}  // namespace wharfside::mcp
