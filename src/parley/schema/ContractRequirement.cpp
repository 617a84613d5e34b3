/*
 * Holds what a client needs of a provider's contract, checks JSON values against a contract's type
 * references, and reads and writes the negotiation payloads. A decoded requirement carries a
 * schema that has not been validated yet; ContractRequirement::check passes it to
 * ContractCompatibility::check, which does that. The value validator recurses through optionals,
 * arrays and DTO fields, and leaves by an exception at the first mismatch.
 */
#include "parley/schema/ContractRequirement.h"

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "parley/schema/ContractCompatibility.h"

namespace wharfside::parley {

// The default ids are read from schema_, not from the parameter that was just moved from. This
// works because schema_ is declared before the sets and so is initialised first; keep that order.
ContractRequirement::ContractRequirement(ContractSchema schema, std::optional<std::set<std::string>> actions,
                                         std::optional<std::set<std::string>> events,
                                         std::int64_t minimumMinor)
    : schema_(std::move(schema)),
      actions_(actions ? std::move(*actions) : schema_.actionIDs()),
      events_(events ? std::move(*events) : schema_.eventIDs()),
      minimumMinor_(minimumMinor) {}

std::vector<ContractDiagnostic> ContractRequirement::check(const ContractSchema& provider) const {
    // The constructor accepts sets of any size, so a large decoded requirement is refused only
    // here.
    if (actions_.size() > kMaximumIDs || events_.size() > kMaximumIDs) fail(ParleyError::invalidMessage);
    return ContractCompatibility::check(schema_, provider, actions_, events_, minimumMinor_);
}

namespace ContractValueValidator {

void validate(const JSONValue& value, std::string_view type, const ContractSchema& schema) {
    if (TypeReference::isOptional(type)) {
        if (value.isNull()) return;
        validate(value, TypeReference::unwrapped(type), schema);
        return;
    }
    if (TypeReference::isArray(type)) {
        const auto* elements = value.arrayValue();
        if (!elements) fail(ParleyError::invalidMessage);
        // The closing character is dropped unchecked: "[X" names the same elements as "[X]".
        const std::string_view elementType = type.substr(1, type.size() >= 2 ? type.size() - 2 : 0);
        // An empty array conforms whatever its element type is, as nothing is left to check.
        for (const auto& element : *elements) validate(element, elementType, schema);
        return;
    }
    // A matching primitive returns; anything else goes on to the DTO lookup. A string may still be
    // an enum case there, while an integer given for "String" finds no DTO and fails.
    switch (value.kind()) {
        case JSONValue::Kind::boolean:
            if (type == "Bool") return;
            break;
        case JSONValue::Kind::integer:
            if (type == "Int64") return;
            break;
        case JSONValue::Kind::string:
            if (type == "String") return;
            if (type == "UUID" && Uuid::parse(*value.stringValue())) return;
            break;
        case JSONValue::Kind::null:
            if (type == "Void") return;
            break;
        case JSONValue::Kind::array:
        case JSONValue::Kind::object:
            break;
    }
    const ContractSchema::DTO* dto = schema.type(type);
    if (!dto) fail(ParleyError::invalidMessage);
    if (dto->kind == "enum") {
        const std::string* text = value.stringValue();
        if (!text || !dto->cases ||
            std::find(dto->cases->begin(), dto->cases->end(), *text) == dto->cases->end())
            fail(ParleyError::invalidMessage);
        return;
    }
    if (!value.objectValue()) fail(ParleyError::invalidMessage);
    if (!dto->fields) return;
    for (const auto& field : *dto->fields) {
        // An absent member is checked as null, so an optional field may be left out while a
        // required one fails. Members the DTO does not declare are not looked at.
        const JSONValue* member = value.member(field.name);
        validate(member ? *member : JSONValue::null(), field.type, schema);
    }
}

}  // namespace ContractValueValidator

ContractSchema decodeNegotiationReply(const JSONValue& payload) {
    return payload.decode<ContractSchema>();
}

ContractRequirement decodeNegotiationRequest(const JSONValue& payload) {
    return payload.decode<ContractRequirement>();
}

}  // namespace wharfside::parley

namespace wharfside {

using parley::ContractRequirement;

// The ids are read as arrays and then collapsed into sets. They are not compared with the schema's
// own ids here; an unknown one becomes a finding in the later check.
ContractRequirement Coder<ContractRequirement>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    const auto actions = reader.required<std::vector<std::string>>("actions");
    const auto events = reader.required<std::vector<std::string>>("events");
    return ContractRequirement(reader.required<parley::ContractSchema>("schema"),
                               std::set<std::string>(actions.begin(), actions.end()),
                               std::set<std::string>(events.begin(), events.end()),
                               reader.required<std::int64_t>("minimumMinor"));
}

// The sets are written in ascending order, so equal requirements give equal id arrays.
Json Coder<ContractRequirement>::encode(const ContractRequirement& requirement) {
    return JsonObject()
        .set("schema", requirement.schema())
        .set("actions", std::vector<std::string>(requirement.actions().begin(), requirement.actions().end()))
        .set("events", std::vector<std::string>(requirement.events().begin(), requirement.events().end()))
        .set("minimumMinor", requirement.minimumMinor());
}

}  // namespace wharfside
