#pragma once

// What the generated module of a contract needs beside its own declarations.

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "parley/core/JSONValue.h"
#include "parley/core/ParleyError.h"
#include "parley/core/ParleyMessage.h"
#include "parley/messaging/ParleyClient.h"
#include "parley/schema/ContractRequirement.h"
#include "parley/schema/ContractSchema.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

// The contract a module embeds, loaded with every check. A schema that does not load means a broken
// build: the process ends with the diagnostic on standard error.
ContractSchema loadEmbeddedSchema(std::string_view text);

inline Json objectJson(JsonObject&& object) {
    return std::move(object);
}

}  // namespace wharfside::parley

namespace wharfside {

// A contract type: it reads itself through a hidden from_json(JsonView, path, std::type_identity<T>)
// and writes itself through to_json(Json&, const T&).
template <class T>
concept ParleyContractType = requires(JsonView json, const CodingPath& path, Json& out, const T& value) {
    { from_json(json, path, std::type_identity<T>{}) } -> std::same_as<T>;
    to_json(out, value);
};

template <ParleyContractType T>
struct Coder<T> {
    static T decode(JsonView value, const CodingPath& path) {
        return from_json(value, path, std::type_identity<T>{});
    }
    static Json encode(const T& value) {
        Json json;
        to_json(json, value);
        return json;
    }
};

// An element that may be null, as in "[String?]": null is absent, and absent is written as null.
template <class T>
struct Coder<std::optional<T>> {
    static std::optional<T> decode(JsonView value, const CodingPath& path) {
        if (value.isNull()) return std::nullopt;
        return Coder<T>::decode(value, path);
    }
    static Json encode(const std::optional<T>& value) {
        return value ? Coder<T>::encode(*value) : Json(nullptr);
    }
};

}  // namespace wharfside
