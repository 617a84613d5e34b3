#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "JsonText.h"

namespace wharfside {

// A read-only view of one value inside a parsed JSON document. Views are cheap to copy and valid
// while their JsonDocument lives.
class JsonView {
  public:
    enum class Type { null, boolean, integer, unsignedInteger, floating, string, array, object };

    explicit JsonView(simdjson::dom::element element) : element_(element) {}

    Type type() const;
    bool isNull() const { return element_.is_null(); }
    bool isBool() const { return element_.is_bool(); }
    bool isNumber() const { return element_.is_number(); }
    bool isString() const { return element_.is_string(); }
    bool isArray() const { return element_.is_array(); }
    bool isObject() const { return element_.is_object(); }

    // Each accessor expects the matching type; check first.
    bool boolean() const { return element_.get_bool().value_unsafe(); }
    double number() const { return element_.get_double().value_unsafe(); }
    std::string_view string() const { return element_.get_string().value_unsafe(); }

    // The value of a key of an object, or nothing when the key is missing (or this is no object).
    std::optional<JsonView> find(std::string_view key) const;
    // Arrays and objects: the number of elements or keys.
    std::size_t size() const;

    template <class F>
    void forEachElement(F&& f) const {
        std::size_t index = 0;
        for (simdjson::dom::element e : simdjson::dom::array(element_)) f(index++, JsonView(e));
    }
    template <class F>
    void forEachMember(F&& f) const {
        for (auto [key, value] : simdjson::dom::object(element_)) f(key, JsonView(value));
    }

    const simdjson::dom::element& element() const { return element_; }
    // The value as a mutable JSON value.
    Json toJson() const;
    // The value as compact JSON text, for messages.
    std::string text() const;

  private:
    simdjson::dom::element element_;
};

// A parsed JSON document. Input nested deeper than maxDepth is refused rather than followed.
// Throws DecodeError (dataCorrupted) for anything that is not valid JSON.
class JsonDocument {
  public:
    static JsonDocument parse(std::string_view text, std::size_t maxDepth = kDefaultMaxDepth);
    JsonView root() const { return JsonView(root_); }

    static constexpr std::size_t kDefaultMaxDepth = 128;

  private:
    JsonDocument() = default;
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
};

}  // namespace wharfside
