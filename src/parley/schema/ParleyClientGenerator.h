#pragma once

#include <string>
#include <string_view>

#include "parley/schema/ContractSchema.h"

namespace wharfside::parley {

// Writes the C++20 module of a contract for consumer programs: one header with the contract's data
// types, the holder of its constants (`<Name>API`) and its typed client (`<Name>Client`) over
// ParleyClient. Everything lives in the namespace wharfside::parley::contracts::<Name>. Names keep the
// schema's spelling; a name that C++ reserves, or that would collide with a member the module
// declares beside it, gets trailing underscores in C++ only, never on the wire or in JSON keys.
namespace ParleyClientGenerator {

// The header's text, lines joined with line feeds and ending with one. Fails with the schema's
// validation ContractDiagnostic, or the writer's EncodeError; nothing partial is returned. The same
// schema always gives the same text.
std::string generate(const ContractSchema& schema);

// The C++ type of a type reference: "X?" an optional, "[X]" a vector, the four primitives their
// standard types, any other name the contract's type of that name, qualified with `scope` (the
// contract's namespace followed by "::").
std::string mappedType(std::string_view type, std::string_view scope);

// The name as a C++ identifier: trailing underscores while it is a keyword of the language.
std::string escaped(std::string_view name);

}  // namespace ParleyClientGenerator

}  // namespace wharfside::parley
