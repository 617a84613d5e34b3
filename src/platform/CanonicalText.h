#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace wharfside {

// Normalisation form C of UTF-8 text; ASCII text, and bytes that are no UTF-8, are returned as
// they are.
std::string canonicalText(std::string_view text);
// Equal under canonical equivalence: a precomposed letter equals its decomposed form.
bool canonicallyEqual(std::string_view lhs, std::string_view rhs);
// Whether every byte is ASCII, so the text is its own normal form.
bool isAsciiText(std::string_view text);
// Whether the bytes are well-formed UTF-8.
bool isUtf8Text(std::string_view text);
// The bytes as UTF-8 text: well-formed text as it is, each byte that is not part of well-formed
// UTF-8 as U+FFFD. For a name from the file system where only text can go (JSON, say).
std::string utf8TextOf(std::string_view bytes);
// The text without the white space at either end, Unicode spaces and line breaks included; of bytes
// that are no UTF-8 only ASCII white space goes, and the rest stays as it is.
std::string trimmedText(const std::string& text);

// A map of members whose keys are in normalisation form C; a later key equal to an earlier one
// under canonical equivalence takes its place.
template <class Members>
Members canonicalKeys(const Members& members) {
    if (std::all_of(members.begin(), members.end(),
                    [](const auto& member) { return isAsciiText(member.first); }))
        return members;
    Members canonical;
    for (const auto& [key, value] : members) canonical.insert_or_assign(canonicalText(key), value);
    return canonical;
}

}  // namespace wharfside
