#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wharfside {

using Json = nlohmann::json;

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

// Parses a complete JSON text. Input nested deeper than maxDepth is refused rather than followed.
// Throws DecodeError (dataCorrupted) for anything that is not valid JSON.
Json parseJson(std::string_view text, std::size_t maxDepth = 128);

}  // namespace wharfside
