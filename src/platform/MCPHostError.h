#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

namespace wharfside {

// An error the assistant bridge reports to its caller with its code and message. The host side of
// the bridge throws it when an automation call cannot be carried out.
class MCPHostError : public std::runtime_error {
  public:
    MCPHostError(std::string code, std::string message);
    MCPHostError(std::string code, std::string message, nlohmann::json details);

    // The code of arguments that name nothing, or ask for something that cannot be done now.
    static MCPHostError invalidArgument(std::string message) {
        return MCPHostError("invalid_argument", std::move(message));
    }

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    // What the caller is told beside the message; null when there is nothing.
    const nlohmann::json* details() const { return details_.get(); }

  private:
    std::string code_;
    std::string message_;
    std::shared_ptr<const nlohmann::json> details_;
};

}  // namespace wharfside
