/*
 * Checks Base64 in both directions: known vectors, all byte values, random lengths, and the texts
 * a strict decoder must refuse.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Bytes.h"

namespace wharfside {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytesFromString(plain)), encoded);
        const auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(stringFromBytes(*decoded), plain);
    }
}

TEST(Base64, UsesPlusAndSlashAndKeepsEveryByteValue) {
    // The bits of FB FF BF regroup into the six-bit values 62, 63, 62, 63, which are the two
    // characters outside letters and digits.
    EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
    EXPECT_EQ(base64Decode("+/+/"), (Bytes{0xFB, 0xFF, 0xBF}));

    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(base64Decode(base64Encode(all)), all);

    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 40; ++length) {
        Bytes bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        const std::string text = base64Encode(bytes);
        // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
}

TEST(Base64, RefusesAnythingButStrictPaddedText) {
    const char* texts[] = {
        "Zm9vYg", "Zm9v YmFy", "Zm9vYmFy\n", " Zm9v",     "Zg=",      "Zg",       "Z",        "Z===",
        "====",   "Zm=v",      "Zg==Zg==",   "Zm9vYmFy=", "Zm9v=mFy", "Zm9v-_8=", "Zm9vYmF$", "Zm9vYmFy====",
    };
    for (const char* text : texts) EXPECT_FALSE(base64Decode(text).has_value()) << '"' << text << '"';
    // The length is a multiple of four, so the zero byte has to be noticed for itself.
    EXPECT_FALSE(base64Decode(std::string_view("Zm9v\0Zg=", 8)).has_value());
}

TEST(Base64, RefusesLeftoverBitsAfterTheLastByte) {
    // "9" stands for 61, binary 111101, and its last two bits belong to no byte. Only "Zm8=" has
    // them zero.
    for (const char* text : {"Zm9=", "Zh==", "Zm9vYh==", "Zm9vYmF="})
        EXPECT_FALSE(base64Decode(text).has_value()) << '"' << text << '"';
}

}  // namespace
}  // namespace wharfside
