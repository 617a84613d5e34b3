#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/JsonFwd.h"

namespace wharfside::bridge {

// The assistant bridge's free-form JSON value: tool arguments and results, error details, input
// schemas. Every number is a double, so integers beyond 2^53 are held as the nearest double. Values
// are immutable; copies share their arrays and objects.
class JSONValue {
  public:
    enum class Kind { object, array, string, number, boolean, null };
    using Array = std::vector<JSONValue>;
    // Keys are kept in Unicode normalisation form C, so canonically equivalent keys are one key.
    using Object = std::map<std::string, JSONValue, std::less<>>;

    JSONValue() = default;  // null
    static JSONValue object(const Object& members);
    static JSONValue array(Array elements);
    static JSONValue string(std::string value);
    static JSONValue number(double value);
    static JSONValue boolean(bool value);
    static JSONValue null() { return {}; }

    Kind kind() const;
    const Object* objectValue() const;
    const Array* arrayValue() const;
    const std::string* stringValue() const;
    std::optional<double> numberValue() const;
    std::optional<bool> boolValue() const;
    bool isNull() const { return kind() == Kind::null; }
    // The member under a key when this is an object that has it; a member holding null is present.
    const JSONValue* operator[](std::string_view key) const;

    // From a parsed document: null, bool, number, string, array or object; nothing is converted
    // between cases. Throws DecodeError.
    static JSONValue fromJson(const Json& value);
    // Reads one whole JSON text; input nested deeper than the reader's limit is refused.
    static JSONValue parse(std::string_view text);
    Json toJson() const;
    // Compact text with sorted keys and "/" unescaped, as frames carry it. Throws EncodeError for a
    // number that is not finite.
    std::string text() const;

    // Same case and equal contents: objects regardless of member order, strings under canonical
    // equivalence, numbers by IEEE equality (NaN equals nothing, 0 equals -0).
    friend bool operator==(const JSONValue& lhs, const JSONValue& rhs);

  private:
    struct Null {};
    using Storage = std::variant<std::shared_ptr<const Object>, std::shared_ptr<const Array>, std::string,
                                 double, bool, Null>;
    explicit JSONValue(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_ = Null{};
};

}  // namespace wharfside::bridge
