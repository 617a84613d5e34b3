/*
 * Parses JSON text with simdjson and answers the questions of JsonView about the result. A view
 * carries the parser's element as plain bytes, and each method turns the handle back into an
 * element before asking it. The elements point into the parser owned by JsonDocument, so the order
 * is to parse, keep the document, and read through views while it lives. toJson is the way to a
 * value that no longer depends on the document.
 */
#include "JsonView.h"

// Reading goes through simdjson rather than nlohmann's parser: a configuration of 20 docks of 50
// elements each took about 5 ms there, and the decoders' copies of its tree more again; it takes
// about 1.3 ms here.
#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <type_traits>

#include "DecodeError.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

using Element = simdjson::dom::element;
// bit_cast needs equal sizes and trivially copyable types. Should an update of the library change
// its element, the build stops here, and Handle must be adapted.
static_assert(sizeof(Element) == sizeof(JsonView::Handle) && std::is_trivially_copyable_v<Element>,
              "a view keeps the parser's element as it is");

Element elementOf(const JsonView::Handle& handle) {
    return std::bit_cast<Element>(handle);
}
JsonView viewOf(Element element) {
    return JsonView(std::bit_cast<JsonView::Handle>(element));
}

}  // namespace

// Defined here because the header only declares it, which keeps simdjson's types out of the
// header.
struct JsonDocument::Parser {
    simdjson::dom::parser parser;
};

// These members must be defined after Parser is complete, since the unique_ptr has to delete it. A
// move hands over the heap-allocated parser without relocating it, so views taken earlier remain
// valid as long as the new owner lives.
JsonDocument::JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

bool JsonView::isNumber() const {
    return elementOf(handle_).is_number();
}
// This accessor and those below skip the parser's error check, so on a value of another type the
// result means nothing.
bool JsonView::boolean() const {
    return elementOf(handle_).get_bool().value_unsafe();
}
// Integers are converted to double as well, in line with isNumber, which is true for all three
// number types.
double JsonView::number() const {
    return elementOf(handle_).get_double().value_unsafe();
}
std::int64_t JsonView::integer() const {
    return elementOf(handle_).get_int64().value_unsafe();
}
// The characters lie in the parser's own buffer, not in the caller's text, and last as long as the
// document.
std::string_view JsonView::string() const {
    return elementOf(handle_).get_string().value_unsafe();
}

// A plain function pointer with a context lets the templates in the header pass any callable
// without seeing a parser type. The callable is only borrowed for the duration of the call.
void JsonView::visitElements(void (*visit)(void*, std::size_t, JsonView), void* context) const {
    std::size_t index = 0;
    for (Element e : simdjson::dom::array(elementOf(handle_))) visit(context, index++, viewOf(e));
}

void JsonView::visitMembers(void (*visit)(void*, std::string_view, JsonView), void* context) const {
    for (auto [key, value] : simdjson::dom::object(elementOf(handle_))) visit(context, key, viewOf(value));
}

JsonView::Type JsonView::type() const {
    using T = simdjson::dom::element_type;
    switch (elementOf(handle_).type()) {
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
    const Element element = elementOf(handle_);
    if (!element.is_object()) return std::nullopt;
    // A later duplicate wins, as it does when a document is read into a mutable value.
    std::optional<JsonView> found;
    // Goes through all members without stopping at a match: {"a": 1, "a": 2} gives 2. Each lookup
    // therefore costs time in proportion to the size of the object.
    for (auto [name, value] : simdjson::dom::object(element))
        if (name == key) found = viewOf(value);
    return found;
}

std::size_t JsonView::size() const {
    const Element element = elementOf(handle_);
    if (element.is_array()) return simdjson::dom::array(element).size();
    // Duplicate keys count separately here: {"a": 1, "a": 2} has size 2, though toJson gives an
    // object with one member.
    if (element.is_object()) return simdjson::dom::object(element).size();
    return 0;
}

// Copies the tree recursively. The depth limit set when the document was parsed also bounds this
// recursion.
Json JsonView::toJson() const {
    switch (type()) {
        case Type::null:
            return nullptr;
        case Type::boolean:
            return boolean();
        case Type::integer:
            return integer();
        case Type::unsignedInteger:
            // Read from the element directly, because integer() is signed and could not return
            // values this large.
            return elementOf(handle_).get_uint64().value_unsafe();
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
    return simdjson::minify(elementOf(handle_));
}

JsonDocument JsonDocument::parse(std::string_view text, std::size_t maxDepth) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    JsonDocument document;
    document.parser_ = std::make_unique<Parser>();
    auto& parser = document.parser_->parser;
    // Only containers that hold values count against the limit (an empty one adds nothing to read),
    // and a text cannot nest deeper than half its length, so no larger limit is needed or allocated.
    const std::size_t limit = std::min(maxDepth, text.size() / 2 + 1);
    // For the five bytes [[1]] the limit is the smaller of maxDepth and 5 / 2 + 1 = 3, so by
    // default the parser is allocated for depth 4.
    auto error = parser.allocate(text.size() + 1, limit + 1);
    // A default-constructed string_view has a null pointer; the parser gets a valid one instead,
    // and the empty text then fails as invalid JSON.
    const char* data = text.data() ? text.data() : "";
    Element root;
    // The last argument lets the parser copy the text into a padded buffer where it needs one, so
    // callers need not provide padding, and they may free the text after parsing.
    if (!error) error = parser.parse(data, text.size(), true).get(root);
    document.root_ = viewOf(root).handle();
    // Tested ahead of the general case so that the message can state the limit.
    if (error == simdjson::DEPTH_ERROR)
        throw DecodeError::dataCorrupted(
            {}, "The given data nests deeper than " + std::to_string(maxDepth) + " levels.");
    if (error)
        throw DecodeError::dataCorrupted(
            {}, std::string("The given data was not valid JSON. ") + simdjson::error_message(error));
    return document;
}

}  // namespace wharfside
