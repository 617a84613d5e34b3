#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "KitJson.h"

namespace wharfside::kit {

// A free-form JSON value of the account service (metadata, error details). Numbers are doubles;
// object keys are kept as sent. A type of its own, apart from the other JSON value types.
class BrindleJSONValue {
  public:
    using Object = std::map<std::string, BrindleJSONValue>;
    using Array = std::vector<BrindleJSONValue>;
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };

    BrindleJSONValue() = default;  // null
    static BrindleJSONValue string(std::string value) {
        return BrindleJSONValue(Storage(std::in_place_type<std::string>, std::move(value)));
    }
    static BrindleJSONValue number(double value) {
        return BrindleJSONValue(Storage(std::in_place_type<double>, value));
    }
    static BrindleJSONValue boolean(bool value) {
        return BrindleJSONValue(Storage(std::in_place_type<bool>, value));
    }
    static BrindleJSONValue object(Object members);
    static BrindleJSONValue array(Array elements);
    static BrindleJSONValue null() { return {}; }

    bool isNull() const { return std::holds_alternative<Null>(storage_); }
    const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
    const double* numberValue() const { return std::get_if<double>(&storage_); }
    const bool* boolValue() const { return std::get_if<bool>(&storage_); }
    const Object* objectValue() const;
    const Array* arrayValue() const;

    // Same case and equal contents; numbers compare as doubles.
    friend bool operator==(const BrindleJSONValue& lhs, const BrindleJSONValue& rhs);

  private:
    using Storage = std::variant<std::string, double, bool, std::shared_ptr<const Object>,
                                 std::shared_ptr<const Array>, Null>;
    explicit BrindleJSONValue(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_ = Null{};
};

template <>
struct KitCoder<BrindleJSONValue> {
    static BrindleJSONValue decode(JsonView value, const CodingPath& path);
    static Json encode(const BrindleJSONValue& value);
};

}  // namespace wharfside::kit
