#pragma once

#include "bridge/WharfsideMCPBridge.h"

namespace wharfside {

// The application's host of the assistant bridge. It offers no backing tools yet, so the bridge
// serves only its listing and router tools and refuses every other name as unknown.
class WharfsideMCPAdapter : public bridge::WharfsideMCPHost {
  public:
    std::vector<bridge::MCPToolDescriptor> tools() override;
    void callTool(const std::string& name, const bridge::JSONValue& arguments,
                  const bridge::MCPRequestContext& context,
                  std::function<void(bridge::MCPToolCallResult)> done) override;
};

}  // namespace wharfside
