/*
 * Builds the exception the bridge reports, keeping its code, text and optional details together,
 * and supplies a ready-made form for a change that was applied but not saved.
 */
#include "bridge/MCPHostError.h"

namespace wharfside {

// The base copies message before message_ takes it by move, so what() and message() give the same
// text.
MCPHostError::MCPHostError(std::string code, std::string message)
    : std::runtime_error(message), code_(std::move(code)), message_(std::move(message)) {}

MCPHostError::MCPHostError(std::string code, std::string message, std::optional<bridge::JSONValue> details)
    : MCPHostError(std::move(code), std::move(message)) {
    // Set in the body, since a delegating constructor can initialize no other member.
    details_ = std::move(details);
}

MCPHostError MCPHostError::persistenceFailed(const bridge::JSONValue& result, const std::string& reason) {
    using bridge::JSONValue;
    return MCPHostError("persistence_failed",
                        "The change is applied in memory but could not be saved. Do not retry this mutation; "
                        "inspect the dock and export a backup.",
                        JSONValue::object({{"appliedInMemory", JSONValue::boolean(true)},
                                           {"retry", JSONValue::boolean(false)},
                                           {"result", result},
                                           {"reason", JSONValue::string(reason)}}));
}

}  // namespace wharfside
