#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "bridge/JSONValue.h"

namespace wharfside {

// An error the assistant bridge reports to its caller with its code and message. The host side of
// the bridge throws it when an automation call cannot be carried out.
class MCPHostError : public std::runtime_error {
  public:
    MCPHostError(std::string code, std::string message);
    MCPHostError(std::string code, std::string message, std::optional<bridge::JSONValue> details);

    // The code of arguments that name nothing, or ask for something that cannot be done now.
    static MCPHostError invalidArgument(std::string message) {
        return MCPHostError("invalid_argument", std::move(message));
    }
    // A change that was made but could not be written: "persistence_failed", with the result the
    // call would have given and why the write failed.
    static MCPHostError persistenceFailed(const bridge::JSONValue& result, const std::string& reason);

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    // What the caller is told beside the message, when there is anything.
    const std::optional<bridge::JSONValue>& details() const { return details_; }

  private:
    std::string code_;
    std::string message_;
    std::optional<bridge::JSONValue> details_;
};

}  // namespace wharfside
