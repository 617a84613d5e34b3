#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside {

// How every store of the program keeps the name or the path of a file. JSON holds text; a name on
// Linux holds bytes (anything but "/" and NUL), and names that are no UTF-8 are common on disks
// from other systems, old archives and cameras. A name that is UTF-8 is stored as the text it is.
// Any other is stored as text with each odd byte as U+FFFD, so that every reader (and every
// earlier version) still has a name to show, and byte for byte, Base64-encoded, under the same key
// with "Bytes" after it. Reading takes the bytes where they are and read back, else the text.

// The key of the exact bytes beside a name's text.
std::string storedNameBytesKey(std::string_view key);

void setStoredName(JsonObject& object, const char* key, const std::string& name);
void setStoredNameIfPresent(JsonObject& object, const char* key, const std::optional<std::string>& name);
// A list: the texts under the key, and only when one of them differs from its bytes, a list of
// the same length under the "Bytes" key holding null for each exact text and the Base64 of the
// others.
void setStoredNames(JsonObject& object, const char* key, const std::vector<std::string>& names);

std::string requiredStoredName(const ObjectReader& reader, std::string_view key);
std::optional<std::string> optionalStoredName(const ObjectReader& reader, std::string_view key);
std::optional<std::vector<std::string>> optionalStoredNames(const ObjectReader& reader, std::string_view key);

}  // namespace wharfside
