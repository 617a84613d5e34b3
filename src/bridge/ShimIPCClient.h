#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bridge/JSONValue.h"
#include "bridge/MCPMessages.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/RawEnum.h"

namespace wharfside::bridge {

// A failed socket or file step of the client, also as one line for standard error.
struct ShimIPCDiagnostic {
    enum class Operation { connect, read, write, token, handshake, authenticate };

    Operation operation = Operation::connect;
    // The configured socket path, also for a failure of the token file.
    std::string socketPath;
    std::optional<std::int32_t> posixCode;
    std::string detail;
    // What to do, without a final full stop.
    std::string recoveryHint;

    // "wharfside-mcp: IPC <operation> failed at <path>: <what>. <hint>"
    std::string stderrLine() const;
    // The name of a system error number the client decides on ("ENOENT", "EAGAIN"...), else "errno".
    static std::string symbolicName(int code);

    friend bool operator==(const ShimIPCDiagnostic&, const ShimIPCDiagnostic&) = default;
};

}  // namespace wharfside::bridge

namespace wharfside {
template <>
struct EnumTraits<bridge::ShimIPCDiagnostic::Operation> {
    static constexpr std::string_view name = "ShimIPCDiagnostic.Operation";
    using C = bridge::ShimIPCDiagnostic::Operation;
    static constexpr std::pair<C, std::string_view> cases[] = {
        {C::connect, "connect"}, {C::read, "read"},           {C::write, "write"},
        {C::token, "token"},     {C::handshake, "handshake"}, {C::authenticate, "authenticate"},
    };
};
}  // namespace wharfside

namespace wharfside::bridge {

// The one error that leaves the client: a wire code, a sentence for the user or the assistant,
// details (the application's, or those of a call that may have been delivered) and the failed step.
struct ShimIPCError : std::exception {
    MCPErrorCode code = MCPErrorCode::internalError;
    std::string message;
    std::optional<JSONValue> details;
    std::optional<ShimIPCDiagnostic> diagnostic;

    ShimIPCError(MCPErrorCode code, std::string message, std::optional<JSONValue> details = std::nullopt,
                 std::optional<ShimIPCDiagnostic> diagnostic = std::nullopt)
        : code(code),
          message(std::move(message)),
          details(std::move(details)),
          diagnostic(std::move(diagnostic)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

struct ShimDoctorReport {
    std::string socketPath;
    std::string message;
    friend bool operator==(const ShimDoctorReport&, const ShimDoctorReport&) = default;
};

// The tool's end of the bridge socket: connects (launching the application when allowed and the
// socket is not there), authenticates with the token file's token and sends one request at a time,
// keeping the connection between calls. A call that may already have reached the application is
// never sent twice; only the listing request "__list_tools" is retried once on a fresh connection.
// All socket work happens on one worker thread, in the order the calls were made.
class ShimIPCClient {
  public:
    static constexpr std::size_t kMaxResponseBytes = 1 << 20;
    // The application reads at most this many bytes of one request line; a longer request is
    // refused here, unsent.
    static constexpr std::size_t kMaxRequestBytes = 1 << 20;
    static constexpr const char* kHealthyMessage = "Wharfside MCP bridge is reachable and authenticated.";
    // Where the user turns the bridge on.
    static constexpr const char* kTurnOnAssistant =
        "Turn on AI Assistant in Wharfside Settings > Integrations";
    // How long a copy that runs already may take to open its bridge once a start was handed to it.
    static constexpr double kHandedOverGraceSeconds = 3.0;

    struct Configuration {
        std::string socketPath;
        std::string tokenFilePath;
        std::string shimVersion;
        // When set, the handshake answer must name this generation.
        std::optional<MCPAppIdentity> expectedIdentity;
        // Asks for the application to be started; whether a start was requested. Runs on the worker.
        std::function<bool()> launchApp;
        // Once the application that launchApp started has ended without its bridge: why, as its exit
        // status and the first line of its error output; none while it runs or after it ended well
        // (it handed the start to a copy that runs already). Asked between the polls, on the worker.
        std::function<std::optional<std::string>()> launchEnded;
        // Whether the application that launchApp started has handed the start to a copy that runs
        // already and ended well. Asked between the polls, on the worker.
        std::function<bool()> launchHandedOver;
        // What launchApp starts, in words for the message when it cannot ("the program
        // /usr/lib/wharfside/wharfside").
        std::string launchTarget;
        double launchPollTimeout = 10.0;
        double launchPollInterval = 0.2;
        // Send and receive timeout of the socket, in seconds.
        double readTimeout = 30.0;
        // The AI client named in the hello. Runs on the worker.
        std::function<std::optional<MCPClientInfo>()> clientInfoProvider;
    };

    // Touches no file and no socket.
    explicit ShimIPCClient(Configuration configuration);
    // Finishes the queued work, then closes an open socket.
    ~ShimIPCClient();
    ShimIPCClient(const ShimIPCClient&) = delete;
    ShimIPCClient& operator=(const ShimIPCClient&) = delete;

    // Queued on the worker; the future holds the result or a ShimIPCError.
    std::future<JSONValue> callTool(std::string tool, JSONValue args);
    // Queued on the worker, which calls `done` with the result or the ShimIPCError once the call
    // ended: nothing waits on a thread of its own.
    void callTool(std::string tool, JSONValue args, std::function<void(MCPToolCallResult)> done);
    std::future<ShimDoctorReport> checkHealth();
    // Runs on the worker and waits for it.
    void disconnect();

    // The blocking forms, for the worker (or a caller that is the client's only user). Throw
    // ShimIPCError only.
    JSONValue callToolBlocking(const std::string& tool, const JSONValue& args);
    ShimDoctorReport checkHealthBlocking();

    const Configuration& configuration() const { return configuration_; }

  private:
    void enqueue(std::function<void()> work);
    void run();
    void closeSocket();
    void ensureConnected();
    void connectSocketLaunchingIfNeeded();
    void connectSocket();
    void performHandshake();
    JSONValue performCall(const std::string& tool, const JSONValue& args);
    std::string readLine();
    void writeAll(const std::string& frame);

    // Rethrows a failure as a ShimIPCError and closes the connection unless the application answered
    // it for a call (when `keepsAnsweredCalls`); failures of no known kind are reported as `otherwise`.
    [[noreturn]] void settleFailure(const std::exception_ptr& failure, ShimIPCDiagnostic::Operation otherwise,
                                    bool keepsAnsweredCalls);
    ShimIPCError connectError(int code, const std::string& detail) const;
    ShimIPCError ipcError(const std::exception_ptr& failure, bool duringHandshake) const;
    // The hello went unanswered: a bridge that never took the connection is full, one that took it
    // and said nothing does not respond.
    ShimIPCError unansweredHelloError(int code) const;
    ShimIPCError unexpectedIPCError(ShimIPCDiagnostic::Operation operation,
                                    const std::exception& error) const;
    ShimIPCError ambiguousDeliveryError(const std::string& tool, const std::exception_ptr& failure) const;

    const Configuration configuration_;
    int fd_ = -1;
    std::string readBuffer_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace wharfside::bridge
