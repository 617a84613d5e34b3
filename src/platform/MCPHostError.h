#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace wharfside {

// An error the assistant bridge reports to its caller with its code and message. The host side of
// the bridge throws it when an automation call cannot be carried out.
class MCPHostError : public std::runtime_error {
  public:
    MCPHostError(std::string code, std::string message, std::optional<nlohmann::json> details = std::nullopt)
        : std::runtime_error(message),
          code_(std::move(code)),
          message_(std::move(message)),
          details_(std::move(details)) {}

    // The code of arguments that name nothing, or ask for something that cannot be done now.
    static MCPHostError invalidArgument(std::string message) {
        return MCPHostError("invalid_argument", std::move(message));
    }

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    const std::optional<nlohmann::json>& details() const { return details_; }

  private:
    std::string code_;
    std::string message_;
    std::optional<nlohmann::json> details_;
};

}  // namespace wharfside
