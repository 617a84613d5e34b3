#pragma once

#include <QString>
#include <optional>

namespace wharfside {

// A key the user pastes into a field (a service's API key) is one run of visible characters: a line
// break, a tab or another control character inside is a paste gone wrong, and stored it would make
// every request with the key fail, or carry more than the key. Why the text is no key, in the words
// a field shows; none when it may be one.
std::optional<QString> pastedKeyProblem(const QString& key);

}  // namespace wharfside
