/*
 * Builds errors whose copies share one read-only JSON details value, if given.
 */
#include "platform/MCPHostError.h"

#include <nlohmann/json.hpp>

namespace wharfside {

// The base is initialized first, so it copies the message before the move empties it.
MCPHostError::MCPHostError(std::string code, std::string message)
    : std::runtime_error(message), code_(std::move(code)), message_(std::move(message)) {}

MCPHostError::MCPHostError(std::string code, std::string message, nlohmann::json details)
    : MCPHostError(std::move(code), std::move(message)) {
    details_ = std::make_shared<const nlohmann::json>(std::move(details));
}

}  // namespace wharfside
