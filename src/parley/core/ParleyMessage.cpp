/*
 * Builds, checks and converts the messages of a connection. Construction and decoding test no
 * protocol rule, so a message read from JSON holds the version, action and error it arrived with
 * until validate() is called on it.
 */
#include "parley/core/ParleyMessage.h"

#include "platform/JsonCoding.h"

namespace wharfside::parley {

ParleyMessage::ParleyMessage(Kind kind, Uuid id, std::string action, JSONValue payload,
                             std::optional<ParleyError> error)
    : ParleyMessage(kProtocolVersion, kind, id, std::move(action), std::move(payload), error) {}

// Reached by the public constructor, with the current version, and by the decoder, with the
// version it read. A message of another version can therefore exist, and validate() reports it as
// unsupportedVersion.
ParleyMessage::ParleyMessage(std::int64_t protocolVersion, Kind kind, Uuid id, std::string action,
                             JSONValue payload, std::optional<ParleyError> error)
    : protocolVersion_(protocolVersion),
      kind_(kind),
      id_(id),
      action_(std::move(action)),
      payload_(std::move(payload)),
      error_(error) {}

void ParleyMessage::validate() const {
    if (protocolVersion_ != kProtocolVersion) fail(ParleyError::unsupportedVersion);
    // size() counts bytes, not characters: 64 two-byte characters just fit the limit of 128, 65 do
    // not.
    if (action_.empty() || action_.size() > kMaximumActionBytes) fail(ParleyError::invalidMessage);
    // A response may come with or without an error; only the other two kinds are refused for
    // having one.
    if (kind_ != Kind::response && error_) fail(ParleyError::invalidMessage);
}

}  // namespace wharfside::parley

namespace wharfside {

parley::ParleyMessage Coder<parley::ParleyMessage>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    // The payload is any value, null included, but its key must be there.
    const auto payload = value.find("payload");
    if (!payload) throw DecodeError::keyNotFound(path, "payload");
    // C++ leaves the evaluation order of these arguments open, so when several members are bad,
    // which one is reported is not fixed.
    return parley::ParleyMessage(reader.required<std::int64_t>("protocolVersion"),
                                 reader.required<parley::ParleyMessage::Kind>("kind"),
                                 reader.required<Uuid>("id"), reader.required<std::string>("action"),
                                 parley::JSONValue::decode(*payload, reader.pathFor("payload")),
                                 reader.optional<parley::ParleyError>("error"));
}

Json Coder<parley::ParleyMessage>::encode(const parley::ParleyMessage& message) {
    return JsonObject()
        .set("protocolVersion", message.protocolVersion())
        .set("kind", message.kind())
        .set("id", message.id())
        .set("action", message.action())
        .set("payload", message.payload())
        .setIfPresent("error", message.error());
}

}  // namespace wharfside
