/*
 * Builds, reads, writes and compares immutable JSON trees. Reading walks a parsed document
 * recursively and copies it into a variant that keeps arrays and objects behind shared pointers to
 * const. Writing goes the other way, through toJson and the compact writer settings in wireText.
 * Object keys are normalised wherever an object is built, and lookup and comparison depend on
 * that; string values are kept as given and compared by canonical equivalence. The Coder at the
 * end lets typed coders carry a free-form value.
 */
#include "parley/core/JSONValue.h"

#include <algorithm>

#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

JSONValue JSONValue::boolean(bool value) {
    return JSONValue(Storage(value));
}
JSONValue JSONValue::integer(std::int64_t value) {
    return JSONValue(Storage(value));
}
JSONValue JSONValue::string(std::string value) {
    return JSONValue(Storage(std::move(value)));
}
JSONValue JSONValue::array(Array elements) {
    return JSONValue(Storage(std::make_shared<const Array>(std::move(elements))));
}
JSONValue JSONValue::object(const Object& members) {
    return JSONValue(Storage(std::make_shared<const Object>(canonicalKeys(members))));
}

JSONValue::Kind JSONValue::kind() const {
    // Indexed by the position in Storage, which differs from the order of Kind: null is first here
    // and last in the enum. A new alternative in Storage needs its entry at the same position.
    static constexpr Kind kinds[] = {Kind::null,   Kind::boolean, Kind::integer,
                                     Kind::string, Kind::array,   Kind::object};
    return kinds[storage_.index()];
}

std::optional<bool> JSONValue::boolValue() const {
    if (const bool* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}
std::optional<std::int64_t> JSONValue::integerValue() const {
    if (const std::int64_t* value = std::get_if<std::int64_t>(&storage_)) return *value;
    return std::nullopt;
}
// The pointer leads into this value, so it must not be used after the value is gone; null for
// another kind.
const std::string* JSONValue::stringValue() const {
    return std::get_if<std::string>(&storage_);
}
const JSONValue::Array* JSONValue::arrayValue() const {
    const auto* elements = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return elements ? elements->get() : nullptr;
}
const JSONValue::Object* JSONValue::objectValue() const {
    const auto* members = std::get_if<std::shared_ptr<const Object>>(&storage_);
    return members ? members->get() : nullptr;
}

// Null when this is not an object and when the key is absent; a member that holds JSON null gives
// a pointer to a null value instead.
const JSONValue* JSONValue::member(std::string_view key) const {
    const Object* members = objectValue();
    if (!members) return nullptr;
    // The stored keys are canonical, so the key has to be brought to that form before a plain
    // lookup can match.
    const std::string canonical = canonicalText(key);
    auto found = members->find(canonical);
    return found == members->end() ? nullptr : &found->second;
}

JSONValue JSONValue::parse(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    // The tree copies its strings and keys, so the result outlives the document, which ends with
    // this call.
    return decode(document.root(), {});
}

JSONValue JSONValue::decode(JsonView value, const CodingPath& path) {
    switch (value.type()) {
        case JsonView::Type::null:
            return {};
        case JsonView::Type::boolean:
            return boolean(value.boolean());
        case JsonView::Type::integer:
        case JsonView::Type::unsignedInteger:
        case JsonView::Type::floating:
            // Whole numbers written with a fraction or an exponent still count; anything that does
            // not convert exactly is refused by the integer's own reader.
            return integer(Coder<std::int64_t>::decode(value, path));
        case JsonView::Type::string:
            return string(std::string(value.string()));
        case JsonView::Type::array: {
            Array elements;
            elements.reserve(value.size());
            value.forEachElement([&](std::size_t index, JsonView element) {
                elements.push_back(decode(element, path.appending(index)));
            });
            return array(std::move(elements));
        }
        case JsonView::Type::object: {
            // A later duplicate key wins, as for every reader of ours.
            Object members;
            value.forEachMember([&](std::string_view key, JsonView member) {
                // The path keeps the key as written, so an error can point at the input's own
                // text, while the map gets the canonical form.
                members.insert_or_assign(canonicalText(key), decode(member, path.appending(key)));
            });
            // Built directly, not through object(), because the keys are canonical already and
            // document order has settled the duplicates.
            return JSONValue(Storage(std::make_shared<const Object>(std::move(members))));
        }
    }
    throw DecodeError::dataCorrupted(path, "The given data was not valid JSON.");
}

Json JSONValue::toJson() const {
    return std::visit(
        [](const auto& value) -> Json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Array>>) {
                Json elements = Json::array();
                for (const auto& element : *value) elements.push_back(element.toJson());
                return elements;
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Object>>) {
                Json members = Json::object();
                for (const auto& [key, member] : *value) members.emplace(key, member.toJson());
                return members;
            } else {
                return value;
            }
        },
        storage_);
}

std::string JSONValue::wireText(const Json& value) {
    return writeJson(value, {.pretty = false, .escapeSlashes = false});
}

std::string JSONValue::text() const {
    return wireText(toJson());
}

bool operator==(const JSONValue& lhs, const JSONValue& rhs) {
    // Different kinds are never equal, so integer 1 differs from true. Below this line both sides
    // hold the same alternative, which the std::get calls rely on.
    if (lhs.storage_.index() != rhs.storage_.index()) return false;
    if (const auto* text = std::get_if<std::string>(&lhs.storage_))
        return canonicallyEqual(*text, std::get<std::string>(rhs.storage_));
    if (const auto* elements = std::get_if<std::shared_ptr<const JSONValue::Array>>(&lhs.storage_)) {
        const auto& other = std::get<std::shared_ptr<const JSONValue::Array>>(rhs.storage_);
        // Copies share one array, so equal pointers answer without walking the elements.
        return *elements == other || jsonArraysEqual(**elements, *other);
    }
    if (const auto* members = std::get_if<std::shared_ptr<const JSONValue::Object>>(&lhs.storage_)) {
        const auto& other = std::get<std::shared_ptr<const JSONValue::Object>>(rhs.storage_);
        // Keys are canonical on both sides, so the maps compare key by key.
        return *members == other || **members == *other;
    }
    if (const auto* flag = std::get_if<bool>(&lhs.storage_)) return *flag == std::get<bool>(rhs.storage_);
    if (const auto* number = std::get_if<std::int64_t>(&lhs.storage_))
        return *number == std::get<std::int64_t>(rhs.storage_);
    return true;  // both null
}

bool jsonArraysEqual(const JSONValue::Array& lhs, const JSONValue::Array& rhs) {
    // Must come before std::equal, which reads as many elements from rhs as lhs has and would run
    // past the end of a shorter one.
    if (lhs.size() != rhs.size()) return false;
    if (&lhs == &rhs) return true;
    return std::equal(lhs.begin(), lhs.end(), rhs.begin());
}

}  // namespace wharfside::parley

namespace wharfside {

parley::JSONValue Coder<parley::JSONValue>::decode(JsonView value, const CodingPath& path) {
    return parley::JSONValue::decode(value, path);
}

Json Coder<parley::JSONValue>::encode(const parley::JSONValue& value) {
    return value.toJson();
}

}  // namespace wharfside
