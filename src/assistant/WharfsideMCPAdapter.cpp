#include "assistant/WharfsideMCPAdapter.h"

#include "bridge/MCPHostError.h"

namespace wharfside {

std::vector<bridge::MCPToolDescriptor> WharfsideMCPAdapter::tools() {
    return {};
}

void WharfsideMCPAdapter::callTool(const std::string&, const bridge::JSONValue&,
                                   const bridge::MCPRequestContext&,
                                   std::function<void(bridge::MCPToolCallResult)> done) {
    done({std::nullopt,
          std::make_exception_ptr(MCPHostError("not_found", "Unknown tool; refresh tools/list"))});
}

}  // namespace wharfside
