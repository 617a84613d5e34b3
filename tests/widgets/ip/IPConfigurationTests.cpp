/*
 * Checks how an IP widget's configuration is read from and written to JSON, and the small text
 * rules around it. Reading is lenient for the text size, mode and adapter selection, which fall
 * back to defaults, but strict for required members, whose absence fails the whole read. Writing
 * is tested by reading the result back and comparing. The remaining tests cover dotted addresses,
 * the public address reply and adapter names.
 */
#include <gtest/gtest.h>

#include "platform/JsonCoding.h"
#include "widgets/ip/IPConfiguration.h"

namespace wharfside {
namespace {

// A stored configuration with every required member; `extra` members are added or replaced.
std::string storedConfiguration(const std::string& extra = "") {
    // The extra text goes in just before the closing brace, so it has to be empty or begin with a
    // comma. Neither text size member is in the base, which lets the tests add them one at a time.
    return R"({"id":"8C4C6B0A-1F0E-4A53-9C3B-2F5B0C1D2E3F","text":"Loading...","showText":true,)"
           R"("iconName":"wifi","showIcon":true,"fontFamily":"monospace","refreshInterval":120,)"
           R"("showCopyButton":false,"textColor":{"red":1,"green":1,"blue":1,"alpha":1},)"
           R"("iconColor":{"red":0,"green":0.5,"blue":1,"alpha":1})" +
           extra + "}";
}

TEST(IPConfiguration, TheTextSizeComesFromThePresetElseFromTheOlderScale) {
    struct Case {
        std::string members;
        FontSizePreset expected;
    };
    // An older scale from 0.8 to 1.2, both included, is medium; below is small and above is large.
    // A readable preset wins over the scale. Its spelling is case-sensitive, so "large" is
    // unreadable and the scale 0.5 beside it gives small. An unreadable scale gives medium.
    const Case cases[] = {
        {"", FontSizePreset::medium},
        {R"(,"fontSize":0.75)", FontSizePreset::small},
        {R"(,"fontSize":0.8)", FontSizePreset::medium},
        {R"(,"fontSize":1.2)", FontSizePreset::medium},
        {R"(,"fontSize":1.25)", FontSizePreset::large},
        {R"(,"fontSize":"big")", FontSizePreset::medium},
        {R"(,"fontSizePreset":"Large","fontSize":0.5)", FontSizePreset::large},
        {R"(,"fontSizePreset":"large","fontSize":0.5)", FontSizePreset::small},
        {R"(,"fontSizePreset":null,"fontSize":1.3)", FontSizePreset::large},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeJsonText<IPConfiguration>(storedConfiguration(c.members)).fontSizePreset, c.expected)
            << c.members;
}

TEST(IPConfiguration, AnUnreadableModeOrSelectionFallsBackWhileRequiredMembersFailTheRead) {
    struct Case {
        std::string members;
        IPAddressMode mode;
        std::vector<std::string> selection;
    };
    // One entry that isn't text empties the whole selection, but leaves a valid mode beside it
    // alone.
    const Case lenient[] = {
        {"", IPAddressMode::publicAddress, {}},
        {R"(,"mode":"both","selectedInterfaceIDs":["wlan0","eth0"])", IPAddressMode::both, {"wlan0", "eth0"}},
        {R"(,"mode":"Local","selectedInterfaceIDs":7)", IPAddressMode::publicAddress, {}},
        {R"(,"mode":"local","selectedInterfaceIDs":[1])", IPAddressMode::local, {}},
    };
    for (const auto& c : lenient) {
        const auto configuration = decodeJsonText<IPConfiguration>(storedConfiguration(c.members));
        EXPECT_EQ(configuration.mode, c.mode) << c.members;
        EXPECT_EQ(configuration.selectedInterfaceIDs, c.selection) << c.members;
    }
    for (const std::string missing : {"refreshInterval", "showCopyButton", "textColor", "fontFamily", "id"}) {
        // The text is parsed afresh for each name, so exactly one member is missing at a time.
        Json stored = parseJson(storedConfiguration());
        stored.erase(missing);
        EXPECT_THROW(decodeJsonText<IPConfiguration>(writeJson(stored)), DecodeError) << missing;
    }
    // The background may be absent, but one that is present has to be a complete colour.
    EXPECT_THROW(decodeJsonText<IPConfiguration>(storedConfiguration(R"(,"backgroundColor":{"red":1})")),
                 DecodeError);
}

TEST(IPConfiguration, WritesEveryFieldButAnAbsentBackgroundAndNeverTheOlderScale) {
    IPConfiguration configuration;
    configuration.mode = IPAddressMode::both;
    configuration.selectedInterfaceIDs = {"eth0"};
    const Json written = encodeJson(configuration);
    EXPECT_FALSE(written.contains("backgroundColor"));
    // The older scale is read but not written, so a configuration saved again carries the preset
    // alone.
    EXPECT_FALSE(written.contains("fontSize"));
    EXPECT_EQ(written.at("fontSizePreset"), "Medium");
    EXPECT_EQ(written.at("mode"), "both");
    EXPECT_EQ(written.at("fontFamily"), "monospace");
    EXPECT_EQ(decodeJsonText<IPConfiguration>(writeJson(written)), configuration);

    // 0.1, 0.2 and 0.3 have no exact binary form, so equality after the round trip also needs
    // numbers written with enough digits.
    configuration.backgroundColor = Color{0.1, 0.2, 0.3, 0.5};
    const auto read = decodeJsonText<IPConfiguration>(writeJson(encodeJson(configuration)));
    EXPECT_EQ(read, configuration);
    EXPECT_NE(std::hash<IPConfiguration>{}(read), std::hash<IPConfiguration>{}(IPConfiguration()));
}

// Each part has one to three digits. Leading zeros are allowed, as in 002, but 0004 is refused for
// its length although its value is 4. Spaces are not trimmed.
TEST(IPConfiguration, ADottedAddressIsFourNumbersUpTo255) {
    for (const std::string good : {"203.0.113.42", "01.002.3.4", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(isDottedIPv4(good)) << good;
    for (const std::string bad : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.4 ", " 1.2.3.4",
                                  "2001:db8::1", "1.2.3.0004", "a.b.c.d", "", "1.2.3.-4"})
        EXPECT_FALSE(isDottedIPv4(bad)) << bad;
}

// The reply has to be a JSON object with a text member "ip"; other members are ignored. Malformed
// text gives no address instead of throwing.
TEST(IPConfiguration, TheReplyIsReadForItsTextAddressOnly) {
    EXPECT_EQ(publicAddressFromReply(R"({"ip":"203.0.113.42","country":"NL"})"), "203.0.113.42");
    for (const std::string body :
         {R"({"ip":7})", R"({"address":"1.2.3.4"})", R"(["1.2.3.4"])", "1.2.3.4", "{"})
        EXPECT_EQ(publicAddressFromReply(body), std::nullopt) << body;
}

// When both names are the same, repeating it in brackets would add nothing, so it appears once.
TEST(LocalIPInterface, TheDisplayNameAddsTheInterfaceNameWhenItDiffers) {
    EXPECT_EQ((LocalIPInterface{"wlan0", "Wi-Fi", {}}).displayName(), "Wi-Fi (wlan0)");
    EXPECT_EQ((LocalIPInterface{"tun0", "tun0", {}}).displayName(), "tun0");
}

}  // namespace
}  // namespace wharfside
