#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/WharfsideMCPBridge.h"

namespace wharfside::bridge {

// How an AI client starts wharfside-mcp for one generation of the application: the argument list,
// the JSON for client configuration files, command lines for two command-line assistants and
// install links for two editors. Everything is computed from the two fields; nothing is read.
struct MCPClientConfiguration {
    MCPAppIdentity identity = MCPAppIdentity::v4;
    // Absolute path of the wharfside-mcp executable.
    std::string helperPath;

    // "--app" and the generation.
    std::vector<std::string> arguments() const;
    // {"args": [...], "command": path}, pretty-printed with sorted keys and "/" written "\/".
    std::string serverJSON() const;
    // {"mcpServers": {server name: serverJSON}}, written the same way.
    std::string clientJSON() const;
    // The path is single-quoted for a POSIX shell, so it arrives as one argument whatever it holds.
    std::string codexCommand() const;
    std::string claudeCodeCommand() const;
    // Absent when the text does not form a URL.
    std::optional<std::string> cursorInstallURL() const;
    std::optional<std::string> vsCodeInstallURL() const;
};

// The guided layout-setup prompt: a fixed text, the same in the tool and the application.
namespace MCPGuidedSetup {
inline constexpr const char* name = "layout-setup";
extern const char* const text;
}  // namespace MCPGuidedSetup

}  // namespace wharfside::bridge
