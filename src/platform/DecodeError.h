#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace wharfside {

// Where in a document a value sits: the keys and array indices from the root.
using CodingPath = std::vector<std::string>;

std::string describeCodingPath(const CodingPath& path);

// A value could not be read from a stored or received document.
class DecodeError : public std::runtime_error {
  public:
    enum class Kind { KeyNotFound, TypeMismatch, ValueNotFound, DataCorrupted };

    DecodeError(Kind kind, CodingPath path, std::string description);

    static DecodeError keyNotFound(const CodingPath& path, const std::string& key);
    static DecodeError typeMismatch(const CodingPath& path, const std::string& expected);
    static DecodeError valueNotFound(const CodingPath& path, const std::string& expected);
    static DecodeError dataCorrupted(const CodingPath& path, std::string description);

    Kind kind() const { return kind_; }
    const CodingPath& codingPath() const { return path_; }
    // The description alone, without the path ("Unknown widget identifier: com.x").
    const std::string& description() const { return description_; }

  private:
    Kind kind_;
    CodingPath path_;
    std::string description_;
};

// A value could not be written (a number that is not finite, a widget that cannot encode itself).
class EncodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace wharfside
