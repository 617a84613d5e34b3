#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// Identity texts from stored data are compared trimmed of white space and line breaks; a text that is
// empty after trimming counts as absent.
std::optional<std::string> trimmedIdentityText(std::string_view text);
std::optional<std::string> trimmedIdentityText(const std::optional<std::string>& text);

}  // namespace wharfside
