#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

// The one failure of loading, validating or exporting a contract, and a finding of the compatibility
// check. Its description is its message unchanged; two are equal when their messages are.
class ContractDiagnostic : public std::runtime_error {
  public:
    explicit ContractDiagnostic(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
    friend bool operator==(const ContractDiagnostic& lhs, const ContractDiagnostic& rhs) {
        return lhs.message() == rhs.message();
    }
};

// A Parley contract as its file "Contract.parley.json" describes it: identity, version, data types,
// actions and events. An immutable value; every name in it must also serve as a declaration name in
// a generated C++ client, which is why the rules of validate() are as strict as they are.
struct ContractSchema {
    struct Field {
        std::string name;
        std::string type;
        friend bool operator==(const Field&, const Field&) = default;
    };
    struct DTO {
        std::string name;
        std::string kind;  // "struct" or "enum"
        std::optional<std::vector<Field>> fields;
        std::optional<std::vector<std::string>> cases;
        friend bool operator==(const DTO&, const DTO&) = default;
    };
    struct Action {
        std::string id;
        std::string symbol;
        std::string method;
        std::string scope;
        std::string input;
        std::string output;
        bool mutation = false;
        friend bool operator==(const Action&, const Action&) = default;
    };
    struct Event {
        std::string id;
        std::string symbol;
        std::string payload;
        friend bool operator==(const Event&, const Event&) = default;
    };

    static constexpr std::size_t kMaximumFileBytes = 65536;

    std::int64_t schemaVersion = 1;
    std::string contractID;
    std::string contractVersion;
    std::string name;
    std::vector<DTO> types;
    std::vector<Action> actions;
    std::vector<Event> events;

    // Reads a contract file with every check: size, JSON, the declared keys of every object, the
    // typed reading and validate(). Throws ContractDiagnostic.
    static ContractSchema load(std::span<const std::uint8_t> bytes);
    static ContractSchema load(std::string_view text);
    // The first broken rule as a ContractDiagnostic; nothing is collected.
    void validate() const;
    // The validated schema as pretty JSON with sorted keys, "/" unescaped and one final line feed.
    Bytes canonicalJSON() const;

    // The DTO of that name, or null.
    const DTO* type(std::string_view typeName) const;
    std::set<std::string> actionIDs() const;
    std::set<std::string> eventIDs() const;

    friend bool operator==(const ContractSchema&, const ContractSchema&) = default;
};

// Type references ("[Item]?", "String"): the optional suffix is read before the array brackets.
namespace TypeReference {
inline bool isOptional(std::string_view type) {
    return type.ends_with('?');
}
inline bool isArray(std::string_view type) {
    return type.starts_with('[');
}
// The text inside the outer wrapper: without the final "?", or without the first and last character.
inline std::string_view unwrapped(std::string_view type) {
    if (isOptional(type)) return type.substr(0, type.size() - 1);
    return type.size() >= 2 ? type.substr(1, type.size() - 2) : std::string_view{};
}
}  // namespace TypeReference

}  // namespace wharfside::parley

namespace wharfside {

// The plain reading and writing: the keys of the file format ("fields" and "cases" left out when
// absent); reading ignores other keys and takes null "fields" or "cases" as absent. No checks.
template <>
struct Coder<parley::ContractSchema> {
    static parley::ContractSchema decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractSchema& schema);
};
template <>
struct Coder<parley::ContractSchema::DTO> {
    static parley::ContractSchema::DTO decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractSchema::DTO& type);
};
template <>
struct Coder<parley::ContractSchema::Field> {
    static parley::ContractSchema::Field decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractSchema::Field& field);
};
template <>
struct Coder<parley::ContractSchema::Action> {
    static parley::ContractSchema::Action decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractSchema::Action& action);
};
template <>
struct Coder<parley::ContractSchema::Event> {
    static parley::ContractSchema::Event decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::ContractSchema::Event& event);
};

}  // namespace wharfside
