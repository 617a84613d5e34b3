#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/CanonicalText.h"
#include "platform/JsonFwd.h"

namespace wharfside::parley {

class JSONValue;

// The free-form value Parley carries: a JSON tree whose numbers are signed 64-bit integers only.
// Values are immutable; copies share their arrays and objects.
class JSONValue {
  public:
    enum class Kind { boolean, integer, string, array, object, null };
    using Array = std::vector<JSONValue>;
    // Keys are kept in Unicode normalisation form C, so canonically equivalent keys are one key.
    using Object = std::map<std::string, JSONValue, std::less<>>;

    JSONValue() = default;  // null
    static JSONValue boolean(bool value);
    static JSONValue integer(std::int64_t value);
    static JSONValue string(std::string value);
    static JSONValue array(Array elements);
    // Of members whose keys are canonically equivalent, the one whose key sorts last stays.
    static JSONValue object(const Object& members);
    static JSONValue null() { return {}; }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    const std::string* stringValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;
    // The member of an object under a key or one canonically equivalent to it.
    const JSONValue* member(std::string_view key) const;

    // Reads exactly one JSON text. A number that is not a whole signed 64-bit integer, anywhere in
    // the text, fails the whole value. Throws DecodeError.
    static JSONValue parse(std::string_view text);
    static JSONValue decode(JsonView value, const CodingPath& path);
    Json toJson() const;
    // Compact JSON text as it goes on the wire ("/" not escaped). Throws EncodeError for text that
    // is not UTF-8.
    std::string text() const;

    // A typed value through its JSON text; the coders' errors pass through unchanged. The caller
    // includes platform/JsonCoding.h.
    template <class T>
    static JSONValue encoding(const T& value);
    template <class T>
    T decode() const;

    // Same case and equal contents; strings compare after normalisation form C, objects regardless
    // of key order.
    friend bool operator==(const JSONValue& lhs, const JSONValue& rhs);

  private:
    struct Null {};
    using Storage = std::variant<Null, bool, std::int64_t, std::string, std::shared_ptr<const Array>,
                                 std::shared_ptr<const Object>>;
    explicit JSONValue(Storage storage) : storage_(std::move(storage)) {}
    static std::string wireText(const Json& value);

    Storage storage_;
};

// Equal lengths and equal elements in order; order matters, and nested arrays compare the same way.
bool jsonArraysEqual(const JSONValue::Array& lhs, const JSONValue::Array& rhs);

using wharfside::canonicallyEqual;
using wharfside::canonicalText;

template <class T>
JSONValue JSONValue::encoding(const T& value) {
    return parse(wireText(Coder<T>::encode(value)));
}

template <class T>
T JSONValue::decode() const {
    return decodeJsonText<T>(text());
}

}  // namespace wharfside::parley

namespace wharfside {

template <>
struct Coder<parley::JSONValue> {
    static parley::JSONValue decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::JSONValue& value);
};

}  // namespace wharfside
