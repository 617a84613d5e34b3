#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/ShimIPCClient.h"
#include "bridge/WharfsideMCPBridge.h"

namespace wharfside::mcp {

class MCPStdioServer;
class StartedApplication;

// What wharfside-mcp serves for one generation of the application: the application's tools
// through the bridge, the two prompts and the skill files shipped in the application folder.
class ToolServer {
  public:
    // Where the bridge is, from "WHARFSIDE_MCP_SOCKET" and "WHARFSIDE_MCP_TOKEN_FILE".
    struct BridgeSettings {
        std::string socketPath;
        std::string tokenPath;
        // Set socket paths point at a bridge of the caller's choosing: nothing is launched then.
        bool mayLaunch = true;
    };
    static BridgeSettings bridgeSettingsFromEnvironment(bridge::MCPAppIdentity identity);
    // The running executable as the system knows it, whatever the client typed to start it.
    static std::string ownExecutablePath();

    static constexpr const char* kSkillFiles[] = {"SKILL.md", "references/connection.md",
                                                  "references/workflows.md"};

    // Reads the skill files of the application folder (the executable's folder) once.
    ToolServer(bridge::MCPAppIdentity identity, std::string executablePath);
    ~ToolServer();

    const std::string& executablePath() const { return executablePath_; }
    const std::vector<std::pair<std::string, std::string>>& skillFiles() const { return skillFiles_; }

    void connect(const BridgeSettings& settings);
    // The health check's line and exit status.
    int doctor();
    // MCP until the input ends; the exit status.
    int serve(int input, int output);

  private:
    void listTools(MCPStdioServer& server);
    // Starts the application beside the tool; whether it started.
    bool launchApplication();
    // Why the application it started ended without its bridge; none while it runs.
    std::optional<std::string> launchFailure() const;

    bridge::MCPAppIdentity identity_;
    std::string executablePath_;
    std::string bundleFolder_;
    std::string skillPrefix_;
    std::string layoutSetupURI_;
    std::vector<std::pair<std::string, std::string>> skillFiles_;
    std::unique_ptr<bridge::ShimIPCClient> client_;
    mutable std::mutex launchLock_;
    std::shared_ptr<StartedApplication> launched_;
};

}  // namespace wharfside::mcp
