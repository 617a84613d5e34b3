#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/JSONValue.h"
#include "bridge/MCPMessages.h"

namespace wharfside::bridge {

// One tool as the assistant sees it: name, one-sentence description, JSON Schema of its arguments
// and three behaviour hints.
struct MCPToolDescriptor {
    std::string name;
    std::string description;
    JSONValue inputSchema;
    bool readOnlyHint = false;
    bool destructiveHint = false;
    bool idempotentHint = false;

    // All six keys, false hints included. Reading needs all six with the right kinds; others are
    // ignored. Throws DecodeError.
    static MCPToolDescriptor fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPToolDescriptor&, const MCPToolDescriptor&) = default;
};

// A list of descriptors as the JSON array the listing answers carry.
JSONValue descriptorList(const std::vector<MCPToolDescriptor>& descriptors);

// The structured content the tool hands to the assistant for a call's result or failure.
namespace MCPToolOutput {
// An object as it is; any other value as {"result": value}.
JSONValue structured(const JSONValue& result);
// {"code", "message", "details"}; a text "hostCode" in object details names the code.
JSONValue error(MCPErrorCode code, const std::string& message, const std::optional<JSONValue>& details);
}  // namespace MCPToolOutput

// What the assistant is shown of the host's backing tools: the two status tools and four router
// tools, with which it lists groups, fetches one group's descriptors and runs a backing tool.
namespace MCPToolRouter {

struct Group {
    std::string name;
    std::string description;
};

const std::vector<Group>& groups();
const std::vector<MCPToolDescriptor>& routerDescriptors();
// The group of a backing tool's name; "other" for any name the fixed table does not hold.
std::string group(const std::string& toolName);
// The descriptors of one group, in input order; none for a group that does not exist.
std::vector<MCPToolDescriptor> tools(const std::string& groupName,
                                     const std::vector<MCPToolDescriptor>& from);
// {"groups": [{"name", "description", "count"}...]} of the groups that hold any tool.
JSONValue groupSummaries(const std::vector<MCPToolDescriptor>& descriptors);
// The status tools among the host's, then the four router tools.
std::vector<MCPToolDescriptor> listed(const std::vector<MCPToolDescriptor>& descriptors);

}  // namespace MCPToolRouter

}  // namespace wharfside::bridge
