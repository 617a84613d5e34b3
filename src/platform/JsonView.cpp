#include "JsonView.h"

#include <algorithm>

#include "DecodeError.h"

namespace wharfside {

JsonView::Type JsonView::type() const {
    using T = simdjson::dom::element_type;
    switch (element_.type()) {
        case T::NULL_VALUE:
            return Type::null;
        case T::BOOL:
            return Type::boolean;
        case T::INT64:
            return Type::integer;
        case T::UINT64:
            return Type::unsignedInteger;
        case T::DOUBLE:
            return Type::floating;
        case T::STRING:
            return Type::string;
        case T::ARRAY:
            return Type::array;
        case T::OBJECT:
            return Type::object;
    }
    return Type::null;
}

std::optional<JsonView> JsonView::find(std::string_view key) const {
    if (!element_.is_object()) return std::nullopt;
    // A later duplicate wins, as it does when a document is read into a mutable value.
    std::optional<JsonView> found;
    for (auto [name, value] : simdjson::dom::object(element_))
        if (name == key) found = JsonView(value);
    return found;
}

std::size_t JsonView::size() const {
    if (element_.is_array()) return simdjson::dom::array(element_).size();
    if (element_.is_object()) return simdjson::dom::object(element_).size();
    return 0;
}

Json JsonView::toJson() const {
    switch (type()) {
        case Type::null:
            return nullptr;
        case Type::boolean:
            return boolean();
        case Type::integer:
            return element_.get_int64().value_unsafe();
        case Type::unsignedInteger:
            return element_.get_uint64().value_unsafe();
        case Type::floating:
            return number();
        case Type::string:
            return std::string(string());
        case Type::array: {
            Json array = Json::array();
            auto& values = array.get_ref<Json::array_t&>();
            values.reserve(size());
            forEachElement([&](std::size_t, JsonView v) { values.push_back(v.toJson()); });
            return array;
        }
        case Type::object: {
            Json object = Json::object();
            auto& members = object.get_ref<Json::object_t&>();
            // Later duplicates win, as they do for every reader of ours.
            forEachMember([&](std::string_view key, JsonView v) { members[std::string(key)] = v.toJson(); });
            return object;
        }
    }
    return nullptr;
}

std::string JsonView::text() const {
    return simdjson::minify(element_);
}

JsonDocument JsonDocument::parse(std::string_view text, std::size_t maxDepth) {
    JsonDocument document;
    document.parser_ = std::make_unique<simdjson::dom::parser>();
    // Only containers that hold values count against the limit (an empty one adds nothing to read),
    // and a text cannot nest deeper than half its length, so no larger limit is needed or allocated.
    const std::size_t limit = std::min(maxDepth, text.size() / 2 + 1);
    auto error = document.parser_->allocate(text.size() + 1, limit + 1);
    const char* data = text.data() ? text.data() : "";
    if (!error) error = document.parser_->parse(data, text.size(), true).get(document.root_);
    if (error == simdjson::DEPTH_ERROR)
        throw DecodeError::dataCorrupted(
            {}, "The given data nests deeper than " + std::to_string(maxDepth) + " levels.");
    if (error)
        throw DecodeError::dataCorrupted(
            {}, std::string("The given data was not valid JSON. ") + simdjson::error_message(error));
    return document;
}

}  // namespace wharfside
