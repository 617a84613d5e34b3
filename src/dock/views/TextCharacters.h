#pragma once

#include <cstddef>
#include <string>

namespace wharfside {

// Characters as a reader counts them: an accented letter, a flag or an emoji with its skin tone is
// one character however many code points or bytes it takes. Texts are UTF-8.
namespace TextCharacters {

std::size_t count(const std::string& text);
// The first `count` characters; the whole text when it has no more.
std::string prefix(const std::string& text, std::size_t count);

}  // namespace TextCharacters

}  // namespace wharfside
