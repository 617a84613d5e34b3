/*
 * Checks identifiers as text, as sixteen bytes, as generated values and as hash keys. One sample
 * value in two spellings serves the parsing and hashing tests, so a difference in spelling can be
 * told from one in value. The generating tests find repeats by collecting identifiers in hash
 * sets, and so rely on the hash and equality that the last test checks.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/Uuid.h"

namespace wharfside {
namespace {

constexpr std::string_view kLower = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
constexpr std::string_view kUpper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
    const auto id = Uuid::parse(kLower);
    ASSERT_TRUE(id.has_value());
    const std::array<std::uint8_t, 16> bytes{0xE6, 0x21, 0xE1, 0xF8, 0xC3, 0x6C, 0x49, 0x5A,
                                             0x93, 0xFC, 0x0C, 0x24, 0x7A, 0x3E, 0x6E, 0x5F};
    EXPECT_EQ(id->bytes(), bytes);
    EXPECT_EQ(id->toString(), kUpper);
    EXPECT_EQ(Uuid::parse(kUpper), id);
    EXPECT_EQ(Uuid::parse("E621e1f8-C36c-495A-93fC-0c247A3E6e5F"), id);
    EXPECT_FALSE(id->isNil());
}

TEST(Uuid, RefusesEverythingButTheHyphenatedForm) {
    const std::string good(kLower);
    // Many of these keep the right length of 36, so a length check alone would let them through.
    // The last needs its explicit length: built from the literal alone it would stop at the NUL
    // and be 35 characters long.
    const std::vector<std::string> texts = {
        "",
        good.substr(0, 35),
        good + "0",
        good + " ",
        " " + good.substr(0, 35),
        "e621e1f-8c36c-495a-93fc-0c247a3e6e5f",
        "e621e1f8c-36c-495a-93fc-0c247a3e6e5f",
        "e621e1f8-c36c-495a-93fc0-c247a3e6e5f",
        "e621e1f8-c36c-495a-93fc--c247a3e6e5f",
        "e621e1f8-c36c-495a-93fc-0c247a3e6e-f",
        "e621e1f8_c36c_495a_93fc_0c247a3e6e5f",
        "e621e1f8c36c495a93fc0c247a3e6e5f",
        "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}",
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",
        "g621e1f8-c36c-495a-93fc-0c247a3e6e5f",
        "e621e1f8-c36c-495a-93fc-0x247a3e6e5f",
        "e621e1f8-c36c-495a-93fc-+c247a3e6e5f",
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5 ",
        std::string("e621e1f8-c36c-495a-93fc-0c247a3e6e5\0", 36),
    };
    for (const auto& text : texts) EXPECT_FALSE(Uuid::parse(text).has_value()) << '"' << text << '"';
}

TEST(Uuid, NilIsTheAllZeroIdentifier) {
    const Uuid nil;
    EXPECT_TRUE(nil.isNil());
    EXPECT_EQ(nil.toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000"), nil);
    // One bit in byte 15 shows that the nil check reads to the end.
    std::array<std::uint8_t, 16> lastBit{};
    lastBit[15] = 1;
    EXPECT_FALSE(Uuid(lastBit).isNil());
    EXPECT_EQ(Uuid(lastBit).toString(), "00000000-0000-0000-0000-000000000001");
}

// The loop alone would accept an empty or cut text, so the length is compared too. Hyphens at
// these places leave groups of 8, 4, 4, 4 and 12 digits.
bool isUpperHexForm(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return text.size() == 36;
}

TEST(Uuid, GeneratesDistinctRandomVersionFourIdentifiers) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 2000; ++i) {
        const Uuid id = Uuid::generate();
        const std::string text = id.toString();
        // Stops the test on a malformed text, since characters 14 and 19 are indexed below.
        ASSERT_TRUE(isUpperHexForm(text)) << text;
        EXPECT_EQ(text[14], '4') << text;
        // This digit's top two bits are the variant, 10, which leaves 8, 9, A and B.
        EXPECT_NE(std::string_view("89AB").find(text[19]), std::string_view::npos) << text;
        EXPECT_EQ(Uuid::parse(text), id);
        EXPECT_TRUE(seen.insert(id).second) << "generated twice: " << text;
    }
}

TEST(Uuid, ThreadsGenerateDifferentIdentifiers) {
    std::mutex mutex;
    std::unordered_set<Uuid> seen;
    std::size_t total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Gathered without the lock, so that the four threads can generate at the same time.
            std::vector<Uuid> local;
            for (int i = 0; i < 500; ++i) local.push_back(Uuid::generate());
            std::lock_guard lock(mutex);
            seen.insert(local.begin(), local.end());
            total += local.size();
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(seen.size(), total);
}

TEST(Uuid, HashAgreesWithEqualityAndSeesEveryByte) {
    const std::hash<Uuid> hash;
    EXPECT_EQ(hash(*Uuid::parse(kLower)), hash(*Uuid::parse(kUpper)));

    // The nil hash plus one for each byte position makes 17; a byte the hash ignored would collide
    // with nil.
    std::unordered_set<std::size_t> hashes{hash(Uuid())};
    for (std::size_t i = 0; i < 16; ++i) {
        std::array<std::uint8_t, 16> bytes{};
        bytes[i] = 1;
        hashes.insert(hash(Uuid(bytes)));
    }
    EXPECT_EQ(hashes.size(), 17u);

    std::unordered_set<Uuid> ids{*Uuid::parse(kLower)};
    EXPECT_TRUE(ids.contains(*Uuid::parse(kUpper)));
    EXPECT_FALSE(ids.contains(Uuid()));
}

}  // namespace
}  // namespace wharfside
