#pragma once

#include <QString>

namespace wharfside {

// Text rules the integrations share for names that came from outside (a settings link, another
// application's bundle identifier) before they are kept or shown. Characters are what a user sees
// as one: extended grapheme clusters.

// Without control and format characters (general categories Cc and Cf).
QString withoutControlAndFormatCharacters(const QString& text);
int userCharacterCount(const QString& text);
// The first `count` user-perceived characters.
QString firstUserCharacters(const QString& text, int count);
// Without its last user-perceived character; empty text stays empty.
QString droppingLastUserCharacter(const QString& text);

}  // namespace wharfside
