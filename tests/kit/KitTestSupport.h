#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/DecodeError.h"
#include "services/kit/KitJson.h"

namespace wharfside::kit::kittest {

// What a decoding failure kept: its kind, the text of its coding path and its description.
struct Failure {
    DecodeError::Kind kind;
    std::string path;
    std::string description = {};  // empty: not compared
};

// Decodes `text` as a T and checks that it fails as expected.
template <class T>
void expectFailure(std::string_view text, const Failure& expected) {
    try {
        decodeKit<T>(text);
        ADD_FAILURE() << text << " was read";
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.kind(), expected.kind) << text << ": " << error.what();
        EXPECT_EQ(describeCodingPath(error.codingPath()), expected.path) << text << ": " << error.what();
        if (!expected.description.empty()) {
            EXPECT_EQ(error.description(), expected.description) << text;
        }
    }
}

}  // namespace wharfside::kit::kittest
