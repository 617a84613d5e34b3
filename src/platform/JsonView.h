#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "JsonFwd.h"

namespace wharfside {

// A read-only view of one value inside a parsed JSON document. Views are cheap to copy and valid
// while their JsonDocument lives. The parser's own types stay inside JsonView.cpp, so the many
// headers that declare how a type is read do not pull the parser into every file.
class JsonView {
  public:
    enum class Type { null, boolean, integer, unsignedInteger, floating, string, array, object };

    // The parser's element, bit for bit (a document pointer and a position in its tape).
    struct Handle {
        const void* document = nullptr;
        std::size_t index = 0;
    };
    explicit JsonView(Handle handle) : handle_(handle) {}

    Type type() const;
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const;
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }

    // Each accessor expects the matching type; check first.
    bool boolean() const;
    double number() const;
    std::int64_t integer() const;
    std::string_view string() const;

    // The value of a key of an object, or nothing when the key is missing (or this is no object).
    std::optional<JsonView> find(std::string_view key) const;
    // Arrays and objects: the number of elements or keys.
    std::size_t size() const;

    template <class F>
    void forEachElement(F&& f) const {
        using Fn = std::remove_reference_t<F>;
        visitElements(
            [](void* context, std::size_t index, JsonView e) { (*static_cast<Fn*>(context))(index, e); },
            contextOf(f));
    }
    template <class F>
    void forEachMember(F&& f) const {
        using Fn = std::remove_reference_t<F>;
        visitMembers(
            [](void* context, std::string_view key, JsonView v) { (*static_cast<Fn*>(context))(key, v); },
            contextOf(f));
    }

    const Handle& handle() const { return handle_; }
    // The value as a mutable JSON value.
    Json toJson() const;
    // The value as compact JSON text, for messages.
    std::string text() const;

  private:
    template <class Fn>
    static void* contextOf(Fn& f) {
        return const_cast<void*>(static_cast<const void*>(&f));
    }
    void visitElements(void (*visit)(void*, std::size_t, JsonView), void* context) const;
    void visitMembers(void (*visit)(void*, std::string_view, JsonView), void* context) const;

    Handle handle_;
};

// A parsed JSON document. Input nested deeper than maxDepth is refused rather than followed.
// A UTF-8 byte order mark in front of the text, which some editors write, is read past.
// Throws DecodeError (dataCorrupted) for anything that is not valid JSON.
class JsonDocument {
  public:
    static JsonDocument parse(std::string_view text, std::size_t maxDepth = kDefaultMaxDepth);
    JsonView root() const { return JsonView(root_); }

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    static constexpr std::size_t kDefaultMaxDepth = 128;

  private:
    JsonDocument();
    struct Parser;
    std::unique_ptr<Parser> parser_;
    JsonView::Handle root_;
};

}  // namespace wharfside
