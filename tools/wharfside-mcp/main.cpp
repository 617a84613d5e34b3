// wharfside-mcp: the command-line tool an AI client starts as its MCP server for Wharfside. It
// prints its own client configuration, checks the bridge, or serves MCP on standard input and
// output and forwards every tool call to the running application.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ToolServer.h"
#include "bridge/MCPClientConfiguration.h"

using namespace wharfside;

namespace {

constexpr const char* kUsage = "Usage: wharfside-mcp --app v4|v5 [--doctor|--print-config]\n";

struct CommandLine {
    bridge::MCPAppIdentity identity;
    bool doctor = false;
    bool printConfig = false;
};

std::optional<CommandLine> parse(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[0] != "--app") return std::nullopt;
    const auto identity = fromRaw<bridge::MCPAppIdentity>(arguments[1]);
    if (!identity) return std::nullopt;
    CommandLine line{*identity};
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == "--doctor")
            line.doctor = true;
        else if (arguments[i] == "--print-config")
            line.printConfig = true;
        else
            return std::nullopt;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // A client that goes away makes writes fail instead of ending the tool mid-answer.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout
            << kUsage
            << "An assistant's MCP server for Wharfside on standard input and output. See wharfside-mcp(1).\n"
            << std::flush;
        return 0;
    }
    const auto line = parse(arguments);
    if (!line) {
        std::cerr << kUsage << std::flush;
        return 1;
    }

    mcp::ToolServer tool(line->identity, mcp::ToolServer::ownExecutablePath());

    if (line->printConfig) {
        std::cout << bridge::MCPClientConfiguration{line->identity, tool.executablePath()}.clientJSON()
                  << '\n'
                  << std::flush;
        return 0;
    }

    tool.connect(mcp::ToolServer::bridgeSettingsFromEnvironment(line->identity));

    if (line->doctor) return tool.doctor();
    return tool.serve(0, 1);
}
