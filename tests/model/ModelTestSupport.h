#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "TestPaths.h"
#include "../platform/TestSupport.h"

#include "platform/DecodeError.h"
#include "platform/JsonText.h"
#include "platform/JsonView.h"
#include "platform/Uuid.h"

namespace wharfside::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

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
