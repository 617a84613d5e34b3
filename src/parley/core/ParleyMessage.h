#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parley/core/JSONValue.h"
#include "parley/core/ParleyError.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The one message on a Parley connection: a request, the response to one, or an event.
class ParleyMessage {
  public:
    enum class Kind { request, response, event };

    static constexpr std::int64_t kProtocolVersion = 1;
    static constexpr std::size_t kMaximumActionBytes = 128;

    // Always protocol version 1; nothing is checked here (validate() does).
    ParleyMessage(Kind kind, Uuid id, std::string action, JSONValue payload,
                  std::optional<ParleyError> error = std::nullopt);

    // Version 1, an action of 1 to 128 UTF-8 bytes, and an error on responses only. Throws the
    // failing case (unsupportedVersion before invalidMessage).
    void validate() const;

    std::int64_t protocolVersion() const { return protocolVersion_; }
    Kind kind() const { return kind_; }
    const Uuid& id() const { return id_; }
    const std::string& action() const { return action_; }
    const JSONValue& payload() const { return payload_; }
    const std::optional<ParleyError>& error() const { return error_; }

    friend bool operator==(const ParleyMessage&, const ParleyMessage&) = default;

  private:
    friend struct wharfside::Coder<ParleyMessage>;
    ParleyMessage(std::int64_t protocolVersion, Kind kind, Uuid id, std::string action, JSONValue payload,
                  std::optional<ParleyError> error);

    std::int64_t protocolVersion_;
    Kind kind_;
    Uuid id_;
    std::string action_;
    JSONValue payload_;
    std::optional<ParleyError> error_;
};

}  // namespace wharfside::parley

namespace wharfside {

template <>
struct EnumTraits<parley::ParleyMessage::Kind> {
    using E = parley::ParleyMessage::Kind;
    static constexpr std::string_view name = "Kind";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::request, "request"}, {E::response, "response"}, {E::event, "event"}};
};

// The message's JSON object: "protocolVersion", "kind", "id", "action", "payload" always, "error"
// only when there is one. Reading requires the first five ("payload" may be null), takes a missing
// or null "error" as none and ignores other keys.
template <>
struct Coder<parley::ParleyMessage> {
    static parley::ParleyMessage decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ParleyMessage& message);
};

}  // namespace wharfside
