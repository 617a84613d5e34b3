#pragma once

#include <optional>
#include <string>
#include <variant>

#include "bridge/JSONValue.h"
#include "platform/RawEnum.h"

namespace wharfside::bridge {

// The only version of the socket protocol either side speaks; compared for equality, never a range.
inline constexpr int MCPProtocolVersion = 1;

// The closed table of failure codes both programs use. A frame holding any other code text does not
// read.
enum class MCPErrorCode {
    appNotRunning,
    versionMismatch,
    unauthorized,
    notFound,
    invalidArgument,
    pendingUserConfirmation,
    consentDenied,
    internalError,
    malformedRequest,
    disabled,
};

}  // namespace wharfside::bridge

namespace wharfside {
template <>
struct EnumTraits<bridge::MCPErrorCode> {
    static constexpr std::string_view name = "MCPErrorCode";
    using C = bridge::MCPErrorCode;
    static constexpr std::pair<C, std::string_view> cases[] = {
        {C::appNotRunning, "app_not_running"},      {C::versionMismatch, "version_mismatch"},
        {C::unauthorized, "unauthorized"},          {C::notFound, "not_found"},
        {C::invalidArgument, "invalid_argument"},   {C::pendingUserConfirmation, "pending_user_confirmation"},
        {C::consentDenied, "consent_denied"},       {C::internalError, "internal_error"},
        {C::malformedRequest, "malformed_request"}, {C::disabled, "disabled"},
    };
};
}  // namespace wharfside

namespace wharfside::bridge {

// Every message reads from a parsed document (fromJson, throwing DecodeError for a missing key, a
// value of the wrong kind or an unknown code; keys it does not list are ignored) and writes its keys
// as a JSON object (toJson).

struct MCPErrorPayload {
    MCPErrorCode code = MCPErrorCode::internalError;
    std::string message;
    std::optional<JSONValue> details;

    static MCPErrorPayload fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPErrorPayload&, const MCPErrorPayload&) = default;
};

// The AI client that started the tool.
struct MCPClientInfo {
    std::string name;
    std::string version;

    static MCPClientInfo fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPClientInfo&, const MCPClientInfo&) = default;
};

struct MCPHandshakeHello {
    // Held wide so a peer's number, whatever it is, can be named in the refusal.
    long long protocolVersion = MCPProtocolVersion;
    std::string shimVersion;
    std::string token;
    std::optional<MCPClientInfo> clientInfo;

    static MCPHandshakeHello fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPHandshakeHello&, const MCPHandshakeHello&) = default;
};

// The first frame of a connection: {"hello": {...}}.
struct MCPHandshakeRequest {
    MCPHandshakeHello hello;

    static MCPHandshakeRequest fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPHandshakeRequest&, const MCPHandshakeRequest&) = default;
};

struct MCPHandshakeOK {
    long long protocolVersion = MCPProtocolVersion;
    std::string appVersion;

    static MCPHandshakeOK fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPHandshakeOK&, const MCPHandshakeOK&) = default;
};

// Exactly one key on the wire, "ok" or "error". Reading prefers "ok" when both are there.
struct MCPHandshakeResponse {
    std::variant<MCPHandshakeOK, MCPErrorPayload> value;

    static MCPHandshakeResponse fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPHandshakeResponse&, const MCPHandshakeResponse&) = default;
};

struct MCPToolRequest {
    std::string id;
    std::string tool;
    // An empty object when the frame has none or null; always written.
    JSONValue args;

    static MCPToolRequest fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPToolRequest&, const MCPToolRequest&) = default;
};

// "id" with exactly one of "result" or "error". Reading prefers "error" when both are there, and a
// null "result" counts as missing.
struct MCPToolResponse {
    struct Result {
        JSONValue result;
        friend bool operator==(const Result&, const Result&) = default;
    };
    std::string id;
    std::variant<Result, MCPErrorPayload> value;

    static MCPToolResponse success(std::string id, JSONValue result) {
        return {std::move(id), Result{std::move(result)}};
    }
    static MCPToolResponse failure(std::string id, MCPErrorPayload error) {
        return {std::move(id), std::move(error)};
    }

    static MCPToolResponse fromJson(const Json& value);
    Json toJson() const;
    friend bool operator==(const MCPToolResponse&, const MCPToolResponse&) = default;
};

}  // namespace wharfside::bridge
