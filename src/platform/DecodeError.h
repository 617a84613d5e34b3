#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside {

// Where in a document a value sits: a chain of keys and array indices from the root. A path refers
// to its parent, so it lives only while the decoding of its value runs; errors keep a copy as text.
class CodingPath {
  public:
    CodingPath() = default;

    // The path keeps a view of its key: pass a key that outlives it (a literal, as everywhere).
    CodingPath appending(std::string_view key) const { return CodingPath(this, key, 0); }
    CodingPath appending(std::size_t index) const { return CodingPath(this, {}, index + 1); }

    // "docks", "Index 0", "position", ...
    std::vector<std::string> components() const;

  private:
    CodingPath(const CodingPath* parent, std::string_view key, std::size_t indexPlusOne)
        : parent_(parent), key_(key), indexPlusOne_(indexPlusOne) {}

    const CodingPath* parent_ = nullptr;
    std::string_view key_;
    std::size_t indexPlusOne_ = 0;  // 0: a key (or the root)
};

std::string describeCodingPath(const std::vector<std::string>& components);

// A value could not be read from a stored or received document.
class DecodeError : public std::runtime_error {
  public:
    enum class Kind { KeyNotFound, TypeMismatch, ValueNotFound, DataCorrupted };

    DecodeError(Kind kind, std::vector<std::string> path, std::string description, std::string subject = {});

    static DecodeError keyNotFound(const CodingPath& path, const std::string& key);
    static DecodeError typeMismatch(const CodingPath& path, const std::string& expected);
    static DecodeError valueNotFound(const CodingPath& path, const std::string& expected);
    static DecodeError dataCorrupted(const CodingPath& path, std::string description);

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return path_; }
    // The description alone, without the path ("Unknown widget identifier: com.x").
    const std::string& description() const { return description_; }
    // The missing key, or the name of the type that was expected; empty for corrupted data.
    const std::string& subject() const { return subject_; }

  private:
    Kind kind_;
    std::vector<std::string> path_;
    std::string description_;
    std::string subject_;
};

// A value could not be written (a number that is not finite, a widget that cannot encode itself).
class EncodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace wharfside
