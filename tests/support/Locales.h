#pragma once

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace wharfside::testing {

// The C library's locale (every category) set to `name` for the life of the object and put back
// after: for a test that shows a text or a reading does not follow the user's locale.
class PinnedLocale {
  public:
    explicit PinnedLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
        set_ = name && std::setlocale(LC_ALL, name);
    }
    ~PinnedLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

    bool isSet() const { return set_; }

  private:
    std::string before_;
    bool set_ = false;
};

// A locale with a decimal comma that this machine has (made with localedef and found through
// LOCPATH where the system has none), or null.
inline const char* commaDecimalLocale() {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
        const PinnedLocale probe(name);
        if (probe.isSet() && std::localeconv()->decimal_point == std::string(",")) return name;
    }
    return nullptr;
}

// A Turkish locale that this machine has (made with localedef and found through LOCPATH where the
// system has none), in which the C library's folding leaves "i" and "I" as they are, or null.
inline const char* turkishLocale() {
    for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8"}) {
        const PinnedLocale probe(name);
        if (probe.isSet() && std::toupper('i') == 'i') return name;
    }
    return nullptr;
}

// The system's text for an error number in the session's language, as the program shows it
// ("No such file or directory", "Datei oder Verzeichnis nicht gefunden").
inline std::string systemText(int error) {
    return std::strerror(error);
}

// An environment variable set (or, with null, removed) for the life of the object and put back after.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { before_ ? ::setenv(name_.c_str(), before_->c_str(), 1) : ::unsetenv(name_.c_str()); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace wharfside::testing
