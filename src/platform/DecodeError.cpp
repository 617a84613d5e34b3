#include "DecodeError.h"

namespace wharfside {

namespace {

const char* kindName(DecodeError::Kind kind) {
    switch (kind) {
        case DecodeError::Kind::KeyNotFound:
            return "keyNotFound";
        case DecodeError::Kind::TypeMismatch:
            return "typeMismatch";
        case DecodeError::Kind::ValueNotFound:
            return "valueNotFound";
        case DecodeError::Kind::DataCorrupted:
            return "dataCorrupted";
    }
    return "unknown";
}

}  // namespace

std::string describeCodingPath(const CodingPath& path) {
    std::string text;
    for (const auto& component : path) {
        if (!text.empty()) text += '.';
        text += component;
    }
    return text.empty() ? "<root>" : text;
}

DecodeError::DecodeError(Kind kind, CodingPath path, std::string description)
    : std::runtime_error(std::string(kindName(kind)) + " at " + describeCodingPath(path) + ": " +
                         description),
      kind_(kind),
      path_(std::move(path)),
      description_(std::move(description)) {}

DecodeError DecodeError::keyNotFound(const CodingPath& path, const std::string& key) {
    return DecodeError(Kind::KeyNotFound, path, "No value associated with key \"" + key + "\".");
}

DecodeError DecodeError::typeMismatch(const CodingPath& path, const std::string& expected) {
    return DecodeError(Kind::TypeMismatch, path,
                       "Expected to decode " + expected + " but found another type.");
}

DecodeError DecodeError::valueNotFound(const CodingPath& path, const std::string& expected) {
    return DecodeError(Kind::ValueNotFound, path, "Expected " + expected + " value but found null instead.");
}

DecodeError DecodeError::dataCorrupted(const CodingPath& path, std::string description) {
    return DecodeError(Kind::DataCorrupted, path, std::move(description));
}

}  // namespace wharfside
