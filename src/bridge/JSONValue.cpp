/*
 * Holds a JSON value as one variant and converts it to and from the JSON library's document type.
 * Text goes through that type in both directions: parse reads a document and then fromJson, text
 * builds one with toJson and then writes it. Arrays and objects sit behind shared pointers to
 * const, so a copy costs a reference count and no holder can change what another sees. Object keys
 * are normalised on the way in and again on lookup, and the two must stay in step for a key to be
 * found.
 */
#include "bridge/JSONValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/CanonicalText.h"
#include "platform/DecodeError.h"
#include "platform/JsonText.h"

namespace wharfside::bridge {

JSONValue JSONValue::object(const Object& members) {
    return JSONValue(Storage(std::make_shared<const Object>(canonicalKeys(members))));
}
JSONValue JSONValue::array(Array elements) {
    return JSONValue(Storage(std::make_shared<const Array>(std::move(elements))));
}
JSONValue JSONValue::string(std::string value) {
    return JSONValue(Storage(std::move(value)));
}
JSONValue JSONValue::number(double value) {
    return JSONValue(Storage(value));
}
JSONValue JSONValue::boolean(bool value) {
    return JSONValue(Storage(value));
}

JSONValue::Kind JSONValue::kind() const {
    // The cast relies on Kind listing its cases in the same order as the alternatives of Storage;
    // reordering one without the other mislabels values.
    return static_cast<Kind>(storage_.index());
}

// The pointer belongs to the shared storage and is good only while some JSONValue still holds that
// object; null means another kind.
const JSONValue::Object* JSONValue::objectValue() const {
    const auto* members = std::get_if<std::shared_ptr<const Object>>(&storage_);
    return members ? members->get() : nullptr;
}
const JSONValue::Array* JSONValue::arrayValue() const {
    const auto* elements = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return elements ? elements->get() : nullptr;
}
const std::string* JSONValue::stringValue() const {
    return std::get_if<std::string>(&storage_);
}
std::optional<double> JSONValue::numberValue() const {
    if (const double* value = std::get_if<double>(&storage_)) return *value;
    return std::nullopt;
}
std::optional<bool> JSONValue::boolValue() const {
    if (const bool* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const Object* members = objectValue();
    if (!members) return nullptr;
    // Stored keys are already canonical, so the key asked for must be brought to the same form:
    // "e" plus a combining acute finds a member stored under the single letter "é".
    auto found = members->find(canonicalText(key));
    return found == members->end() ? nullptr : &found->second;
}

JSONValue JSONValue::fromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return boolean(value.get<bool>());
        case Json::value_t::number_integer:
            // Both integer forms become doubles, so 9007199254740993 (2^53 + 1) is held as
            // 9007199254740992.
            return number(static_cast<double>(value.get<std::int64_t>()));
        case Json::value_t::number_unsigned:
            return number(static_cast<double>(value.get<std::uint64_t>()));
        case Json::value_t::number_float:
            return number(value.get<double>());
        case Json::value_t::string:
            return string(value.get<std::string>());
        case Json::value_t::array: {
            Array elements;
            elements.reserve(value.size());
            for (const auto& element : value) elements.push_back(fromJson(element));
            return array(std::move(elements));
        }
        case Json::value_t::object: {
            Object members;
            // Keys that differ only in composition fall together here, and the one visited later
            // replaces the earlier. Since the keys are canonical already, the object is built
            // directly rather than through object().
            for (const auto& [key, member] : value.items())
                members.insert_or_assign(canonicalText(key), fromJson(member));
            return JSONValue(Storage(std::make_shared<const Object>(std::move(members))));
        }
        // Neither kind has a JSON counterpart, so both leave the switch for the throw. Without a
        // default label the compiler can warn when a kind is not handled.
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    throw DecodeError::dataCorrupted({}, "Value is not a valid JSON value");
}

JSONValue JSONValue::parse(std::string_view text) {
    return fromJson(parseJson(text));
}

Json JSONValue::toJson() const {
    return std::visit(
        [](const auto& value) -> Json {
            using T = std::decay_t<decltype(value)>;
            // The branches must be if constexpr: each alternative has its own type, and a branch
            // for another type would not compile.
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
            } else if constexpr (std::is_same_v<T, double>) {
                // Whole numbers within the 64-bit integers are written as digits, however large.
                if (value == std::floor(value) && std::fabs(value) < 9.2e18)
                    return static_cast<std::int64_t>(value);
                // Reached by fractions, by NaN (never equal to its floor), and by infinities and
                // whole numbers from 9.2e18 up. That bound lies just under 2^63, about 9.223e18,
                // which keeps the integer cast above within range; 3.0 is thus written as 3, and
                // -0.0 as 0.
                return value;
            } else {
                return value;
            }
        },
        storage_);
}

std::string JSONValue::text() const {
    return writeJson(toJson(), {.pretty = false, .escapeSlashes = false});
}

bool operator==(const JSONValue& lhs, const JSONValue& rhs) {
    // Past this check both sides hold the same alternative, which is why the std::get calls on rhs
    // below cannot throw.
    if (lhs.storage_.index() != rhs.storage_.index()) return false;
    if (const auto* text = std::get_if<std::string>(&lhs.storage_))
        return canonicallyEqual(*text, std::get<std::string>(rhs.storage_));
    if (const auto* elements = std::get_if<std::shared_ptr<const JSONValue::Array>>(&lhs.storage_)) {
        const auto& other = std::get<std::shared_ptr<const JSONValue::Array>>(rhs.storage_);
        // Compares the contents, not the pointers; each element comes back through this operator,
        // so nested strings also compare canonically.
        return **elements == *other;
    }
    if (const auto* members = std::get_if<std::shared_ptr<const JSONValue::Object>>(&lhs.storage_)) {
        const auto& other = std::get<std::shared_ptr<const JSONValue::Object>>(rhs.storage_);
        // Both maps are sorted by canonical key, so comparing them pair by pair ignores the order
        // in which members were added.
        return **members == *other;
    }
    if (const auto* number = std::get_if<double>(&lhs.storage_))
        return *number == std::get<double>(rhs.storage_);
    if (const auto* flag = std::get_if<bool>(&lhs.storage_)) return *flag == std::get<bool>(rhs.storage_);
    return true;  // both null
}

}  // namespace wharfside::bridge
