#include "bridge/MCPHostError.h"

namespace wharfside {

MCPHostError::MCPHostError(std::string code, std::string message)
    : std::runtime_error(message), code_(std::move(code)), message_(std::move(message)) {}

MCPHostError::MCPHostError(std::string code, std::string message, std::optional<bridge::JSONValue> details)
    : MCPHostError(std::move(code), std::move(message)) {
    details_ = std::move(details);
}

}  // namespace wharfside
