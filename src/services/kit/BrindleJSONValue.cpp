/*
 * Holds one JSON value as a variant and converts it to and from the kit's JSON types. Objects and
 * arrays sit behind shared pointers to const containers, so copying a value shares its contents
 * instead of duplicating the tree. Equality therefore has to look through the pointers.
 */
#include "BrindleJSONValue.h"

namespace wharfside::kit {

// An empty map still makes an object, distinct from null.
BrindleJSONValue BrindleJSONValue::object(Object members) {
    return BrindleJSONValue(Storage(std::make_shared<const Object>(std::move(members))));
}

BrindleJSONValue BrindleJSONValue::array(Array elements) {
    return BrindleJSONValue(Storage(std::make_shared<const Array>(std::move(elements))));
}

// Null means the value is no object; an empty object gives a pointer to an empty map. The pointer
// stays valid only while some value sharing the container lives.
const BrindleJSONValue::Object* BrindleJSONValue::objectValue() const {
    const auto* members = std::get_if<std::shared_ptr<const Object>>(&storage_);
    return members ? members->get() : nullptr;
}

const BrindleJSONValue::Array* BrindleJSONValue::arrayValue() const {
    const auto* elements = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return elements ? elements->get() : nullptr;
}

bool operator==(const BrindleJSONValue& lhs, const BrindleJSONValue& rhs) {
    // With equal cases ensured here, the accessors on rhs below cannot return null when those on
    // lhs do not.
    if (lhs.storage_.index() != rhs.storage_.index()) return false;
    if (const auto* members = lhs.objectValue()) return *members == *rhs.objectValue();
    if (const auto* elements = lhs.arrayValue()) return *elements == *rhs.arrayValue();
    // Only strings, numbers, booleans and null get here. A NaN is unequal even to itself.
    return lhs.storage_ == rhs.storage_;
}

BrindleJSONValue KitCoder<BrindleJSONValue>::decode(JsonView value, const CodingPath& path) {
    switch (value.type()) {
        case JsonView::Type::null:
            return BrindleJSONValue::null();
        case JsonView::Type::boolean:
            return BrindleJSONValue::boolean(value.boolean());
        case JsonView::Type::integer:
        case JsonView::Type::unsignedInteger:
        case JsonView::Type::floating:
            // Integers become doubles too, so above 2^53 neighbours can merge: 9007199254740993 is
            // kept as 9007199254740992.
            return BrindleJSONValue::number(value.number());
        case JsonView::Type::string:
            return BrindleJSONValue::string(std::string(value.string()));
        case JsonView::Type::object:
            return BrindleJSONValue::object(KitCoder<BrindleJSONValue::Object>::decode(value, path));
        case JsonView::Type::array:
            break;
    }
    return BrindleJSONValue::array(KitCoder<BrindleJSONValue::Array>::decode(value, path));
}

Json KitCoder<BrindleJSONValue>::encode(const BrindleJSONValue& value) {
    if (const auto* text = value.stringValue()) return *text;
    if (const auto* number = value.numberValue()) return *number;
    if (const auto* flag = value.boolValue()) return *flag;
    if (const auto* members = value.objectValue())
        return KitCoder<BrindleJSONValue::Object>::encode(*members);
    if (const auto* elements = value.arrayValue())
        return KitCoder<BrindleJSONValue::Array>::encode(*elements);
    // None of the accessors matched, which leaves only the null case.
    return nullptr;
}

}  // namespace wharfside::kit
