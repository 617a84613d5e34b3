#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace wharfside {

// A name from outside (a file's, a folder's, an application's, a path, a widget's identifier) as
// every list, title, tooltip and alert writes it: what would break the line, hide, or turn the text
// around shows as a visible escape instead, so a name of several lines reads as one, "photo\u202egpj.sh"
// cannot pass for a picture, and every name shows all of itself:
// - the C0 and C1 controls ("\n", "\t", "\r", "\x1b", "\u0085"), the line and paragraph separators
//   ("\u2028", "\u2029") and the bidirectional marks, embeddings, overrides and isolates ("\u200e",
//   "\u202e", "\u2066" ... "\u2069", "\u061c");
// - the backslash itself as "\\", so that an escape always reads back as what it stands for: a name
//   holding a backslash and an "n" is "\\n", one holding a line break "\n";
// - in the byte form, each byte that is not part of well-formed UTF-8 as "\xff".
// Every other character stays as it is.
std::string visibleName(std::string_view name);
inline std::string visibleName(const char* name) {
    return visibleName(std::string_view(name));
}
inline std::string visibleName(const std::string& name) {
    return visibleName(std::string_view(name));
}
QString visibleName(const QString& name);

// A name quoted in a sentence (an alert, a status line, a prompt): between straight double quotation
// marks, as `visibleName` writes it, so the sentence around it stays the program's own.
std::string quotedName(std::string_view name);
QString quotedName(const QString& name);

// Whether a character would draw a line of its own, or turn or hide the text around it: what
// `visibleName` escapes (the backslash aside).
bool isHiddenOrBreaking(char32_t c);

// A JSON text as a person is shown it (an assistant's arguments): the characters `isHiddenOrBreaking`
// names, which a JSON writer may leave as they are inside strings, written as JSON's own "\u" escapes,
// so the text still reads back as the same JSON.
std::string visibleJsonText(std::string_view json);

}  // namespace wharfside
