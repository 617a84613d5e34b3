/*
 * Checks that a pairing invitation survives the trip to its text code and back, and that a
 * malformed or expired code is refused with the right ParleyError. Valid codes come from
 * invitation() and encodedText(); bent ones are built as JSON by invitationJSON() and turned into
 * text by codeOf(), without the writer under test. Both kinds go to the reading constructor,
 * mostly by way of readingFailure(), which turns a throw into a value to compare. The current time
 * is passed in as kNow, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "../ParleyTestSupport.h"
#include "parley/pairing/PairingInvitation.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {
namespace {

using testing::parleyFailureOf;

const Uuid kID = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
// 2023-11-14 22:13:20.25 UTC.
const Date kNow = Date::fromUnixSeconds(1700000000.25);

// The bytes differ from one another, so a reordered or shortened secret shows up. The sum wraps at
// eight bits: for 32 bytes the run is 0xF0 to 0xFF, then 0x00 to 0x0F.
Bytes secretOf(std::size_t length) {
    Bytes secret;
    for (std::size_t i = 0; i < length; ++i) secret.push_back(static_cast<std::uint8_t>(0xF0 + i));
    return secret;
}

// The default lifetime has a fraction that a double holds exactly, so the round trip can be
// compared with == and a writer that drops fractions of a second is caught.
PairingInvitation invitation(Date expiresAt = kNow.addingSeconds(299.125)) {
    return PairingInvitation(PairingCredential(kID, secretOf(32)), 49152, "com.example.provider", expiresAt);
}

// The JSON form written independently of the coder, so each field can be bent on its own.
nlohmann::json invitationJSON() {
    return {{"version", 1},
            {"credential", {{"id", kID.toString()}, {"secret", base64Encode(secretOf(32))}}},
            {"port", 49152},
            {"providerBundleID", "com.example.provider"},
            {"expiresAt", kNow.secondsSinceReferenceDate + 60}};
}

std::string codeOf(const nlohmann::json& json) {
    return "parley-pair-v1:" + base64Encode(bytesFromString(json.dump()));
}

// The case reading fails with; nothing when it reads.
std::optional<ParleyError> readingFailure(const std::string& text, Date now = kNow) {
    return parleyFailureOf([&] { PairingInvitation(text, now); });
}

TEST(PairingInvitation, CodeReadsBackEqualAndCarriesTheJSONForm) {
    const auto written = invitation();
    const std::string code = written.encodedText();
    ASSERT_TRUE(code.starts_with("parley-pair-v1:"));
    EXPECT_EQ(PairingInvitation(code, kNow), written);
    EXPECT_EQ(written.version, 1);

    // The prefix is 15 characters long, so substr(15) is the bare Base64 payload. Parsing it here
    // without PairingInvitation pins the JSON form, which a round trip alone cannot do: a writer
    // and a reader that changed together would still agree.
    const auto json = nlohmann::json::parse(stringFromBytes(*base64Decode(code.substr(15))));
    EXPECT_EQ(json.at("version"), 1);
    EXPECT_EQ(json.at("port"), 49152);
    EXPECT_EQ(json.at("providerBundleID"), "com.example.provider");
    EXPECT_EQ(json.at("credential").at("id"), kID.toString());
    EXPECT_EQ(json.at("credential").at("secret"), base64Encode(secretOf(32)));
    // Seconds since 2001-01-01, with the fraction.
    EXPECT_TRUE(json.at("expiresAt").is_number_float());
    // 1700000000.25 - 978307200 is 721692800.25, and adding 299.125 gives 721693099.375. Each of
    // these is exact in binary, so the test can ask for exact equality.
    EXPECT_EQ(json.at("expiresAt").get<double>(), 1700000000.25 - 978307200 + 299.125);

    // The printed form, what a failing test or a log would show, never holds the secret.
    std::ostringstream printed;
    printed << written;
    EXPECT_EQ(printed.str().find(base64Encode(secretOf(32))), std::string::npos);
    EXPECT_NE(printed.str().find("redacted"), std::string::npos);
}

TEST(PairingInvitation, WhiteSpaceOnlyAtTheEndsIsTolerated) {
    const std::string code = invitation().encodedText();
    // The last text uses a no-break space and a line separator, so trimming has to know Unicode
    // white space and not only the ASCII kind.
    for (const std::string& text :
         {" " + code, code + "\n", " \t" + code + "\r\n", "\u00A0" + code + "\u2028"})
        EXPECT_EQ(readingFailure(text), std::nullopt) << text;
    const std::string split = code.substr(0, 40) + "\n" + code.substr(40);
    EXPECT_EQ(readingFailure(split), ParleyError::invalidInvitation);
    EXPECT_EQ(readingFailure(code.substr(0, 40) + " " + code.substr(40)), ParleyError::invalidInvitation);
}

TEST(PairingInvitation, MalformedCodesAreInvalid) {
    const std::string code = invitation().encodedText();
    const std::string payload = code.substr(15);
    // A provider name that makes the Base64 text hold both "+" and "/".
    auto json = invitationJSON();
    json["providerBundleID"] = "com.example.provider>?";
    std::string urlSafe = codeOf(json);
    // At least one of the two characters has to occur after the prefix, or the swap below would
    // change nothing and the code would still read.
    ASSERT_NE(urlSafe.find_first_of("+/", 15), std::string::npos) << urlSafe;
    ASSERT_EQ(readingFailure(urlSafe), std::nullopt);
    for (auto& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;

    for (const std::string& text : {
             std::string("PARLEY-PAIR-V1:") + payload,
             std::string("parley-pair-v1:"),
             std::string("parley-pair-v1"),
             std::string(""),
             urlSafe,
             code.substr(0, code.size() - 1),  // not a whole Base64 quantum
             "parley-pair-v1:" + base64Encode(bytesFromString("not json")),
             "parley-pair-v1:" + base64Encode(bytesFromString("[1]")),
         })
        EXPECT_EQ(readingFailure(text), ParleyError::invalidInvitation) << text;
}

TEST(PairingInvitation, TheTextIsAtMost4096BytesAfterTrimming) {
    // An unknown key pads the JSON so the code has a given length; it is ignored when read.
    const auto codeOfLength = [](std::size_t length) {
        auto json = invitationJSON();
        json["padding"] = "";
        const std::size_t bare = json.dump().size();
        // For a length of 4095, 4080 Base64 characters follow the prefix; they are 1020 groups of
        // four, so the JSON must be 3060 bytes. The length less 15 has to be a multiple of four,
        // and the JSON size must not fall below bare, or the unsigned subtraction wraps.
        json["padding"] = std::string((length - 15) / 4 * 3 - bare, 'x');
        return codeOf(json);
    };
    const std::string longest = codeOfLength(4095);
    ASSERT_EQ(longest.size(), 4095u);
    // Five bytes of white space bring the text to 4100 bytes, so it reads only if trimming comes
    // before the length check.
    EXPECT_EQ(readingFailure("   " + longest + "\n\n"), std::nullopt);
    // A Base64 text is a multiple of four long, so the next code that reads is 4099 bytes.
    const std::string tooLong = codeOfLength(4099);
    ASSERT_EQ(tooLong.size(), 4099u);
    EXPECT_EQ(readingFailure(tooLong), ParleyError::invalidInvitation);
    // This text is 4096 bytes long, and the 4081 characters after its prefix are not a multiple of
    // four, which already rules it out as Base64.
    EXPECT_EQ(readingFailure(longest + "x"), ParleyError::invalidInvitation);
}

TEST(PairingInvitation, EachFieldIsCheckedAndTheExpiryLast) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> bend;
        std::optional<ParleyError> expected;
    };
    // The port cases guard against narrowing before the range check: cut to 16 bits, 65536 would
    // become 0 and -1 would become 65535, and 1.5 cut to an integer would pass as 1. For the
    // expiry, a time equal to now already counts as expired.
    const Case cases[] = {
        {"unchanged", [](auto&) {}, std::nullopt},
        {"unknown key",
         [](auto& j) {
             j["extra"] = {1, 2};
         },
         std::nullopt},
        {"version 2", [](auto& j) { j["version"] = 2; }, ParleyError::invalidInvitation},
        {"version as text", [](auto& j) { j["version"] = "1"; }, ParleyError::invalidInvitation},
        {"port 0", [](auto& j) { j["port"] = 0; }, ParleyError::invalidInvitation},
        {"port 65535", [](auto& j) { j["port"] = 65535; }, std::nullopt},
        {"port 65536", [](auto& j) { j["port"] = 65536; }, ParleyError::invalidInvitation},
        {"port -1", [](auto& j) { j["port"] = -1; }, ParleyError::invalidInvitation},
        {"port 1.5", [](auto& j) { j["port"] = 1.5; }, ParleyError::invalidInvitation},
        {"no port", [](auto& j) { j.erase("port"); }, ParleyError::invalidInvitation},
        {"empty provider", [](auto& j) { j["providerBundleID"] = ""; }, ParleyError::invalidInvitation},
        {"provider of 256 bytes", [](auto& j) { j["providerBundleID"] = std::string(256, 'a'); },
         ParleyError::invalidInvitation},
        // Only the length counts here: 255 bytes outside the bundle identifier rule are read.
        {"provider of 255 odd bytes", [](auto& j) { j["providerBundleID"] = std::string(255, '!'); },
         std::nullopt},
        {"lower-case id", [](auto& j) { j["credential"]["id"] = "3f2504e0-4f89-11d3-9a0c-0305e82c3301"; },
         std::nullopt},
        {"malformed id", [](auto& j) { j["credential"]["id"] = "3F2504E0"; }, ParleyError::invalidInvitation},
        {"secret not Base64", [](auto& j) { j["credential"]["secret"] = "%%%%"; },
         ParleyError::invalidInvitation},
        {"31-byte secret", [](auto& j) { j["credential"]["secret"] = base64Encode(secretOf(31)); },
         ParleyError::invalidInvitation},
        // The secret's length is checked before the expiry.
        {"31-byte secret, expired",
         [](auto& j) {
             // Both rules are broken at once, and the two errors differ, so the result tells which
             // check ran first.
             j["credential"]["secret"] = base64Encode(secretOf(31));
             j["expiresAt"] = kNow.secondsSinceReferenceDate - 10;
         },
         ParleyError::invalidInvitation},
        {"expiry as ISO text", [](auto& j) { j["expiresAt"] = "2030-01-01T00:00:00Z"; },
         ParleyError::invalidInvitation},
        {"expiring now", [](auto& j) { j["expiresAt"] = kNow.secondsSinceReferenceDate; },
         ParleyError::invitationExpired},
        {"expired", [](auto& j) { j["expiresAt"] = kNow.secondsSinceReferenceDate - 1; },
         ParleyError::invitationExpired},
        {"a second left", [](auto& j) { j["expiresAt"] = kNow.secondsSinceReferenceDate + 1; }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto json = invitationJSON();
        c.bend(json);
        EXPECT_EQ(readingFailure(codeOf(json)), c.expected) << c.name;
    }
}

TEST(PairingInvitation, FailuresNameOnlyTheirCase) {
    auto json = invitationJSON();
    json["port"] = 65536;
    try {
        PairingInvitation(codeOf(json), kNow);
        FAIL() << "read";
    } catch (const std::exception& error) {
        // The message is a fixed text, so neither the bad port nor a piece of the code reaches a
        // log through the error.
        EXPECT_EQ(std::string(error.what()), "This pairing code is invalid.");
    }
}

}  // namespace
}  // namespace wharfside::parley
