#pragma once

#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/JSONValue.h"
#include "bridge/MCPMessages.h"
#include "bridge/MCPToolRouter.h"
#include "platform/Date.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside::bridge {

// Which generation of the application a bridge serves or the tool connects to.
enum class MCPAppIdentity { v4, v5 };

}  // namespace wharfside::bridge

namespace wharfside {
template <>
struct EnumTraits<bridge::MCPAppIdentity> {
    static constexpr std::string_view name = "MCPAppIdentity";
    static constexpr std::pair<bridge::MCPAppIdentity, std::string_view> cases[] = {
        {bridge::MCPAppIdentity::v4, "v4"}, {bridge::MCPAppIdentity::v5, "v5"}};
};
}  // namespace wharfside

namespace wharfside::bridge {

// SHA-256 of the arguments' compact JSON with sorted keys, as 64 lower-case hexadecimal digits.
// Throws EncodeError for a value without a JSON text.
std::string argumentDigest(const JSONValue& arguments);

// "wharfside-" and the generation.
std::string serverName(MCPAppIdentity identity);
std::string bundleIdentifier(MCPAppIdentity identity);
// The bridge folder of a generation: "WharfsideMCP/<generation>" in the rendezvous folder of this
// user and home (Paths::rendezvousFolder), the same for the program and the tool whatever either's
// environment holds.
std::filesystem::path defaultDirectory(MCPAppIdentity identity);
// The socket of the bridge whose folder is `directory`: "mcp.sock" in it, or, where that path would
// not fit a socket's address (a long home), the short private path both the bridge and
// wharfside-mcp derive from it.
std::filesystem::path socketPathIn(const std::filesystem::path& directory);

// Who a request came from, handed to the host with each call. Outside a request nothing is known.
struct MCPRequestContext {
    std::optional<Uuid> connectionID;
};

// One served call, as the audit trail keeps it: the arguments only as a digest.
struct MCPAuditEntry {
    Date date;
    std::string tool;
    // SHA-256 of the arguments' compact JSON with sorted keys, 64 lower-case hexadecimal digits.
    std::string argumentHash;
    // "success" or the error code.
    std::string outcome;
};

// What a backing tool call ended in: a value, or the error it threw.
struct MCPToolCallResult {
    std::optional<JSONValue> value;
    std::exception_ptr error;
};

// The application's side of the tools: the backing descriptors and how to run one.
class WharfsideMCPHost {
  public:
    virtual ~WharfsideMCPHost() = default;
    // Read afresh for every request, on the main thread.
    virtual std::vector<MCPToolDescriptor> tools() = 0;
    // Runs a backing tool with an object of arguments, on the main thread; calls `done` exactly once,
    // on the main thread, with the result or the error (preferably an MCPHostError).
    virtual void callTool(const std::string& name, const JSONValue& arguments,
                          const MCPRequestContext& context, std::function<void(MCPToolCallResult)> done) = 0;
    // A connection that sent requests has ended, on the main thread: what was kept for it (its
    // confirmations waiting for the user) can go.
    virtual void connectionClosed(const Uuid& connectionID) { (void)connectionID; }
};

// The application's bridge: a private folder with a lock (one bridge per folder, also within one
// process), a fresh token per run in "mcp.token", the socket listener on "mcp.sock", the router
// tools answered here and the backing tools passed to the host. All calls on the main thread.
class WharfsideMCPBridge {
  public:
    static constexpr int kMaxInFlight = 64;
    static constexpr std::size_t kAuditEntries = 100;

    // Touches no file. Without a folder the identity's default one is used.
    WharfsideMCPBridge(MCPAppIdentity identity, std::shared_ptr<WharfsideMCPHost> host,
                       std::optional<std::filesystem::path> directory = std::nullopt);
    // Stops a bridge still running.
    ~WharfsideMCPBridge();
    WharfsideMCPBridge(const WharfsideMCPBridge&) = delete;
    WharfsideMCPBridge& operator=(const WharfsideMCPBridge&) = delete;

    // Folder, lock, token and listener; nothing when already running. Throws MCPHostError,
    // std::system_error (the folder or the token file) or MCPSocketListenerError.
    void start();
    // Closes the listener, removes the token file and releases the lock; the folder and the lock
    // file stay.
    void stop();

    MCPAppIdentity identity() const;
    const std::filesystem::path& directory() const;
    bool isRunning() const;
    const std::deque<MCPAuditEntry>& recentAudit() const;

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::bridge
