// The texts both sides of discoverable pairing write and read: the offer's end and the host's port.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "parley/discovery/DiscoverablePairing.h"

namespace wharfside::testing {
namespace {

namespace Pairing = parley::DiscoverablePairing;

// Checks the conversions between values and message text by table, and the writing of an end also
// with random values. What expiresText writes must be plain decimal with at least one digit after
// the point, and readExpires must return the identical double. Reading is more lenient than
// writing, so the tables also fix which foreign spellings pass.
TEST(DiscoverablePairingTexts, TheEndIsTheShortestPlainTextThatReadsBack) {
    const std::pair<double, const char*> cases[] = {
        {1714557600.0, "1714557600.0"},     {1714557600.5, "1714557600.5"},
        {1714557600.125, "1714557600.125"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000.0"}, {1e-7, "0.0000001"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Pairing::expiresText(value), text);
        EXPECT_EQ(Pairing::readExpires(text), value) << text;
    }
    // A fixed seed, so a value that fails comes up again in the next run.
    std::mt19937_64 random(82);
    std::uniform_real_distribution<double> dates(1e9, 4e9);
    for (int i = 0; i < 10000; ++i) {
        const double value = dates(random);
        const auto text = Pairing::expiresText(value);
        ASSERT_EQ(Pairing::readExpires(text), value) << text;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // Shortest: one digit less no longer reads back the same.
        const auto shorter = text.substr(0, text.size() - 1);
        // Left out where the cut would take the required ".0" or leave a bare point:
        // "1714557600.5" would become "1714557600.".
        if (!text.ends_with(".0") && !shorter.ends_with('.')) {
            ASSERT_NE(Pairing::readExpires(shorter), value) << text;
        }
    }
}

TEST(DiscoverablePairingTexts, TheEndIsReadAsTheCLibraryReadsANumber) {
    // Exponents, hexadecimal and a sign pass, but spaces, trailing text and results that are not
    // finite do not; "1e400" overflows to infinity.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1714557700", 1714557700.0},
        {"1.7145577e9", 1714557700.0},
        {"17145577E2", 1714557700.0},
        {"+1714557700.5", 1714557700.5},
        {"0x1p4", 16.0},
        {"-1", -1.0},
        {" 1714557700", std::nullopt},
        {"\t1714557700", std::nullopt},
        {"1714557700 ", std::nullopt},
        {"1714557700s", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Pairing::readExpires(text), value) << text;
    // The literal is split because "\000" would be one octal escape. The five characters are 1, 7,
    // NUL, 0, 0, and reading must not stop at the NUL with 17.
    EXPECT_EQ(Pairing::readExpires(std::string("17\0"
                                               "00",
                                               5)),
              std::nullopt)
        << "a NUL inside";
}

TEST(DiscoverablePairingTexts, APortIsOneTo65535InDecimalDigits) {
    // One plus sign and leading zeros are allowed. The 20 digits exceed even 64 bits, so an
    // overflow must be refused and not wrap into range.
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"80", 80},
        {"+80", 80},
        {"065535", 65535},
        {"1", 1},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"80a", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"-80", std::nullopt},
        {" 80", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, port] : cases) EXPECT_EQ(Pairing::readPort(text), port) << text;
}

}  // namespace
}  // namespace wharfside::testing
