/*
 * Converts the bridge's handshake and tool messages between parsed JSON and typed values. Each
 * fromJson first insists on an object, then picks out its members through the small helpers, which
 * turn a wrong shape into a DecodeError; toJson goes the other way. Nested messages read and write
 * themselves, so a refusal inside a handshake or tool response takes the same route through
 * MCPErrorPayload. Calls share nothing but a constant root path, and a failed read throws before
 * any message is returned.
 */
#include "bridge/MCPMessages.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/DecodeError.h"

namespace wharfside::bridge {

namespace {

// Member paths of a message refer to this root.
const CodingPath kRoot;

const Json& requireObject(const Json& value) {
    if (!value.is_object()) throw DecodeError::typeMismatch({}, "Dictionary");
    return value;
}

// Only absence fails here: a null member is returned as it is, and the caller's own type check
// then rejects it. The reference points into object, which must outlive it.
const Json& required(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) throw DecodeError::keyNotFound({}, key);
    return *found;
}

// A member that is there and not null.
const Json* present(const Json& object, const char* key) {
    auto found = object.find(key);
    // Lets optional members treat {"details": null} like no details at all.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string requiredText(const Json& object, const char* key) {
    const Json& value = required(object, key);
    if (!value.is_string()) throw DecodeError::typeMismatch(kRoot.appending(key), "String");
    return value.get<std::string>();
}

// Takes whole numbers written either way: 1 and 1.0 both give 1, while 1.5 is dataCorrupted and
// "1" or true is a typeMismatch.
long long requiredInteger(const Json& object, const char* key) {
    const Json& value = required(object, key);
    const CodingPath path = kRoot.appending(key);
    if (value.is_number_integer()) {
        // The parser keeps large positive numbers as unsigned; 9223372036854775808 is one above
        // the signed maximum and has no long long value.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            throw DecodeError::dataCorrupted(path, "Number does not fit in Int");
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies a little under 2^63 (about 9.223e18), so the cast stays defined; infinity
        // fails the bound and NaN fails the equality.
        if (number == std::floor(number) && std::fabs(number) < 9.2e18) return static_cast<long long>(number);
        throw DecodeError::dataCorrupted(path, "Number does not fit in Int");
    }
    throw DecodeError::typeMismatch(path, "Int");
}

}  // namespace

MCPErrorPayload MCPErrorPayload::fromJson(const Json& value) {
    requireObject(value);
    MCPErrorPayload payload;
    const std::string code = requiredText(value, "code");
    // An unlisted code fails the whole payload, and with it the response that holds it.
    const auto known = fromRaw<MCPErrorCode>(code);
    if (!known) throw DecodeError::dataCorrupted(kRoot.appending("code"), "Unknown error code " + code);
    payload.code = *known;
    payload.message = requiredText(value, "message");
    if (const Json* details = present(value, "details")) payload.details = JSONValue::fromJson(*details);
    return payload;
}

Json MCPErrorPayload::toJson() const {
    Json object = {{"code", std::string(toRaw(code))}, {"message", message}};
    if (details) object["details"] = details->toJson();
    return object;
}

MCPClientInfo MCPClientInfo::fromJson(const Json& value) {
    requireObject(value);
    MCPClientInfo info;
    info.name = requiredText(value, "name");
    info.version = requiredText(value, "version");
    return info;
}

Json MCPClientInfo::toJson() const {
    return {{"name", name}, {"version", version}};
}

MCPHandshakeHello MCPHandshakeHello::fromJson(const Json& value) {
    requireObject(value);
    MCPHandshakeHello hello;
    hello.protocolVersion = requiredInteger(value, "protocolVersion");
    hello.shimVersion = requiredText(value, "shimVersion");
    hello.token = requiredText(value, "token");
    // May be missing or null, but one that is there must be complete: a clientInfo without a
    // version fails the whole hello.
    if (const Json* info = present(value, "clientInfo")) hello.clientInfo = MCPClientInfo::fromJson(*info);
    return hello;
}

Json MCPHandshakeHello::toJson() const {
    Json object = {{"protocolVersion", protocolVersion}, {"shimVersion", shimVersion}, {"token", token}};
    if (clientInfo) object["clientInfo"] = clientInfo->toJson();
    return object;
}

MCPHandshakeRequest MCPHandshakeRequest::fromJson(const Json& value) {
    requireObject(value);
    return {MCPHandshakeHello::fromJson(required(value, "hello"))};
}

Json MCPHandshakeRequest::toJson() const {
    return {{"hello", hello.toJson()}};
}

MCPHandshakeOK MCPHandshakeOK::fromJson(const Json& value) {
    requireObject(value);
    MCPHandshakeOK ok;
    ok.protocolVersion = requiredInteger(value, "protocolVersion");
    ok.appVersion = requiredText(value, "appVersion");
    return ok;
}

Json MCPHandshakeOK::toJson() const {
    return {{"appVersion", appVersion}, {"protocolVersion", protocolVersion}};
}

MCPHandshakeResponse MCPHandshakeResponse::fromJson(const Json& value) {
    requireObject(value);
    // present() skips nulls, so {"ok": null, "error": {...}} reads as the error.
    if (const Json* ok = present(value, "ok")) return {MCPHandshakeOK::fromJson(*ok)};
    if (const Json* error = present(value, "error")) return {MCPErrorPayload::fromJson(*error)};
    throw DecodeError::dataCorrupted({}, "Handshake response must contain 'ok' or 'error'");
}

Json MCPHandshakeResponse::toJson() const {
    if (const auto* ok = std::get_if<MCPHandshakeOK>(&value)) return {{"ok", ok->toJson()}};
    return {{"error", std::get<MCPErrorPayload>(value).toJson()}};
}

MCPToolRequest MCPToolRequest::fromJson(const Json& value) {
    requireObject(value);
    MCPToolRequest request;
    request.id = requiredText(value, "id");
    request.tool = requiredText(value, "tool");
    const Json* args = present(value, "args");
    // Gives the tool an object to look members up in even when the frame names no args; the kind
    // of args that did come is not checked at this point.
    request.args = args ? JSONValue::fromJson(*args) : JSONValue::object({});
    return request;
}

Json MCPToolRequest::toJson() const {
    return {{"args", args.toJson()}, {"id", id}, {"tool", tool}};
}

MCPToolResponse MCPToolResponse::fromJson(const Json& value) {
    requireObject(value);
    // Read before the outcome, so a response without an id fails even when it carries an error.
    std::string id = requiredText(value, "id");
    if (const Json* error = present(value, "error"))
        return failure(std::move(id), MCPErrorPayload::fromJson(*error));
    if (const Json* result = present(value, "result"))
        return success(std::move(id), JSONValue::fromJson(*result));
    throw DecodeError::dataCorrupted({}, "Tool response must contain 'result' or 'error'");
}

Json MCPToolResponse::toJson() const {
    Json object = {{"id", id}};
    if (const auto* result = std::get_if<Result>(&value))
        object["result"] = result->result.toJson();
    else
        object["error"] = std::get<MCPErrorPayload>(value).toJson();
    return object;
}

}  // namespace wharfside::bridge
