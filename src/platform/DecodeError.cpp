#include "DecodeError.h"

#include <algorithm>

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

std::vector<std::string> CodingPath::components() const {
    std::vector<std::string> result;
    for (const CodingPath* node = this; node && node->parent_; node = node->parent_)
        result.push_back(node->indexPlusOne_ ? "Index " + std::to_string(node->indexPlusOne_ - 1)
                                             : std::string(node->key_));
    std::reverse(result.begin(), result.end());
    return result;
}

std::string describeCodingPath(const std::vector<std::string>& components) {
    std::string text;
    for (const auto& component : components) {
        if (!text.empty()) text += '.';
        text += component;
    }
    return text.empty() ? "<root>" : text;
}

DecodeError::DecodeError(Kind kind, std::vector<std::string> path, std::string description,
                         std::string subject)
    : std::runtime_error(std::string(kindName(kind)) + " at " + describeCodingPath(path) + ": " +
                         description),
      kind_(kind),
      path_(std::move(path)),
      description_(std::move(description)),
      subject_(std::move(subject)) {}

DecodeError DecodeError::keyNotFound(const CodingPath& path, const std::string& key) {
    return DecodeError(Kind::KeyNotFound, path.components(), "No value associated with key \"" + key + "\".",
                       key);
}

DecodeError DecodeError::typeMismatch(const CodingPath& path, const std::string& expected) {
    return DecodeError(Kind::TypeMismatch, path.components(),
                       "Expected to decode " + expected + " but found another type.", expected);
}

DecodeError DecodeError::valueNotFound(const CodingPath& path, const std::string& expected) {
    return DecodeError(Kind::ValueNotFound, path.components(),
                       "Expected " + expected + " value but found null instead.", expected);
}

DecodeError DecodeError::dataCorrupted(const CodingPath& path, std::string description) {
    return DecodeError(Kind::DataCorrupted, path.components(), std::move(description));
}

}  // namespace wharfside
