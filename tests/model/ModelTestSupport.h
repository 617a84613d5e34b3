#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/DecodeError.h"
#include "platform/JsonText.h"
#include "platform/JsonView.h"
#include "platform/Uuid.h"

namespace wharfside::testing {

// A private folder for one test, removed with its contents afterwards.
class TempFolder {
  public:
    TempFolder() {
        if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    }
    std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

  private:
    QTemporaryDir dir_;
};

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(WHARFSIDE_FIXTURES_DIR) / name;
}

// The decoding error thrown by `action`, or none when it did not throw one.
template <class Action>
std::optional<DecodeError> decodeErrorOf(Action&& action) {
    try {
        action();
    } catch (const DecodeError& error) {
        return error;
    }
    return std::nullopt;
}

// A JSON value built in memory, parsed into the form that the readers take. Views into it are valid
// while the returned document lives.
inline JsonDocument documentOf(const Json& value) {
    return JsonDocument::parse(writeJson(value));
}

inline Uuid uuid(const char* text) {
    auto id = Uuid::parse(text);
    if (!id) throw std::invalid_argument(std::string("not a UUID: ") + text);
    return *id;
}

}  // namespace wharfside::testing
