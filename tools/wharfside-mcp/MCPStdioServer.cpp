#include "MCPStdioServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace wharfside::mcp {

namespace {

constexpr JsonWriteOptions kWire{.pretty = false, .escapeSlashes = false};
// Messages nest a few levels; arguments of tools a few more. Deeper input is refused unread.
constexpr std::size_t kMaxDepth = 128;
constexpr const char* kTooLong = "Invalid Request: the line is longer than 8388608 bytes";

// Builds the value of a line as the library's own reader would, keeping the written text of every
// number that is the id of a message: a message being the line's object, or an object directly
// inside the line's array.
class InputBuilder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit InputBuilder(RPCInput& input) : input_(input) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(number_integer_t value) {
        noteID(std::to_string(value));
        return add(value);
    }
    bool number_unsigned(number_unsigned_t value) {
        noteID(std::to_string(value));
        return add(value);
    }
    bool number_float(number_float_t value, const string_t& text) {
        noteID(text);
        return add(value);
    }
    bool string(string_t& value) { return add(value); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t& key) {
        key_ = key;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  private:
    // Where the next value goes: the key just read in an object, the end of an array.
    Json& slot() {
        Json& container = *open_.back();
        if (container.is_object()) return container[key_];
        container.push_back(nullptr);
        return container.back();
    }
    bool add(Json value) {
        if (open_.empty())
            input_.value = std::move(value);
        else
            slot() = std::move(value);
        return true;
    }
    bool open(Json container) {
        if (open_.size() >= kMaxDepth) return false;
        Json* at = &input_.value;
        if (open_.empty())
            input_.value = std::move(container);
        else
            at = &(slot() = std::move(container));
        // A container stays where it is while it is open: only the innermost one grows.
        open_.push_back(at);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
    void noteID(const string_t& text) {
        if (open_.empty() || !open_.back()->is_object() || key_ != "id") return;
        if (open_.size() == 1)
            input_.numericIDs[0] = text;
        else if (open_.size() == 2 && open_.front()->is_array())
            input_.numericIDs[open_.front()->size() - 1] = text;
    }

    RPCInput& input_;
    std::vector<Json*> open_;
    string_t key_;
};

// The id's text when it is of a kind a request may carry: a text, or an integer of any size.
std::optional<std::string> idText(const Json& id, const std::optional<std::string>& numeric) {
    if (id.is_string()) return writeJson(id, kWire);
    if (id.is_number_integer() || id.is_number_unsigned()) return numeric.value_or(writeJson(id, kWire));
    // Past 64 bits the reader holds an integer as a double; its written digits are the id.
    if (id.is_number_float() && numeric && numeric->find_first_of(".eE") == std::string::npos)
        return *numeric;
    return std::nullopt;
}

// The id of a message the server refuses, as the client wrote it: also a number no request may carry
// (3.5, -0.0) was read as the message's id, and the client pairs the refusal with it; null when the
// message has no id or one of another kind.
std::string refusedID(const Json& id, const std::optional<std::string>& numeric) {
    if (id.is_string()) return writeJson(id, kWire);
    if (id.is_number()) return numeric.value_or(writeJson(id, kWire));
    return "null";
}

// One batch's answers, written as one array once every message of it has been answered.
struct BatchAnswers {
    std::mutex mutex;
    std::vector<std::optional<std::string>> parts;
    std::size_t remaining;
    std::function<void(std::string)> write;

    void fill(std::size_t index, std::optional<std::string> text) {
        std::string line;
        {
            std::lock_guard lock(mutex);
            parts[index] = std::move(text);
            if (--remaining > 0) return;
            for (const auto& part : parts) {
                if (!part) continue;
                line += line.empty() ? "[" : ",";
                line += *part;
            }
        }
        // A batch of notifications only is answered with nothing at all.
        if (!line.empty()) write(line + "]");
    }
};

}  // namespace

std::optional<RPCInput> RPCInput::read(const std::string& line) {
    RPCInput input;
    InputBuilder builder(input);
    try {
        if (!Json::sax_parse(line, &builder)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return input;
}

const std::vector<std::string>& MCPStdioServer::protocolVersions() {
    static const std::vector<std::string> versions = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
    return versions;
}

bool MCPStdioServer::hasBatches(const std::string& protocolVersion) {
    return protocolVersion == "2025-03-26";
}

MCPStdioServer::MCPStdioServer(Json serverInfo, Json capabilities)
    : serverInfo_(std::move(serverInfo)), capabilities_(std::move(capabilities)) {}

void MCPStdioServer::handle(const std::string& method, Handler handler) {
    handlers_[method] = std::move(handler);
}

bool MCPStdioServer::run(int input, int output) {
    if (::fcntl(input, F_GETFD) < 0 || ::fcntl(output, F_GETFD) < 0) return false;
    output_ = output;
    // The line read so far; once it passes the limit it is refused and the rest of it is dropped as
    // it arrives, so no line costs more memory than the limit.
    std::string line;
    bool dropping = false;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(input, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        const std::string_view read(chunk, static_cast<std::size_t>(count));
        for (std::size_t start = 0; start < read.size();) {
            const std::size_t newline = read.find('\n', start);
            const std::string_view part = read.substr(
                start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
            if (!dropping && line.size() + part.size() > kMaxLineBytes) {
                dropping = true;
                std::string().swap(line);
                writeLine(response("null", std::nullopt, RPCError{RPCError::kInvalidRequest, kTooLong}));
            }
            if (!dropping) line.append(part);
            if (newline == std::string_view::npos) break;
            if (!dropping) dispatchLine(line);
            line.clear();
            dropping = false;
            start = newline + 1;
        }
    }
    if (!dropping) dispatchLine(line);
    std::unique_lock lock(pendingMutex_);
    pendingDone_.wait(lock, [&] { return pending_ == 0; });
    return true;
}

void MCPStdioServer::dispatchLine(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) dispatch(line);
}

void MCPStdioServer::dispatch(const std::string& line) {
    const auto input = RPCInput::read(line);
    if (!input) {
        writeLine(response("null", std::nullopt, RPCError{RPCError::kParseError, "Parse error"}));
        return;
    }
    const auto numericID = [&](std::size_t index) -> std::optional<std::string> {
        const auto found = input->numericIDs.find(index);
        if (found == input->numericIDs.end()) return std::nullopt;
        return found->second;
    };
    const Json& value = input->value;
    if (!value.is_array()) {
        handleMessage(value, numericID(0), [this](std::optional<std::string> text) {
            if (text) writeLine(std::move(*text));
        });
        return;
    }
    // A batch is one request where the agreed revision has none, and so is an empty one.
    if (value.empty() || !negotiated_ || !hasBatches(*negotiated_)) {
        writeLine(response("null", std::nullopt, RPCError{RPCError::kInvalidRequest, "Invalid Request"}));
        return;
    }
    auto batch = std::make_shared<BatchAnswers>();
    batch->parts.resize(value.size());
    batch->remaining = value.size();
    batch->write = [this](std::string text) { writeLine(std::move(text)); };
    for (std::size_t index = 0; index < value.size(); ++index)
        handleMessage(value[index], numericID(index), [batch, index](std::optional<std::string> text) {
            batch->fill(index, std::move(text));
        });
}

void MCPStdioServer::handleMessage(const Json& message, const std::optional<std::string>& numericID,
                                   const Answer& answer) {
    const auto fail = [&](const std::string& id, int code, const char* text) {
        answer(response(id, std::nullopt, RPCError{code, text}));
    };
    if (!message.is_object()) return fail("null", RPCError::kInvalidRequest, "Invalid Request");
    const auto method = message.find("method");
    const auto id = message.find("id");
    // An answer to a request of ours: this server sends none, so there is nothing to pair it with.
    if (method == message.end() &&
        (id == message.end() || message.contains("result") || message.contains("error")))
        return answer(std::nullopt);
    const std::optional<std::string> requestID = id == message.end() ? std::nullopt : idText(*id, numericID);
    const auto version = message.find("jsonrpc");
    const bool wellFormed = version != message.end() && *version == "2.0" && method != message.end() &&
                            method->is_string() && (id == message.end() || requestID);
    if (!wellFormed)
        return fail(id == message.end() ? "null" : refusedID(*id, numericID), RPCError::kInvalidRequest,
                    "Invalid Request");
    if (id == message.end()) return answer(std::nullopt);  // a notification

    const std::string name = method->get<std::string>();
    const auto paramsFound = message.find("params");
    const Json params = paramsFound == message.end() ? Json::object() : *paramsFound;
    if (!params.is_object()) return fail(*requestID, RPCError::kInvalidParams, "Invalid params");

    if (name == "initialize") {
        const auto& versions = protocolVersions();
        std::string chosen = versions.back();
        const auto requested = params.find("protocolVersion");
        if (requested != params.end() && requested->is_string())
            for (const auto& known : versions)
                if (*requested == known) chosen = known;
        negotiated_ = chosen;
        return answer(response(
            *requestID,
            Json{{"protocolVersion", chosen}, {"capabilities", capabilities_}, {"serverInfo", serverInfo_}},
            std::nullopt));
    }
    if (name == "ping") return answer(response(*requestID, Json::object(), std::nullopt));
    const auto handler = handlers_.find(name);
    if (handler == handlers_.end()) return fail(*requestID, RPCError::kMethodNotFound, "Method not found");

    {
        std::lock_guard lock(pendingMutex_);
        ++pending_;
    }
    // Exactly one answer per request, whichever way the handler ends.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto finish = [this, id = *requestID, answered, answer](std::optional<Json> result,
                                                            std::optional<RPCError> error) {
        if (answered->exchange(true)) return;
        answer(response(id, result, error));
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

std::string MCPStdioServer::response(const std::string& id, const std::optional<Json>& result,
                                     const std::optional<RPCError>& error) {
    // Written member by member in the writer's sorted order, so that the id keeps the client's text.
    const auto failure = [&id](const RPCError& e) {
        return R"({"error":)" + writeJson(Json{{"code", e.code}, {"message", e.message}}, kWire) +
               R"(,"id":)" + id + R"(,"jsonrpc":"2.0"})";
    };
    if (error) return failure(*error);
    try {
        return R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":)" +
               writeJson(result.value_or(Json::object()), kWire) + "}";
    } catch (const std::exception&) {
        return failure(RPCError{RPCError::kInternalError, "Internal error"});
    }
}

void MCPStdioServer::writeLine(std::string line) {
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
