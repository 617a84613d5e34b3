#pragma once

// What a header needs to name JSON values and declare how its types are coded, without the JSON
// library's full header: files that build, read or write values include JsonText.h or JsonCoding.h.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace wharfside {

using Json = nlohmann::json;

class JsonView;
class CodingPath;

// How one type is read from a parsed document and written as a JSON value (JsonCoding.h).
template <class T>
struct Coder;

// Parses a whole text and reads it as a T (JsonCoding.h). Throws DecodeError.
template <class T>
T decodeJsonText(std::string_view text);

struct JsonWriteOptions {
    // Two-space indentation with "key" : value; otherwise compact.
    bool pretty = false;
    // "/" written as "\/" (stored files and bundles); plain on the socket protocols.
    bool escapeSlashes = true;
};

// The one writer of every file and wire text: keys sorted at every level, whole doubles without a
// fraction ("45", not "45.0"), other doubles in their shortest round-trip form. A number that is
// not finite, or a text that is not UTF-8, cannot be written: throws EncodeError.
std::string writeJson(const Json& value, const JsonWriteOptions& options = {});

}  // namespace wharfside
