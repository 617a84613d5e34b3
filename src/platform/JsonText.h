#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "JsonFwd.h"

namespace wharfside {

// Parses a complete JSON text (after a UTF-8 byte order mark, if any). Input nested deeper than
// maxDepth is refused rather than followed. Throws DecodeError (dataCorrupted) for anything that is
// not valid JSON.
Json parseJson(std::string_view text, std::size_t maxDepth = 128);

}  // namespace wharfside
